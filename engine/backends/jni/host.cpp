#include "engine/backends/jni/host.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.h"

namespace engine::jni {

namespace {

void logLine(const std::string& message) {
    if (Engine* e = Engine::currentOrNull()) {
        e->log().write("jni", message);
    } else {
        std::fprintf(stderr, "[jni] %s\n", message.c_str());
    }
}

// Detaches, when its thread ends, a thread that the bridge attached; a thread that was attached
// by someone else is theirs to detach.
class AttachedByUs {
  public:
    AttachedByUs() = default;
    AttachedByUs(const AttachedByUs&) = delete;
    AttachedByUs& operator=(const AttachedByUs&) = delete;
    ~AttachedByUs() {
        if (vm_) vm_->DetachCurrentThread();
    }
    void set(JavaVM* vm) { vm_ = vm; }

  private:
    JavaVM* vm_ = nullptr;
};

thread_local AttachedByUs attachedByUs;

JNIEnv* envOfThisThread(JavaVM* vm) {
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
#if defined(__ANDROID__)
    // Android's jni.h types the out-parameter as JNIEnv**, the JDK's as void**.
    const jint attached = vm->AttachCurrentThread(&env, nullptr);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (attached != JNI_OK) return nullptr;
    attachedByUs.set(vm);
    return env;
}

// Everything a call makes is a local reference in this frame, released together when it closes:
// on a native thread that never returns to Java they would otherwise live as long as the thread.
class LocalFrame {
  public:
    explicit LocalFrame(JNIEnv* env) : env_(env), pushed_(env->PushLocalFrame(8) == 0) {
        if (!pushed_) env_->ExceptionClear();
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    ~LocalFrame() {
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    bool pushed() const { return pushed_; }

  private:
    JNIEnv* env_;
    bool pushed_;
};

// True, after clearing it, when an exception is pending.
bool clearedException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The class by its slash-separated path, through `loader`; null (and nothing pending) when the
// loader does not have it.
jclass loadClass(JNIEnv* env, jobject loader, const std::string& classPath) {
    std::string binaryName = classPath;
    std::replace(binaryName.begin(), binaryName.end(), '/', '.');
    jclass loaderClass = env->GetObjectClass(loader);
    jmethodID load =
        env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (clearedException(env) || !load) return nullptr;
    jstring name = env->NewStringUTF(binaryName.c_str());
    if (clearedException(env) || !name) return nullptr;
    jobject found = env->CallObjectMethod(loader, load, name);
    if (clearedException(env)) return nullptr;
    return static_cast<jclass>(found);
}

// The exception's own description (its toString), for the log.
std::string describe(JNIEnv* env, jthrowable thrown) {
    const std::string fallback = "an exception";
    jclass type = env->GetObjectClass(thrown);
    jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
    if (clearedException(env) || !toString) return fallback;
    auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    if (clearedException(env) || !text) return fallback;
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (clearedException(env) || !chars) return fallback;
    std::string out = chars;
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

}  // namespace

JniHostBridge::JniHostBridge(JNIEnv* env, jobject classLoader) {
    if (env->GetJavaVM(&vm_) != JNI_OK) vm_ = nullptr;
    if (classLoader) loader_ = env->NewGlobalRef(classLoader);
}

JniHostBridge::~JniHostBridge() {
    if (!vm_ || !loader_) return;
    if (JNIEnv* env = envOfThisThread(vm_)) env->DeleteGlobalRef(loader_);
}

bool JniHostBridge::callStaticVoidMethod(const std::string& classPath, const std::string& method,
                                         const std::string& signature) {
    if (!vm_ || !loader_) return false;
    JNIEnv* env = envOfThisThread(vm_);
    if (!env) {
        logLine("cannot attach this thread to the Java VM");
        return false;
    }
    LocalFrame frame(env);
    if (!frame.pushed()) return false;
    jclass type = loadClass(env, loader_, classPath);
    if (!type) return false;
    jmethodID id = env->GetStaticMethodID(type, method.c_str(), signature.c_str());
    if (clearedException(env) || !id) return false;
    env->CallStaticVoidMethod(type, id);
    if (jthrowable thrown = env->ExceptionOccurred()) {
        env->ExceptionClear();
        logLine("host method " + classPath + "." + method + signature + " threw " +
                describe(env, thrown) + "; cleared");
    }
    return true;
}

}  // namespace engine::jni

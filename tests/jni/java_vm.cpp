/*
 * Starts a Java VM on first use and passes questions from the tests to a Java class that records
 * calls. vm() runs start() once and env() asks that VM for the calling thread's environment. The
 * functions that question the recorder open a Frame, look up a static method with
 * recorderMethod(), call it and turn a failure into a runtime_error. Text printed by the VM takes
 * another path: keepPrinted() gathers it in a shared string, under a lock, until takeVmOutput()
 * empties it.
 */
#include "java_vm.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace jnitest {

namespace {

// Guards `printed`, as the VM may print from a thread other than the one that takes the text.
std::mutex printedLock;
std::string printed;

// Stands in for vfprintf inside the VM and so returns the full length. Text beyond 2047 characters
// is cut from what is kept.
jint JNICALL keepPrinted(FILE*, const char* format, va_list args) {
    char line[2048];
    const int n = std::vsnprintf(line, sizeof line, format, args);
    const std::lock_guard<std::mutex> hold(printedLock);
    printed += line;
    return n;
}

JavaVM* start() {
    // Must live until the VM is created, because the option holds a pointer into it.
    std::string classPath = "-Djava.class.path=" TINYSTAGE_JNI_CLASSES "/recorder";
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&keepPrinted)},
        // A small VM: one collector thread, a heap that fits a few fixture classes.
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(std::size(options));
    args.options = options;
    // An option the VM does not know makes the start fail, so the JNI checks cannot be dropped
    // silently.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* made = nullptr;
    JNIEnv* first = nullptr;
    if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&first), &args) != JNI_OK)
        throw std::runtime_error("the Java VM did not start");
    return made;
}

// The recorder's static method `name`, in a local frame the caller pops.
jmethodID recorderMethod(JNIEnv* e, jclass& recorder, const char* name, const char* signature) {
    recorder = e->FindClass("tinystage/jnitest/Recorder");
    if (!recorder) throw std::runtime_error("the recorder is not on the class path");
    // A method is found by name and exact signature together; `()Z`, for example, takes nothing
    // and returns a boolean.
    jmethodID id = e->GetStaticMethodID(recorder, name, signature);
    if (!id) throw std::runtime_error(std::string("the recorder has no ") + name);
    return id;
}

// Local references made inside are released when it ends.
struct Frame {
    explicit Frame(JNIEnv* e) : env(e) { env->PushLocalFrame(16); }
    // The null argument means that no reference is carried out of the frame.
    ~Frame() { env->PopLocalFrame(nullptr); }
    JNIEnv* env;
};

}  // namespace

JavaVM* vm() {
    // Initialised once even when threads race; if start() throws, the next call tries again.
    static JavaVM* const theVm = start();
    return theVm;
}

JNIEnv* env() {
    JNIEnv* e = nullptr;
    if (vm()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) != JNI_OK)
        throw std::runtime_error("this thread is not attached to the Java VM");
    return e;
}

jobject loaderFor(const std::string& variant) {
    JNIEnv* e = env();
    Frame frame(e);
    jclass recorder = nullptr;
    jmethodID id =
        recorderMethod(e, recorder, "loaderFor", "(Ljava/lang/String;)Ljava/lang/ClassLoader;");
    const std::string folder = TINYSTAGE_JNI_CLASSES "/" + variant;
    jobject loader = e->CallStaticObjectMethod(recorder, id, e->NewStringUTF(folder.c_str()));
    if (e->ExceptionCheck() || !loader) throw std::runtime_error("no class loader for " + folder);
    // The global reference is made before `frame` is destroyed and outlives it. The caller must
    // delete it.
    return e->NewGlobalRef(loader);
}

bool systemLoaderHas(const char* classPath) {
    JNIEnv* e = env();
    Frame frame(e);
    const bool found = e->FindClass(classPath) != nullptr;
    // A failed FindClass leaves an exception pending, which would spoil the next JNI call.
    e->ExceptionClear();
    return found;
}

std::string takeCalls() {
    JNIEnv* e = env();
    Frame frame(e);
    jclass recorder = nullptr;
    jmethodID id = recorderMethod(e, recorder, "take", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(e->CallStaticObjectMethod(recorder, id));
    if (e->ExceptionCheck() || !text) throw std::runtime_error("the recorder failed");
    const char* chars = e->GetStringUTFChars(text, nullptr);
    // Copied before the release, after which `chars` is no longer valid.
    std::string out = chars;
    e->ReleaseStringUTFChars(text, chars);
    return out;
}

bool lastCallerAlive() {
    JNIEnv* e = env();
    Frame frame(e);
    jclass recorder = nullptr;
    jmethodID id = recorderMethod(e, recorder, "lastCallerAlive", "()Z");
    const bool alive = e->CallStaticBooleanMethod(recorder, id) == JNI_TRUE;
    // A boolean result cannot signal failure, so the exception is checked separately.
    if (e->ExceptionCheck()) throw std::runtime_error("the recorder failed");
    return alive;
}

std::string takeVmOutput() {
    const std::lock_guard<std::mutex> hold(printedLock);
    return std::exchange(printed, {});
}

}  // namespace jnitest

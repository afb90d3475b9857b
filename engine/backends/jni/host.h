// The host bridge of a game inside a Java application (an Android activity): the host's static
// void methods, called through the Java Native Interface from whichever native thread the game
// runs on.
#pragma once

#include <jni.h>

#include <string>

#include "engine/core/host.h"

namespace engine::jni {

class JniHostBridge final : public HostBridge {
  public:
    // `classLoader` is the application's class loader, taken on a thread that can see the
    // application's classes (the one that loaded the library, or a call from the activity): a
    // native thread's FindClass searches only the system class loader. The bridge holds it through
    // a global reference until it is destroyed; the VM must outlive the bridge and every thread
    // that called it.
    JniHostBridge(JNIEnv* env, jobject classLoader);
    ~JniHostBridge() override;
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    // Attaches the calling thread when it is not attached yet (it is detached when it ends), then
    // looks the class and method up afresh: a handful of calls a session, so a cache would save
    // nothing and hold references that can go stale. A missing class or method returns false
    // with no Java exception left pending; an exception the method throws is logged and cleared,
    // and the call counts as found.
    bool callStaticVoidMethod(const std::string& classPath, const std::string& method,
                              const std::string& signature) override;

  private:
    JavaVM* vm_ = nullptr;
    jobject loader_ = nullptr;
};

}  // namespace engine::jni

// The one Java VM of a test process (a process can start only one), started on first use with the
// recorder on its class path and the VM's own JNI checks on; and the test's ways into the recorder.
#pragma once

#include <jni.h>

#include <string>

namespace jnitest {

// The VM, started on the calling thread the first time; that thread stays attached.
JavaVM* vm();
// The calling thread's JNIEnv; the thread must be attached.
JNIEnv* env();

// A global reference to a new class loader over one folder of compiled fixture classes (a variant
// under java/, or "empty"): each variant of the host activity is seen only through its own.
jobject loaderFor(const std::string& variant);
// Whether the system class loader, all that a native thread's FindClass searches, has the class.
bool systemLoaderHas(const char* classPath);

// The methods the fixture classes received since the last take, in order, separated by commas.
std::string takeCalls();
// Whether the thread that made the last received call is still attached.
bool lastCallerAlive();

// What the VM printed since the last take. A VM started here prints nothing unless its JNI checks
// find misuse: a call made with an exception pending, an exception left unchecked, a thread
// holding more local references than it asked for.
std::string takeVmOutput();

}  // namespace jnitest

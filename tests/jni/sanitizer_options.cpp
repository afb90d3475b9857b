// The Java VM handles SIGSEGV itself (null checks and safepoints fault on purpose), so the address
// sanitizer must leave that signal to it; and the VM's own allocations that it keeps until the
// process ends are not this program's leaks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINYSTAGE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TINYSTAGE_ASAN)
extern "C" const char* __asan_default_options() { return "handle_segv=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\n"; }
#endif

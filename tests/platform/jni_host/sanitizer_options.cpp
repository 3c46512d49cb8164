// The sanitizers' defaults for a process that runs a Java VM; ASAN_OPTIONS and LSAN_OPTIONS
// given in the environment still add to them. The VM handles SIGSEGV, SIGBUS, SIGFPE and SIGILL
// itself (null checks, safepoints), so the address sanitizer leaves those signals to it.
// LeakSanitizer's scan of thread-local storage crashes once JVM threads run, so it is off, and
// jvm_lsan.supp names what that and the never-destroyed VM leave behind.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
           "allow_user_segv_handler=1";
}

extern "C" const char* __lsan_default_options() {
    return "use_tls=0:print_suppressions=0:suppressions=" POMUTA_JVM_LSAN_SUPPRESSIONS;
}

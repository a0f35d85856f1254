// Sanitizer settings of the real-input program. Besides fontconfig's lifetime
// allocation, Qt's X11 platform plugin leaves one of the message bus library's
// buffers behind; neither is ours, so the leak checker is told not to report them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

// Sanitizer settings of these test programs. The font system (fontconfig) keeps a
// small allocation for the life of the process, and on a real X server Qt's
// platform plugin leaves one of the message bus library's buffers behind: the leak
// checker is told not to report either.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

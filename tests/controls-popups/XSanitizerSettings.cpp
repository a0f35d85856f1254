// Sanitizer settings of the program that runs on a real X server.
//
// Besides the font system's lasting allocation, Qt's X11 platform opens a D-Bus
// connection (for accessibility) whose buffer lives until the process ends: the
// leak checker is told not to report either. Qt is not built for the thread
// sanitizer; reports whose stacks run through it are dropped.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\nrace:libglib-2.0.so\nrace:libdbus-1.so\n";
}

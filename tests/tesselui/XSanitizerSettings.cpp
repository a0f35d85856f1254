// Sanitizer settings of the real-X program: as the other toolkit programs, and
// Qt's X11 platform plugin leaves one of the message bus library's buffers
// behind, which is not ours either.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\nrace:libglib-2.0.so\n";
}

// Sanitizer settings shared by the test programs that draw, paint or open windows.
// Each program links this one object, so the settings below are the union of what
// those programs need; every entry names a library, never a wider pattern.
//
// Leak checker:
//  - libfontconfig: the font system keeps a small allocation for the life of the
//    process (every program that draws text).
//  - libdbus-1: on a real X server Qt's platform plugin opens a session-bus
//    connection (for accessibility) whose buffer lives until the process ends
//    (the programs that run on Xvfb).
//
// Thread sanitizer (Qt and GLib are not built for it, so their internal thread
// pool, used while painting, looks racy to it; reports whose stacks run through
// them are dropped):
//  - libQt6Core, libQt6Gui, libQt6Widgets, libglib-2.0: that thread pool.
//  - libdbus-1: the same session-bus connection, served from Qt's own thread (the
//    menus and tips on a real X server).
//  - libpulse, libpulsecommon: the sound server's client publishes its lazily made
//    static mutexes with atomics of its own, which the sanitizer cannot see, so
//    the first lock from another thread looks like a race inside pa_mutex_lock
//    (every window made since the lighting page connects to the sound server).
#include "SanitizerSettings.h"

#include <cstdlib>
#include <fstream>
#include <string>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\nrace:libglib-2.0.so\nrace:libdbus-1.so\n"
           "race:libpulsecommon-*.so\nrace:libpulse.so\n";
}

namespace keyloft::testing {

void PassSanitizerSettings(const std::filesystem::path& folder) {
    const struct {
        const char* variable;
        const char* file;
        const char* entries;
    } tools[] = {{"LSAN_OPTIONS", "lsan.supp", __lsan_default_suppressions()},
                 {"TSAN_OPTIONS", "tsan.supp", __tsan_default_suppressions()}};
    for (const auto& t : tools) {
        const std::filesystem::path file = folder / t.file;
        std::ofstream(file) << t.entries;
        const char* before = std::getenv(t.variable);
        std::string options = before && *before ? std::string(before) + ":" : std::string();
        options += "suppressions=" + file.string();
        setenv(t.variable, options.c_str(), 1);
    }
}

}  // namespace keyloft::testing

// The autostart entry: $XDG_CONFIG_HOME/autostart/<device name>.desktop, the
// desktop's list of programs started at log-on (freedesktop.org's autostart
// standard), where this program registers itself when the user asks.
//
// The entry starts the installed launcher (<prefix>/bin/keyloft beside
// <prefix>/lib/keyloft/) by its absolute path, or the program file itself where
// it runs from a folder without one (a build tree), with kAutostartArgument so
// that the program starts hidden in the notification area. The keys a desktop
// uses to switch an entry off (Hidden, X-GNOME-Autostart-enabled) are never
// written: an entry that exists counts as on, whoever wrote it.
//
// Plain file operations, any thread; failures are answers (false), nothing
// throws.
#pragma once

#include <string>

namespace keyloft {

inline constexpr const char* kAutostartArgument = "--autostart";

// The entry's path for this device name ('/' in the name becomes '_').
std::string AutostartEntryPath(const std::wstring& deviceName);

// Whether an entry of that name exists (any file, also one another program wrote).
bool AutostartEntryExists(const std::wstring& deviceName);

// What the entry starts: the launcher beside the program's folder when there
// is one, else the program file; absolute.
std::string AutostartCommandPath();

// The entry's text for a program at `command`.
std::string AutostartEntryText(const std::wstring& deviceName, const std::string& command);

// Writes the entry (replacing one of the same name, never leaving half a file);
// removes it. False when that could not be done.
bool WriteAutostartEntry(const std::wstring& deviceName);
bool RemoveAutostartEntry(const std::wstring& deviceName);

// One argument as the Exec key writes it (quoted where the desktop entry
// standard asks for it), and a value with its string escapes.
std::string DesktopExecArgument(const std::string& argument);
std::string DesktopStringValue(const std::string& value);

}  // namespace keyloft

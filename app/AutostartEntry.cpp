/*
 * Builds, writes and removes the desktop's log-on autostart entry, one .desktop file per device
 * name under the config home. WriteAutostartEntry creates the folder and fills a file with
 * AutostartEntryText. That text's Exec line is the path from AutostartCommandPath, quoted by
 * DesktopExecArgument and then escaped as a whole by DesktopStringValue. The file is renamed into
 * place, and writing and removing both end by asking AutostartEntryExists.
 */
#include "app/AutostartEntry.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "base/WideString.h"
#include "config/AppPaths.h"

namespace keyloft {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramFile = "keyloft";

// Follows links; a path that cannot be inspected counts as not executable, because is_regular_file
// answers false on an error.
bool IsExecutableFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string AutostartEntryPath(const std::wstring& deviceName) {
    std::string name = WideToUtf8(deviceName);
    // Keeps the name a single path component: "Pad/Left" gives "Pad_Left.desktop".
    for (char& c : name)
        if (c == '/') c = '_';
    return ConfigHome() + "/autostart/" + name + ".desktop";
}

bool AutostartEntryExists(const std::wstring& deviceName) {
    // symlink_status does not follow the link, and on an error its type is none rather than
    // not_found, so !ec stops an unreadable path from counting as present.
    std::error_code ec;
    // A link counts even when it leads nowhere: the entry is there.
    return fs::symlink_status(AutostartEntryPath(deviceName), ec).type() != fs::file_type::not_found && !ec;
}

std::string AutostartCommandPath() {
    const fs::path folder = fs::absolute(ProgramDirectory(false));
    // Installed as <prefix>/lib/keyloft/keyloft, with the launcher in <prefix>/bin.
    const fs::path launcher = (folder / ".." / ".." / "bin" / kProgramFile).lexically_normal();
    // Example: program folder /usr/lib/keyloft gives /usr/bin/keyloft, used only if that is an
    // executable file; otherwise /usr/lib/keyloft/keyloft.
    if (IsExecutableFile(launcher)) return launcher.string();
    return (folder / kProgramFile).lexically_normal().string();
}

std::string DesktopExecArgument(const std::string& argument) {
    // An empty argument is still quoted, as "", so it stays one argument.
    bool quote = argument.empty();
    for (char c : argument)
        if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) quote = true;
    std::string out;
    if (quote) out += '"';
    for (char c : argument) {
        // Doubled whether quoted or not: 50% becomes 50%%.
        if (c == '%') {
            out += "%%";  // not a field code
            continue;
        }
        // Each of these four also forces quoting, so backslashes are only ever added inside
        // quotes; /opt/a b/keyloft becomes "/opt/a b/keyloft".
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string DesktopStringValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ':
            // Leading spaces would be taken for the space after '='.
            out += i == 0 ? "\\s" : " ";
            break;
        default: out += c; break;
        }
    }
    return out;
}

std::string AutostartEntryText(const std::wstring& deviceName, const std::string& command) {
    const std::string exec = DesktopExecArgument(command) + " " + kAutostartArgument;
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + DesktopStringValue(WideToUtf8(deviceName)) + "\n";
    // The string escapes go over the already quoted Exec text, so a backslash added by quoting is
    // doubled once more here.
    text += "Exec=" + DesktopStringValue(exec) + "\n";
    text += "Icon=keyloft\n";
    text += "Terminal=false\n";
    return text;
}

bool WriteAutostartEntry(const std::wstring& deviceName) {
    const fs::path path = AutostartEntryPath(deviceName);
    if (!CreateDirectoryPath(path.parent_path())) return false;
    // Written beside the entry and renamed over it: the desktop reads either
    // the old entry or the whole new one.
    const fs::path partial = path.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << AutostartEntryText(deviceName, AutostartCommandPath());
        // Flushing before the check makes write errors show in the stream state; the stream closes
        // at the end of this block, before the rename.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(partial, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(partial, path, ec);
    if (ec) fs::remove(partial, ec);
    return !ec && AutostartEntryExists(deviceName);
}

bool RemoveAutostartEntry(const std::wstring& deviceName) {
    std::error_code ec;
    // A missing entry is no error for remove, so removing one that is not there answers true.
    fs::remove(AutostartEntryPath(deviceName), ec);
    return !ec && !AutostartEntryExists(deviceName);
}

}  // namespace keyloft

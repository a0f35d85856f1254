#include "config/AppPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "base/PrivateFiles.h"
#include "base/WideString.h"

namespace keyloft {

namespace {

std::mutex gMutex;
std::string gProgramDirectory;  // without trailing '/'; empty: not set
std::wstring gSoftwareName;

std::string RunningProgramDirectory() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return ".";
    return exe.parent_path().string();
}

std::string XdgDirectory(const char* variable, const char* fallbackBelowHome) {
    // The XDG rules ignore relative paths in these variables.
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const std::string home = HomeDirectory();
    // Without a home there is no per-user folder; a shared one such as /tmp
    // would let another user make it first and own the profile database.
    if (home.empty()) return {};
    return home + "/" + fallbackBelowHome;
}

}  // namespace

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    // Started without HOME (a service, a session that cleared the
    // environment): the password database knows the user's home.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return {};
        return found->pw_dir;
    }
}

std::string ProgramDirectory(bool trailingSeparator) {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gProgramDirectory.empty()) gProgramDirectory = RunningProgramDirectory();
        dir = gProgramDirectory;
    }
    if (trailingSeparator && (dir.empty() || dir.back() != '/')) dir += '/';
    return dir;
}

void SetProgramDirectory(const std::filesystem::path& directory) {
    std::lock_guard<std::mutex> lock(gMutex);
    std::string dir = directory.string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    gProgramDirectory = dir;
}

const std::wstring& SoftwareName() { return gSoftwareName; }

void SetSoftwareName(const std::wstring& name) { gSoftwareName = name; }

std::string DataDirectory() {
    const std::string base = XdgDirectory("XDG_DATA_HOME", ".local/share");
    if (base.empty()) return {};
    return base + "/" + WideToUtf8(gSoftwareName) + " Files/";
}

std::string ConfigHome() { return XdgDirectory("XDG_CONFIG_HOME", ".config"); }

bool CreateDirectoryPath(const std::filesystem::path& path) {
    // Every level made here holds per-user data (or is one of the XDG folders,
    // which are to be made 0700 too), so none is made readable by others.
    return CreatePrivateDirectories(path);
}

}  // namespace keyloft

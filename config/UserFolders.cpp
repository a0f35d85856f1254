#include "config/UserFolders.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/PrivateFiles.h"
#include "config/AppPaths.h"
#include "config/Settings.h"

namespace keyloft {
namespace {

// Buffers for the reentrant user and group look-ups, grown while they ask.
template <typename Entry, typename Lookup>
bool LookUp(Lookup lookup, Entry& entry, std::vector<char>& buffer) {
    buffer.resize(16384);
    for (;;) {
        Entry* found = nullptr;
        const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 && found != nullptr;
    }
}

// A group made for one user alone: it bears the user's name and lists no
// other member. Sharing write access with it shares it with nobody.
bool IsPrivateGroup(gid_t gid) {
    passwd user{};
    std::vector<char> userBuffer;
    if (!LookUp<passwd>([](passwd* e, char* b, std::size_t n, passwd** f) { return ::getpwuid_r(::geteuid(), e, b, n, f); },
                        user, userBuffer))
        return false;
    group grp{};
    std::vector<char> groupBuffer;
    if (!LookUp<group>([gid](group* e, char* b, std::size_t n, group** f) { return ::getgrgid_r(gid, e, b, n, f); },
                       grp, groupBuffer))
        return false;
    if (user.pw_gid != gid || std::string_view(grp.gr_name) != user.pw_name) return false;
    for (char** member = grp.gr_mem; member && *member; ++member)
        if (std::string_view(*member) != user.pw_name) return false;
    return true;
}

bool OthersMayWrite(const struct stat& st) {
    if (st.st_mode & S_IWOTH) return true;
    return (st.st_mode & S_IWGRP) && !IsPrivateGroup(st.st_gid);
}

FolderCheck Problem(FolderProblem problem, const std::filesystem::path& at) { return {problem, at.string()}; }

// `from` and every folder above it (real paths): each this user's or the
// system's, and open to others' writes only with the sticky bit.
FolderCheck CheckFoldersAbove(std::filesystem::path from) {
    const uid_t me = ::geteuid();
    for (std::filesystem::path above = from;; above = above.parent_path()) {
        struct stat up {};
        if (::stat(above.c_str(), &up) != 0) return Problem(FolderProblem::kNotAFolder, above);
        if (up.st_uid != me && up.st_uid != 0) return Problem(FolderProblem::kNotOurs, above);
        if (OthersMayWrite(up) && !(up.st_mode & S_ISVTX)) return Problem(FolderProblem::kOthersCanWrite, above);
        if (above == above.root_path() || above.parent_path() == above) return {};
    }
}

}  // namespace

FolderCheck CheckPrivateFolder(const std::filesystem::path& folder, bool tighten) {
    std::error_code ec;
    // The folders that are really walked through, whatever links the path takes.
    const std::filesystem::path real = std::filesystem::canonical(folder, ec);
    if (ec) return Problem(FolderProblem::kNotAFolder, folder);
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Problem(FolderProblem::kNotAFolder, folder);
    const uid_t me = ::geteuid();
    if (st.st_uid != me) return Problem(FolderProblem::kNotOurs, real);
    if (OthersMayWrite(st)) return Problem(FolderProblem::kOthersCanWrite, real);
    FolderCheck above = CheckFoldersAbove(real.parent_path());
    if (!above.ok()) return above;
    // Only now, with nobody else able to have put anything in it, is it ours
    // to close: a folder that was readable may have been read, not changed.
    if (tighten && !TightenToOwner(real)) return Problem(FolderProblem::kNotOurs, real);
    return {};
}

FolderCheck PrepareUserFolders() {
    const std::string data = DataDirectory();
    const std::string settings = SettingsFilePath();
    if (data.empty() || settings.empty()) return {FolderProblem::kNoHome, {}};
    const std::filesystem::path dataFolder = std::filesystem::path(data).parent_path();
    const std::filesystem::path settingsFolder = std::filesystem::path(settings).parent_path();
    for (const std::filesystem::path& folder : {dataFolder / "db", settingsFolder}) {
        // Nothing is made inside a folder that others may change.
        std::error_code ec;
        std::filesystem::path existing = folder;
        while (!existing.empty() && !std::filesystem::exists(existing, ec) && existing.parent_path() != existing)
            existing = existing.parent_path();
        const std::filesystem::path real = std::filesystem::canonical(existing, ec);
        if (!ec) {
            FolderCheck first = CheckFoldersAbove(real);
            if (!first.ok()) return first;
        }
        if (!CreateDirectoryPath(folder)) {
            std::error_code ec;
            const bool inTheWay = std::filesystem::exists(folder, ec) || std::filesystem::is_symlink(folder, ec);
            return Problem(inTheWay ? FolderProblem::kNotAFolder : FolderProblem::kCannotCreate, folder);
        }
    }
    // The data folder before its db folder: a problem above shows where it is.
    for (const std::filesystem::path& folder : {dataFolder, dataFolder / "db", settingsFolder}) {
        FolderCheck check = CheckPrivateFolder(folder, true);
        if (!check.ok()) return check;
    }
    TightenToOwner(settings);
    return {};
}

}  // namespace keyloft

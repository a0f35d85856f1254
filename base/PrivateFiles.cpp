#include "base/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace keyloft {

bool CreatePrivateDirectories(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    if (path.empty()) return false;
    // Parents first; a level that cannot be made (a file in the way, no
    // right to write) shows in the final check.
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty() && parent != path) CreatePrivateDirectories(parent);
    // mkdir applies the umask, which can only take bits away from 0700.
    if (::mkdir(path.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return false;
    return std::filesystem::is_directory(path, ec);
}

bool TightenToOwner(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return false;
    const mode_t loose = st.st_mode & 077;
    if (loose == 0) return true;
    return ::chmod(path.c_str(), st.st_mode & 07700) == 0;
}

bool EnsurePrivateFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return TightenToOwner(path);
}

}  // namespace keyloft

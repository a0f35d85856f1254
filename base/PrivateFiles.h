// Files and folders that only their user may open: the profile database, the
// settings and the folders that hold them keep recorded macros (typed
// passwords among them) and typed texts, so they are made 0700 and 0600
// whatever the process's umask, and older ones that are looser are tightened.
//
// Plain POSIX calls on the path given; nothing is cached. Any thread. Failures
// are results (false); nothing throws.
#pragma once

#include <filesystem>

namespace keyloft {

inline constexpr unsigned kPrivateFolderMode = 0700;
inline constexpr unsigned kPrivateFileMode = 0600;

// Creates every missing level of `path` with mode 0700 (levels that exist are
// left as they are). True when the whole path is a directory afterwards.
bool CreatePrivateDirectories(const std::filesystem::path& path);

// Takes the group and other bits off an existing file or folder of this user
// (a symbolic link is not followed, and neither it nor what it names is
// changed). True when the path is missing or is this user's and private now.
bool TightenToOwner(const std::filesystem::path& path);

// Creates an empty file 0600 when nothing exists at `path` (never through a
// symbolic link); an existing file is only tightened. True when a regular file
// of this user, open to nobody else, is there afterwards.
bool EnsurePrivateFile(const std::filesystem::path& path);

}  // namespace keyloft

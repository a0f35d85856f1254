// The per-user folders the program writes into, made safe before anything is
// written there: the data folder (the profile databases in its "db" folder,
// the update's downloads and unpacked installers) and the settings folder.
//
// Whoever may change one of these folders, or a folder above it, can swap the
// profile database or an installer before it runs. So PrepareUserFolders makes
// the folders that are missing (0700), takes the group and other bits off our
// own that are looser (and off the settings file), and refuses folders that
// another user owns or may write to. Start-up calls it once, before anything
// else touches those folders, and stops with a message when it is refused.
//
// Any thread (start-up in practice). Failures are the result; nothing throws.
#pragma once

#include <filesystem>
#include <string>

namespace keyloft {

enum class FolderProblem {
    kNone,
    kNoHome,          // no home folder to put the folders under
    kNotOurs,         // the folder or one above it belongs to another user
    kOthersCanWrite,  // another user may add, remove or rename entries in it
    kNotAFolder,      // something else is in the folder's place
    kCannotCreate,    // the folder could not be made
};

struct FolderCheck {
    FolderProblem problem = FolderProblem::kNone;
    std::string path;  // the folder the problem was found at
    bool ok() const { return problem == FolderProblem::kNone; }
};

// Checks an existing folder and every folder above it. The folder itself must
// be this user's, and is tightened to 0700 when `tighten` is set; a folder
// above it must be this user's or the system's (root's), and may be open to
// others' writes only with the sticky bit (as /tmp is), which keeps them from
// removing or renaming our entries. Writes by the group count as others'
// unless the group is the user's private group (named after the user, with no
// other member).
FolderCheck CheckPrivateFolder(const std::filesystem::path& folder, bool tighten);

// DataDirectory() + "db" and the settings file's folder: made when missing,
// then checked as above and tightened; the settings file is tightened to 0600.
FolderCheck PrepareUserFolders();

}  // namespace keyloft

// The desktop's open and save dialogs for the exchange files: Qt's file dialog,
// which goes through the desktop portal where there is one. A save dialog asks
// before it replaces a file and adds the pattern's extension to a name typed
// without one.
//
// Window thread only (the dialog runs a modal loop of its own). Cancelling is
// the empty path; nothing throws.
#pragma once

#include <string>

namespace keyloft::platform {

struct FileDialogRequest {
    bool save = false;
    std::wstring title;          // the window's title
    std::wstring filterCaption;  // "Profile (*.xml)"
    std::wstring pattern;        // "*.xml"
    bool builtIn = false;        // Qt's own dialog instead of the desktop's
};

// The chosen path, or empty when cancelled.
std::wstring ChooseFile(const FileDialogRequest& request);

// Shows the built-in dialog for `request` without waiting for an answer, writes
// its picture to `pngPath` and closes it (for reviewing how it looks). False
// when the picture could not be written.
bool SaveFileDialogPicture(const FileDialogRequest& request, const std::string& pngPath);

}  // namespace keyloft::platform

// The software functions of keys (kinds 8 to 11), run when another process
// asks the main window for them with the id of a key's extra-data row.
//
// What a row asks for is checked before the desktop sees it, since the row may
// come from an imported file: a web page is opened only as an http, https or
// mailto address, and handed to the browser, never run; a program is started
// only from an absolute path of a regular file that may be executed. Anything
// else is refused with a message box of two language texts. Typed text is
// pasted, a profile switch goes to the controller. All of it goes through
// SoftwareFunctionHost so that tests can watch it.
//
// UI thread. Returns false when nothing was done (unknown row or type, empty
// text, a refused address or program, a profile that does not exist, or the
// desktop refused).
#pragma once

#include <string>

namespace keyloft {

class ProfileStore;

// Language texts of the refusals: title and message.
inline constexpr int kTextWebPageRefusedTitle = 920;
inline constexpr int kTextWebPageRefused = 921;
inline constexpr int kTextProgramRefusedTitle = 922;
inline constexpr int kTextProgramRefused = 923;

class SoftwareFunctionHost {
public:
    virtual ~SoftwareFunctionHost() = default;
    // Hands an address that WebPageAddress accepted to the browser or mail program.
    virtual bool OpenWebAddress(const std::wstring& address) = 0;
    // Starts a program file that IsStartableProgram accepted.
    virtual bool StartProgram(const std::wstring& path) = 0;
    // Puts the text on the clipboard, sends Ctrl+V and clears the clipboard again.
    virtual bool PasteText(const std::wstring& text) = 0;
    // Makes the profile current as a choice in the profile list does: the list,
    // the key view, the stored active profile and the keyboard follow it.
    virtual void SwitchProfile(int profile) = 0;
    // Tells the user that a function was refused.
    virtual void ShowRefusal(int titleText, int messageText) = 0;
};

// The address opened for a web-page text: "http://", "https://" and "mailto:"
// addresses as they are (scheme in lower case); a bare address gets "www." in
// front unless it already contains "www.", then "http://". Empty (refused) for
// any other scheme (file:, smb:, javascript:, custom ones), for a text with
// spaces or control characters, and for a text whose host part is not a host
// name (a path such as "/home/u/www.downloads/run-me").
std::wstring WebPageAddress(const std::wstring& text);

// True for an absolute path naming (through links) a regular file that this
// user may execute.
bool IsStartableProgram(const std::wstring& path);

bool RunKeySoftwareFunction(ProfileStore& store, int otherDataId, SoftwareFunctionHost& host);

}  // namespace keyloft

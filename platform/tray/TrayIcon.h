// The program's icon in the desktop's notification area (the "tray"), with its
// tip and its menu.
//
// Clicks on the icon are posted to the owner window as the owner's callback
// message with w = 0 and l = the mouse message they stand for: 513 (left press),
// 515 (left double click), 517 (right click). A menu row chosen from PopupMenu
// is posted to the owner as WM_COMMAND with w = the row's command.
//
// A desktop may have no notification area at all, or lose it while the program
// runs (the panel crashed or was closed). Add keeps the icon wanted even then:
// a host that appears later gets it, and the host-change handler hears of every
// change, so the owner can stop relying on the icon (a window hidden to a tray
// that is gone could never be reached again).
//
// Threads: make and use it on the owner window's thread; handlers and posts
// arrive there through the window's message queue. Failures are answers:
// HostAvailable and Add say false, nothing throws.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/WinTypes.h"

namespace keyloft::platform {

class TrayIcon {
public:
    struct MenuRow {
        int command = 0;
        std::wstring text;
    };

    virtual ~TrayIcon() = default;

    // Whether the desktop offers a notification area now.
    virtual bool HostAvailable() = 0;
    // Wants the icon shown with this picture (an image file; .ico with several
    // sizes is fine) and tip. Answers whether a host shows it now.
    virtual bool Add(const std::wstring& pictureFile, const std::wstring& tip) = 0;
    // No icon any more, in any host, until the next Add.
    virtual void Remove() = 0;
    // Whether the icon is wanted: added and not removed since.
    virtual bool Added() const = 0;
    virtual void SetTip(const std::wstring& tip) = 0;
    virtual std::wstring Tip() const = 0;
    // Shows a menu of these rows at the pointer; the choice is posted as
    // WM_COMMAND. A menu already open is replaced.
    virtual void PopupMenu(const std::vector<MenuRow>& rows) = 0;
    // Called on the owner's thread whenever the notification area appears or
    // goes away, with whether there is one now.
    virtual void SetHostChangedHandler(std::function<void(bool available)> handler) = 0;
};

// The desktop's notification area through Qt. `callbackMessage` is what clicks
// are posted to `owner` as. Null only when no tray object can be made at all.
std::unique_ptr<TrayIcon> CreateDesktopTrayIcon(::platform::HWND owner, ::platform::UINT callbackMessage);

}  // namespace keyloft::platform

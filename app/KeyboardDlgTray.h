// The main window's life in the notification area (internal to the window's
// sources): the tray icon and its menu, the close button with its prompt, the
// ways the program quits, the autostart box and the download's percentage in
// the icon's tip.
//
// The window is hidden to the tray only while a host shows the icon; without
// one (no notification area, or it went away) hiding minimises instead, and a
// window hidden when the host goes away comes back minimised, so it can always
// be reached. Window thread only.
#pragma once

#include <memory>
#include <string>

#include "app/KeyboardDlg.h"

namespace keyloft {

class KeyboardDlg::TraySide {
public:
    explicit TraySide(KeyboardDlg& dlg);
    ~TraySide();

    // Window set-up: the icon with the skin's Keyloft.ico and the device name
    // as its tip.
    void AddIcon();
    // No icon any more (the quit paths and the worker's stop).
    void RemoveIcon();

    // Message 0x69A: the mouse message the icon stands for.
    void OnCallback(LPARAM mouse);
    // The tray menu's commands: 100 quits, 200 opens the close prompt.
    void OnCommand(WPARAM command);
    // Control 41.
    void OnCloseButton();
    // Tray command 100, the prompt's quit, message 0x69B with 610: the icon goes,
    // the open pop-ups end, then the window's run ends (the program's entry
    // stops the worker and ends with 0).
    void Quit();
    // Control 274: writes or removes the autostart entry.
    void OnAutostartBox();

    // The close button's tip text: quit (172), hide (171), or minimise (1000)
    // where there is no host.
    int CloseTooltipText();
    int StartShowCommand(bool autostarted);
    // The download's percentage in the icon's tip; below 0: the plain tip.
    void ShowDownloadProgress(int percent);

private:
    // Whether "hide" can hide to the tray now.
    bool CanHideToTray();
    void HideWindow();
    void ShowFromTray();
    void OnHostChanged(bool available);
    // Shows the prompt; false when the window or the program went meanwhile.
    bool RunPrompt();
    std::wstring BaseTip() const;

    KeyboardDlg& dlg_;
    std::unique_ptr<platform::TrayIcon> icon_;
    bool quitting_ = false;
    bool hiddenToTray_ = false;
};

}  // namespace keyloft

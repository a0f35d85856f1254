// The main window in the notification area: the tray icon, the close button and
// its prompt, quitting, and the autostart box (see KeyboardDlgTray.h).
#include "app/KeyboardDlg.h"
#include "app/KeyboardDlgTray.h"

#include <algorithm>

// The dialog headers name the window layer as "platform::", so they come before
// the headers of keyloft::platform.
#include "app/CloseWindowTipDlg.h"

#include "CCheckButton.h"
#include "MRender.h"
#include "Manager.h"
#include "app/AutostartEntry.h"
#include "config/LanguageText.h"
#include "config/Settings.h"
#include "platform/tray/TrayIcon.h"
#include "platform/window/Window.h"

namespace keyloft {

using namespace TesselUI;
namespace W = ::platform;

namespace {

// exit_mode values.
constexpr int kExitAsk = 0;
constexpr int kExitHide = 1;
constexpr int kExitQuit = 2;
// Tray menu commands and their texts.
constexpr WPARAM kTrayQuit = 100;
constexpr WPARAM kTrayCloseSettings = 200;
constexpr int kTextCloseSettings = 10;
constexpr int kTextQuit = 11;
constexpr int kTextDownloading = 1001;
// The shell keeps a tip of at most this many characters.
constexpr std::size_t kTipLength = 255;

std::wstring Text(int id) { return GetLanguageText(kDialogSection, id); }

}  // namespace

KeyboardDlg::TraySide::TraySide(KeyboardDlg& dlg) : dlg_(dlg) {}

KeyboardDlg::TraySide::~TraySide() = default;

std::wstring KeyboardDlg::TraySide::BaseTip() const { return Manager::GetDeviceName().substr(0, kTipLength); }

void KeyboardDlg::TraySide::AddIcon() {
    icon_ = dlg_.dialogs_.makeTray ? dlg_.dialogs_.makeTray()
                                   : platform::CreateDesktopTrayIcon(dlg_.GetSafeHwnd(), kMsgTrayCallback);
    if (icon_) {
        icon_->SetHostChangedHandler([this](bool available) { OnHostChanged(available); });
        icon_->Add(std::wstring(MRender::SkinPath(L"Keyloft.ico")), BaseTip());
    }
    // Whether "hide" means the tray is known only now.
    dlg_.UpdateCloseTooltip();
}

void KeyboardDlg::TraySide::RemoveIcon() {
    if (icon_ && icon_->Added()) icon_->Remove();
}

bool KeyboardDlg::TraySide::CanHideToTray() { return icon_ && icon_->Added() && icon_->HostAvailable(); }

int KeyboardDlg::TraySide::CloseTooltipText() {
    if (dlg_.closeBehaviour_ == kExitQuit) return CloseWindowTipDlg::kTextQuit;
    return CanHideToTray() ? CloseWindowTipDlg::kTextHide : CloseWindowTipDlg::kTextMinimize;
}

int KeyboardDlg::TraySide::StartShowCommand(bool autostarted) {
    if (!autostarted) return W::SW_SHOW;
    if (CanHideToTray()) {
        hiddenToTray_ = true;
        return W::SW_HIDE;
    }
    return W::SW_SHOWMINIMIZED;
}

// --- Tray icon -----------------------------------------------------------------------

void KeyboardDlg::TraySide::OnCallback(LPARAM mouse) {
    switch (mouse) {
    case W::WM_LBUTTONDOWN:
    case W::WM_LBUTTONDBLCLK: ShowFromTray(); break;
    case W::WM_RBUTTONUP:
        if (icon_) icon_->PopupMenu({{static_cast<int>(kTrayCloseSettings), Text(kTextCloseSettings)},
                                     {static_cast<int>(kTrayQuit), Text(kTextQuit)}});
        break;
    default:
        // The download's percentages once came under this number too; like any
        // other value they change nothing here.
        break;
    }
}

void KeyboardDlg::TraySide::ShowFromTray() {
    hiddenToTray_ = false;
    dlg_.ShowWindow(W::SW_SHOW);
    dlg_.BringToTop();
    W::SetForegroundWindow(dlg_.GetSafeHwnd());
    W::UpdateWindow(dlg_.GetSafeHwnd());
}

void KeyboardDlg::TraySide::OnCommand(WPARAM command) {
    if (command == kTrayQuit) {
        Quit();
        return;
    }
    if (command != kTrayCloseSettings) return;
    if (dlg_.dialogs_.closePopups) dlg_.dialogs_.closePopups();
    if (!RunPrompt()) return;
    dlg_.closeBehaviour_ = ReadSettingValue(L"exit_mode");
    dlg_.UpdateCloseTooltip();
}

void KeyboardDlg::TraySide::OnHostChanged(bool available) {
    // A window hidden to a tray that is gone could not be reached again.
    if (!available && hiddenToTray_ && !dlg_.IsWindowVisible()) dlg_.ShowWindow(W::SW_SHOWMINIMIZED);
    if (!available) hiddenToTray_ = false;
    dlg_.UpdateCloseTooltip();
}

void KeyboardDlg::TraySide::ShowDownloadProgress(int percent) {
    if (!icon_) return;
    if (percent < 0) {
        icon_->SetTip(BaseTip());
        return;
    }
    // A short last read can take the count past 100 before the end.
    const std::wstring line = Text(kTextDownloading) + L" " + std::to_wstring(std::clamp(percent, 0, 100)) + L"%";
    icon_->SetTip((BaseTip() + L"\n" + line).substr(0, kTipLength));
}

// --- Closing and quitting ---------------------------------------------------------------

bool KeyboardDlg::TraySide::RunPrompt() {
    const bool noTray = !CanHideToTray();
    const int answer = dlg_.dialogs_.closePrompt ? dlg_.dialogs_.closePrompt(noTray)
                                                 : ShowCloseWindowTip(dlg_.GetSafeHwnd(), noTray);
    // A quit that came while the prompt was up has ended the window; a prompt
    // the program swept away (a keyboard plugged in meanwhile) answered nothing,
    // and the close that asked is dropped rather than taken for "quit".
    return answer >= 0 && !quitting_ && dlg_.GetSafeHwnd();
}

void KeyboardDlg::TraySide::OnCloseButton() {
    int mode = ReadSettingValue(L"exit_mode");
    if (mode == kExitAsk) {
        if (!RunPrompt()) return;
        mode = ReadSettingValue(L"exit_mode");
        dlg_.closeBehaviour_ = mode;
        dlg_.UpdateCloseTooltip();
    }
    if (mode == kExitHide) {
        HideWindow();
        return;
    }
    // 2, or still 0: the prompt was closed without a choice.
    Quit();
}

void KeyboardDlg::TraySide::HideWindow() {
    if (CanHideToTray()) {
        hiddenToTray_ = true;
        dlg_.ShowWindow(W::SW_HIDE);
    } else {
        dlg_.ShowWindow(W::SW_MINIMIZE);
    }
}

void KeyboardDlg::TraySide::Quit() {
    if (quitting_) return;
    quitting_ = true;
    RemoveIcon();
    // A prompt, message box or wait dialog that is up ends first, so that what
    // waits for it unwinds before the window goes.
    if (dlg_.dialogs_.closePopups) dlg_.dialogs_.closePopups();
    dlg_.exitCode_ = 0;
    dlg_.DoCancel();
}

// --- Autostart ------------------------------------------------------------------------

void KeyboardDlg::TraySide::OnAutostartBox() {
    auto* box = dlg_.Get<CCheckButton>(274);
    if (!box) return;
    // A failure changes nothing the user could act on; the box keeps the click.
    if (box->GetCheck()) WriteAutostartEntry(Manager::GetDeviceName());
    else RemoveAutostartEntry(Manager::GetDeviceName());
}

// --- The window's side -------------------------------------------------------------------

int KeyboardDlg::StartShowCommand(bool autostarted) { return traySide_->StartShowCommand(autostarted); }

int KeyboardDlg::CloseTooltipText() {
    if (traySide_) return traySide_->CloseTooltipText();
    return closeBehaviour_ == 2 ? CloseWindowTipDlg::kTextQuit : CloseWindowTipDlg::kTextHide;
}

}  // namespace keyloft

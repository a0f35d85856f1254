// The online update as the main window carries it: the update service runs its
// checks and downloads on the worker; what they ask of the window (the upgrade
// buttons' marks, the confirmation and the failure messages, starting the
// unpacked program, ending the program) is carried over to the window's thread
// here. The two upgrade buttons of the settings page start the installs; what
// they start is asked for by the user, so its failures are told. A running
// download shows its percentage on a download button in the upgrade button's
// place and in the tray icon's tip.
#include "app/KeyboardDlg.h"
#include "app/KeyboardDlgTray.h"
#include "app/KeyboardDlgUpdate.h"

// The dialog headers name the window layer as "platform::", so they come before
// the headers of keyloft::platform.
#include "app/CUIMessageBox.h"

#include "MPanel.h"
#include "UpgradeButton.h"
#include "app/ProfileController.h"
#include "base/DeviceTask.h"
#include "base/WideString.h"
#include "config/AppPaths.h"
#include "config/LanguageText.h"
#include "platform/system/Shell.h"
#include "update/UpdateService.h"
#include "platform/window/Window.h"

namespace keyloft {

using namespace TesselUI;

namespace {

constexpr int kSoftwareButton = 277;
constexpr int kFirmwareButton = 278;
constexpr int kSettingsPage = 55;
// The download button's tip and its title before the first percentage.
constexpr int kTextCancelTip = 1002;
constexpr int kTextStarting = 1003;

std::wstring Text(int id) { return GetLanguageText(kDialogSection, id); }

}  // namespace

void KeyboardDlg::UpdateSide::SetUpgradeStatus(UpgradeButton button, int status) {
    const int id = button == UpgradeButton::kSoftware ? kSoftwareButton : kFirmwareButton;
    dlg_.OnWindowThread([this, id, status] {
        if (auto* b = dlg_.Get<::TesselUI::UpgradeButton>(id)) b->SetUpgradeStatus(status);
    });
}

void KeyboardDlg::UpdateSide::QueueCommand(int command) { dlg_.queue_.Append(command); }

int KeyboardDlg::UpdateSide::ShowMessageBox(int textId, int captionId, int style) {
    // The worker waits here for the user's answer; the window's thread shows the box.
    int answer = kBoxDeclined;
    dlg_.OnWindowThread([this, textId, captionId, style, &answer] {
        if (dlg_.dialogs_.messageBox) answer = dlg_.dialogs_.messageBox(captionId, textId, style);
    });
    return answer;
}

bool KeyboardDlg::UpdateSide::OpenProgram(const std::wstring& path) {
    if (dlg_.dialogs_.openProgram) return dlg_.dialogs_.openProgram(path);
    return ::keyloft::platform::ShellOpen(path);
}

void KeyboardDlg::UpdateSide::EndProcess(int exitCode) {
    // The started installer takes over: the window's modal run ends with this code
    // and the program's entry stops the worker and returns it.
    const HWND hwnd = dlg_.GetSafeHwnd();
    if (!hwnd) return;
    ::platform::PostWindowTask(hwnd, [this, exitCode] {
        dlg_.exitCode_ = exitCode;
        dlg_.DoCancel();
    });
}

void KeyboardDlg::UpdateSide::DownloadStarted(UpgradeButton button) {
    const int id = button == UpgradeButton::kSoftware ? kSoftwareButton : kFirmwareButton;
    ::platform::PostWindowTask(dlg_.GetSafeHwnd(), [this, id] { ShowDownloadButton(id); });
}

// The percentages go to the window's thread as posted work, not as the tray
// callback's message number: that handler acts on mouse messages only.
void KeyboardDlg::UpdateSide::PostDownloadProgress(int percent) {
    ::platform::PostWindowTask(dlg_.GetSafeHwnd(), [this, percent] {
        if (!shownFor_) return;
        if (auto* b = dlg_.Get<DownloadButton>(kDownloadButtonId)) b->SetDownloadProcess(percent);
        dlg_.traySide_->ShowDownloadProgress(percent);
    });
}

void KeyboardDlg::UpdateSide::DownloadEnded() {
    ::platform::PostWindowTask(dlg_.GetSafeHwnd(), [this] { HideDownloadButton(); });
}

void KeyboardDlg::UpdateSide::OnDownloadButton() {
    if (!shownFor_) return;
    if (dlg_.update_) dlg_.update_->CancelDownload();
    // The worker ends the transfer after its current chunk; the button goes now.
    HideDownloadButton();
}

void KeyboardDlg::UpdateSide::ShowDownloadButton(int upgradeButtonId) {
    MControl* upgrade = dlg_.Control(upgradeButtonId);
    if (!upgrade) return;
    auto* button = dlg_.Get<DownloadButton>(kDownloadButtonId);
    if (!button) {
        button = dynamic_cast<DownloadButton*>(dlg_.Make(dlg_.Get<MPanel>(kSettingsPage), L"DownloadButton",
                                                         kDownloadButtonId));
        if (!button) return;
        button->SetImage(L"btn_apply.png", 4);
        button->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    }
    button->SetTitle(Text(kTextStarting).c_str());
    button->SetTooltip(Text(kTextCancelTip).c_str());
    button->SetDownloadProcess(0);
    button->SetRect(upgrade->GetRect());
    upgrade->SetVisible(FALSE, TRUE);
    button->SetVisible(TRUE, TRUE);
    shownFor_ = upgradeButtonId;
    dlg_.traySide_->ShowDownloadProgress(0);
    dlg_.GetPaintManager().Invalidate();
}

void KeyboardDlg::UpdateSide::HideDownloadButton() {
    if (!shownFor_) return;
    if (auto* button = dlg_.Get<DownloadButton>(kDownloadButtonId)) {
        button->SetVisible(FALSE, TRUE);
        button->SetDownloadProcess(0);
    }
    if (MControl* upgrade = dlg_.Control(shownFor_)) upgrade->SetVisible(TRUE, TRUE);
    shownFor_ = 0;
    dlg_.traySide_->ShowDownloadProgress(-1);
    dlg_.GetPaintManager().Invalidate();
}

void KeyboardDlg::ApplyUpdateSettings() {
    if (!update_) return;
    UpdateSettings s;
    s.dataDirectory = Utf8ToWide(DataDirectory());
    s.softwareVersion = description_.Software().version;
    s.softwareAddress = description_.Software().upgrade;
    s.firmwareAddress = description_.Firmware().url;
    s.receiverAddress = description_.Firmware().dongleUrl;
    if (description_.Software().upgradeMaxBytes != 0) s.maxDownloadBytes = description_.Software().upgradeMaxBytes;
    s.signingKey = description_.Software().upgradeSigningKey;
    update_->SetSettings(s);
}

void KeyboardDlg::OnUpgradeButton(int id) {
    auto* button = Get<::TesselUI::UpgradeButton>(id);
    if (!button) return;
    const bool offered = button->GetUpgradeStatus() != 0;
    if (id == kSoftwareButton) {
        if (offered) {
            if (update_) update_->AskedByUser(kTaskDownloadSoftware);
            queue_.Append(kTaskDownloadSoftware);
        } else if (update_ && !update_->ServerAnswered(UpdateTarget::kSoftware)) {
            // "Nothing newer" is only true when the server said so: without an
            // answer the check runs again, and it tells what it finds.
            update_->AskedByUser(kTaskCheckSoftware);
            queue_.Append(kTaskCheckSoftware);
        } else if (dialogs_.messageBox) {
            dialogs_.messageBox(156, 175, kBoxOneButton);
        }
        return;
    }
    const int answer = dialogs_.messageBox ? dialogs_.messageBox(157, offered ? 176 : 177, kBoxTwoButtons) : kBoxDeclined;
    if (answer == kBoxDeclined) return;
    if (update_) update_->AskedByUser(kTaskDownloadFirmwareTool);
    queue_.Append(kTaskDownloadFirmwareTool);
}

}  // namespace keyloft

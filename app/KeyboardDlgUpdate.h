// The update service's side of the main window (internal to the window's sources).
//
// While an archive downloads, a download button stands in the place of the
// upgrade button it belongs to and fills with the percentage (the icon's tip
// shows it too); a click on it cancels the download. Everything the worker
// reports is posted to the window's thread, never waited for.
#pragma once

#include <string>

#include "app/KeyboardDlg.h"
#include "update/UpdateHost.h"

namespace keyloft {

// The download button's control id (settings page).
inline constexpr int kDownloadButtonId = 289;

class KeyboardDlg::UpdateSide final : public UpdateHost {
public:
    explicit UpdateSide(KeyboardDlg& dlg) : dlg_(dlg) {}

    void SetUpgradeStatus(UpgradeButton button, int status) override;
    void QueueCommand(int command) override;
    int ShowMessageBox(int textId, int captionId, int style) override;
    bool OpenProgram(const std::wstring& path) override;
    void EndProcess(int exitCode) override;
    void PostDownloadProgress(int percent) override;
    void DownloadStarted(UpgradeButton button) override;
    void DownloadEnded() override;

    // Window thread: the download button was clicked.
    void OnDownloadButton();

private:
    void ShowDownloadButton(int upgradeButtonId);
    void HideDownloadButton();

    KeyboardDlg& dlg_;
    int shownFor_ = 0;  // the upgrade button the download button stands in for (window thread)
};

}  // namespace keyloft

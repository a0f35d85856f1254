// The update service's side of the main window (internal to the window's sources).
#pragma once

#include <string>

#include "app/KeyboardDlg.h"
#include "update/UpdateHost.h"

namespace keyloft {

class KeyboardDlg::UpdateSide final : public UpdateHost {
public:
    explicit UpdateSide(KeyboardDlg& dlg) : dlg_(dlg) {}

    void SetUpgradeStatus(UpgradeButton button, int status) override;
    void QueueCommand(int command) override;
    int ShowMessageBox(int textId, int captionId, int style) override;
    bool OpenProgram(const std::wstring& path) override;
    void EndProcess(int exitCode) override;
    void PostDownloadProgress(int percent) override;

private:
    KeyboardDlg& dlg_;
};

}  // namespace keyloft

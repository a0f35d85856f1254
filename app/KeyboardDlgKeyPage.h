// The key page's side of the main window: what the key engine asks of the
// window (message boxes, the view's look, the wait dialog) and the desktop side
// of the keys' software functions. Internal to the main window's sources.
#pragma once

#include <string>

#include "app/KeyboardDlg.h"
#include "keys/KeyAssign.h"
#include "keys/SoftwareFunction.h"

namespace keyloft {

class KeyboardDlg::KeyPage final : public KeyPageHost, public SoftwareFunctionHost {
public:
    explicit KeyPage(KeyboardDlg& dlg) : dlg_(dlg) {}

    void MessageBox(int titleText, int messageText) override;
    int Ask(int titleText, int messageText) override;
    void ShowKeyFunction(int key, const KeyFunction* function) override;
    void ClearKeySelection() override;
    void QueueDeviceTask(int task) override;
    void ReloadProfile() override;

    bool OpenWebAddress(const std::wstring& address) override;
    bool StartProgram(const std::wstring& path) override;
    bool PasteText(const std::wstring& text) override;
    void SwitchProfile(int profile) override;
    void ShowRefusal(int titleText, int messageText) override { MessageBox(titleText, messageText); }

    // The picker's mark: the item of a remapped key, or none.
    void MarkPicked(const KeyFunction* function);

private:
    KeyboardDlg& dlg_;
};

}  // namespace keyloft

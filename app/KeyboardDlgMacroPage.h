// The macro page's side of the main window: the macro list and its popup menu,
// the play settings, the step list and its edits, and recording through the key
// hook. The rules (names, limits, what is stored) are the macro engine's
// (keys/MacroPage); this class carries them to the page's controls and back.
//
// Every change is stored at once; a change to a macro that keys of the current
// profile play sends those keys again. While recording, the keyboard is taken
// (the key hook over the keyboard grab), the page's editing controls and the
// main tab control are disabled, and the keyboard is let go before any message
// box. Internal to the main window's sources; window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/KeyboardDlg.h"
#include "keys/KeyHook.h"
#include "keys/MacroPage.h"
#include "keys/MacroRecorder.h"

namespace TesselUI {
class CRecordList;
class DListBox;
}  // namespace TesselUI

namespace keyloft {

class KeyboardDlg::MacroSide final : public MacroPageHost {
public:
    explicit MacroSide(KeyboardDlg& dlg);
    ~MacroSide() override;

    // MacroPageHost.
    int MessageBox(int titleText, int messageText) override;
    void QueueDeviceTask(int task) override;
    void ReloadProfile() override;
    void RecordingEnded(const std::vector<RecordedStep>& steps) override;

    // Control notifications of the page (ids 232 to 270).
    void OnMessage(UINT id, UINT code, WPARAM w, LPARAM l);
    // The popup menu's commands (600 to 610).
    void OnMenuCommand(int command);
    // A hooked key while recording; true when it is swallowed.
    bool OnHookedKey(const KeyHookEvent& event);
    // The macro list read again (profile load, restore, start).
    void Refresh();
    // Adds a macro made elsewhere (an import) to the list and selects it.
    void AddAndSelect(const std::wstring& storedName, int macroId);
    // The macro selected in the list (0 = none) and its list text.
    int SelectedMacro();
    bool Recording() const { return recordingMacro_ != 0; }
    // Ends a recording as the stop button does (nothing when idle).
    void StopRecording();

private:
    TesselUI::DListBox* List();
    TesselUI::CRecordList* Steps();
    std::wstring DisplayName(const std::wstring& stored) const;
    std::vector<std::wstring> ListNames();
    void EnableEditing(bool enable);
    void ShowMacro();
    void ResetPlaybackFields();
    void ShowSteps(const std::vector<RecordedStep>& steps, int select);
    std::vector<RecordedStep> StepsOnPage();
    void NewMacro();
    void CopyMacro(int sourceId);
    void RenameFinished(int row);
    void DeleteMacro();
    void SavePlayback();
    void ChooseDelayMode(UINT id);
    void EditSteps(int (*edit)(std::vector<RecordedStep>&, int));
    void SaveSteps();
    void StartRecording();
    void EndRecordingUi();
    void OnGrabEnded();
    void ShowMenu();
    // Sends the keys of the current profile that play the macro again.
    void ResendKeysPlaying(int macroId);

    KeyboardDlg& dlg_;
    MacroRecorder recorder_;
    std::unique_ptr<KeyHook> hook_;
    std::unique_ptr<KeyHook> retired_;  // let go while its key was being delivered
    int recordingMacro_ = 0;
    int copySource_ = 0;  // the macro last right-clicked, for command 610
};

}  // namespace keyloft

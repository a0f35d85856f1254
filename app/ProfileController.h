// The main controller's profile and device-setting operations: the profile list
// (load with the first-run profiles and re-labelled default names, select, add,
// rename, delete), restoring the defaults as far as the store and the queue are
// concerned, and the Fn switch, sleep time and key response time.
//
// The window is reached through ProfileView, so the rules run against a recorder
// in tests; the profile list control mirrors Entries() entry for entry. Device
// work goes to the task queue (the wait dialog is the view's); only the single
// setting packets and the key reset of a deletion are sent here, as they are
// short writes.
//
// Threads: UI thread only. Failures are results: a store write that fails ends
// the operation without a change on screen; a refused name or confirmation
// changes nothing.
#pragma once

#include <string>
#include <vector>

#include "app/ControllerModel.h"
#include "app/DeviceTaskQueue.h"

namespace keyloft {

class HidDeviceManager;
class ProfileStore;

// Message box styles and the answer that declines.
inline constexpr int kBoxOneButton = 0;
inline constexpr int kBoxTwoButtons = 4;
inline constexpr int kBoxDeclined = 2;

// Language texts of the profile operations' message boxes.
namespace profile_text {
inline constexpr int kProfile = 65;          // the word for a profile; title of the limit box
inline constexpr int kLimitReached = 295;
inline constexpr int kNameTitle = 33;
inline constexpr int kNameRefused = 330;
inline constexpr int kDeleteTitle = 291;
inline constexpr int kDeleteQuestion = 290;
inline constexpr int kRestoreTitle = 168;
inline constexpr int kRestoreQuestion = 167;
}  // namespace profile_text

class ProfileView {
public:
    virtual ~ProfileView() = default;
    // The profile list control (item data = profile id).
    virtual void ClearProfileList() = 0;
    virtual void AddProfileEntry(const std::wstring& text, int profileId) = 0;
    virtual void RemoveProfileEntry(int index) = 0;
    virtual void SetProfileEntryText(int index, const std::wstring& text) = 0;
    virtual void SelectProfileEntry(int index) = 0;
    // The skinned message box of two language texts; style kBoxOneButton or
    // kBoxTwoButtons. Answers 1 (first button), 2 (second, or closed from outside)
    // or 0.
    virtual int ShowMessageBox(int titleText, int messageText, int style) = 0;
    // Closes the wait dialog shown, if any, and shows a new one over the window.
    virtual void ShowWaitDialog() = 0;
    // The current profile's data on the pages.
    virtual void ShowKeyAssignments() = 0;
    virtual void ShowLightingSettings() = 0;
    virtual void EnableKeyboardView(bool enable) = 0;
    // Settings controls as stored.
    virtual void ShowLayer(int layer) = 0;
    virtual void ShowFnSwitch(int on) = 0;
    virtual void SelectSleepTime(int value) = 0;
    virtual void SelectKeyResponseTime(int value) = 0;
    // The window's part of restoring the defaults, before the store is reset: close
    // behaviour, language, the lighting and settings selectors, autostart.
    virtual void ResetWindowSettings() = 0;
    // Loads the layout of a device type again.
    virtual void LoadLayout(int deviceType) = 0;
};

struct ProfileEntry {
    int profile = 0;
    std::wstring stored;  // the name as stored
    std::wstring text;    // the name shown
};

class ProfileController {
public:
    ProfileController(ProfileStore& store, HidDeviceManager& hid, DeviceTaskQueue& queue, ControllerModel& model,
                      ProfileView& view);

    // The UI language and its text 65. Re-labels the entries shown.
    void SetLanguage(int languageId, const std::wstring& profileText);
    int LanguageId() const { return languageId_; }

    // The profile list load: first-run profiles when the store has none, the
    // active profile selected, the settings controls restored.
    void Load();
    // The profile list's highlight moved (click, arrow keys, right click; index -1:
    // nothing highlighted). The highlighted profile becomes the current one: the
    // list, the key view, the store's active profile and what Delete removes
    // always name the same profile. Choosing the current profile again sends
    // nothing.
    void Select(int index);
    // Makes the profile with this id current as if its entry was chosen (a key's
    // profile-switch function). False when there is no such entry.
    bool SwitchToProfile(int profileId);
    // The current profile's id (0 before the first load).
    int CurrentProfile() const;
    // Control 61. False when refused or the store failed.
    bool Add();
    // Control 62.
    bool Delete();
    // List notification 29: the inline editor closed with `name`.
    bool FinishRename(int index, const std::wstring& name);
    // Control 276. `firstModeDeviceType` is the device type of the configuration's
    // first mode, 0 when the mode list is empty (the sequence then stops before the
    // store).
    bool RestoreDefaults(const std::wstring& dataDirectory, const std::wstring& modelName, int firstModeDeviceType);

    // Controls 71/72, 281, 283: send the setting, show it and store it.
    bool SetFnSwitch(int on);
    bool SetSleepTime(int value);
    bool SetKeyResponseTime(int value);

    const std::vector<ProfileEntry>& Entries() const { return entries_; }
    int SelectedIndex() const { return selected_; }

private:
    void QueueWithWaitDialog(std::initializer_list<int> codes);
    // A new current profile (a switch, an add, a delete): its keys and its
    // lighting on the pages, and both queued for the keyboard.
    void ShowAndSendCurrent();
    void SelectEntry(int index);
    void RestoreSettingsControls();

    ProfileStore& store_;
    HidDeviceManager& hid_;
    DeviceTaskQueue& queue_;
    ControllerModel& model_;
    ProfileView& view_;
    int languageId_ = 1033;
    std::wstring profileText_ = L"Profile";
    std::vector<ProfileEntry> entries_;
    int selected_ = -1;
};

}  // namespace keyloft

#include "app/ProfileController.h"

#include "app/ProfileNames.h"
#include "base/Clock.h"
#include "device/CommandPacket.h"
#include "device/DeviceCommands.h"
#include "device/HidDeviceManager.h"
#include "store/FirstRunContent.h"
#include "store/ProfileStore.h"

namespace keyloft {
namespace {

constexpr int kKeyResetPauseMs = 100;

// The setting's value when the stored text is one of "1" .. "<highest>", else 0.
int StoredChoice(ProfileStore& store, const wchar_t* key, int highest) {
    std::wstring value;
    if (!store.GetConfigValue(key, value)) return 0;
    for (int v = 1; v <= highest; ++v)
        if (value == std::to_wstring(v)) return v;
    return 0;
}

}  // namespace

ProfileController::ProfileController(ProfileStore& store, HidDeviceManager& hid, DeviceTaskQueue& queue,
                                     ControllerModel& model, ProfileView& view)
    : store_(store), hid_(hid), queue_(queue), model_(model), view_(view) {}

void ProfileController::SetLanguage(int languageId, const std::wstring& profileText) {
    languageId_ = languageId;
    profileText_ = profileText;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        ProfileEntry& e = entries_[i];
        e.text = DisplayProfileName(e.stored, languageId_, profileText_);
        view_.SetProfileEntryText(static_cast<int>(i), e.text);
    }
}

void ProfileController::ShowAndSendCurrent() {
    view_.ShowKeyAssignments();
    view_.ShowLightingSettings();
    QueueWithWaitDialog({kTaskUploadKeys, kTaskSendLightingAndLightBox});
}

void ProfileController::QueueWithWaitDialog(std::initializer_list<int> codes) {
    for (int code : codes) queue_.Append(code);
    view_.ShowWaitDialog();
}

void ProfileController::SelectEntry(int index) {
    selected_ = index;
    view_.SelectProfileEntry(index);
    if (index >= 0) model_.keys.profile = entries_[static_cast<std::size_t>(index)].profile;
    model_.PublishKeys();
}

int ProfileController::CurrentProfile() const {
    return selected_ >= 0 && selected_ < static_cast<int>(entries_.size())
               ? entries_[static_cast<std::size_t>(selected_)].profile
               : model_.keys.profile;
}

void ProfileController::Load() {
    view_.ClearProfileList();
    entries_.clear();
    selected_ = -1;

    std::vector<ProfileRecord> records;
    LoadProfilesOrCreateDefaults(store_, profileText_, records);
    for (const ProfileRecord& r : records) {
        ProfileEntry e{r.profile, r.name, DisplayProfileName(r.name, languageId_, profileText_)};
        view_.AddProfileEntry(e.text, e.profile);
        entries_.push_back(std::move(e));
    }

    int active = store_.GetActiveProfile();
    int index = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].profile == active) index = static_cast<int>(i);
    if (index < 0 && !entries_.empty()) {
        // No active profile (or one that is gone): the first one becomes it, so
        // the keyboard and the list agree on the next start too.
        index = 0;
        store_.SetActiveProfile(entries_[0].profile);
    }
    SelectEntry(index);
    RestoreSettingsControls();
    view_.ShowKeyAssignments();
}

void ProfileController::RestoreSettingsControls() {
    std::wstring value;
    const bool fnLayer = store_.GetConfigValue(L"fn_layer", value) && value == L"1";
    model_.keys.layer = fnLayer ? 1 : 0;
    view_.ShowLayer(model_.keys.layer);
    const bool fnSwitch = store_.GetConfigValue(L"fn_switch", value) && value == L"1";
    view_.ShowFnSwitch(fnSwitch ? 1 : 0);
    if (int v = StoredChoice(store_, L"sleeptime", 4)) view_.SelectSleepTime(v);
    if (int v = StoredChoice(store_, L"key_responsetime", 3)) view_.SelectKeyResponseTime(v);
}

void ProfileController::Select(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) {
        selected_ = -1;
        view_.EnableKeyboardView(false);
        return;
    }
    view_.EnableKeyboardView(true);
    const int profile = entries_[static_cast<std::size_t>(index)].profile;
    // The press and the release of one click both report the row; the arrow
    // keys report each row they pass. A row that is current already has its
    // keys in the keyboard.
    if (index == selected_ && profile == model_.keys.profile) return;
    SelectEntry(index);
    store_.SetActiveProfile(profile);
    ShowAndSendCurrent();
}

bool ProfileController::SwitchToProfile(int profileId) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].profile != profileId) continue;
        Select(static_cast<int>(i));
        return true;
    }
    return false;
}

bool ProfileController::Add() {
    if (entries_.size() >= static_cast<std::size_t>(kMaxProfiles)) {
        view_.ShowMessageBox(profile_text::kProfile, profile_text::kLimitReached, kBoxOneButton);
        return false;
    }
    std::vector<std::wstring> taken;
    for (const ProfileEntry& e : entries_) taken.push_back(e.text);
    ProfileRecord record;
    record.name = NextProfileName(taken, profileText_);
    const int id = store_.AddProfile(record);
    if (id == 0) return false;
    view_.AddProfileEntry(record.name, id);
    entries_.push_back({id, record.name, record.name});
    SelectEntry(static_cast<int>(entries_.size()) - 1);
    // The list now shows the new profile as the chosen one; the store follows, or
    // the next start would come up with another profile than the one shown.
    store_.SetActiveProfile(id);
    ShowAndSendCurrent();
    return true;
}

bool ProfileController::Delete() {
    if (entries_.size() <= 1 || selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) return false;
    if (view_.ShowMessageBox(profile_text::kDeleteTitle, profile_text::kDeleteQuestion, kBoxTwoButtons) ==
        kBoxDeclined)
        return false;
    const int index = selected_;
    // The keyboard forgets the deleted profile's keys before the next upload
    // writes the new current profile's.
    CommandPacket reset = MakeCommand(model_.CurrentFraming(), cmd::kKeyReset);
    hid_.SendCommand(reset.span(), false);
    SleepMs(kKeyResetPauseMs);
    if (!store_.DeleteProfile(entries_[static_cast<std::size_t>(index)].profile)) return false;

    view_.RemoveProfileEntry(index);
    entries_.erase(entries_.begin() + index);
    SelectEntry(index > 0 ? index - 1 : 0);
    // The deleted profile may have been the stored active one; leaving none
    // active would bring the next start up on another profile than this one.
    store_.SetActiveProfile(model_.keys.profile);
    ShowAndSendCurrent();
    return true;
}

bool ProfileController::FinishRename(int index, const std::wstring& name) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
    ProfileEntry& e = entries_[static_cast<std::size_t>(index)];
    if (IsRefusedName(name)) {
        view_.ShowMessageBox(profile_text::kNameTitle, profile_text::kNameRefused, kBoxOneButton);
        view_.SetProfileEntryText(index, e.text);
        return false;
    }
    if (!store_.RenameProfile(e.profile, name)) {
        view_.SetProfileEntryText(index, e.text);
        return false;
    }
    e.stored = name;
    e.text = name;
    view_.SetProfileEntryText(index, name);
    return true;
}

bool ProfileController::RestoreDefaults(const std::wstring& dataDirectory, const std::wstring& modelName,
                                        int firstModeDeviceType) {
    if (view_.ShowMessageBox(profile_text::kRestoreTitle, profile_text::kRestoreQuestion, kBoxTwoButtons) ==
        kBoxDeclined)
        return false;
    view_.ResetWindowSettings();
    if (firstModeDeviceType == 0) return false;
    RecreateDatabase(store_, dataDirectory, modelName);
    view_.LoadLayout(firstModeDeviceType);
    // The list must not keep showing profiles of the deleted file: task 13 reloads
    // the pages only when a keyboard answers, and is dropped otherwise.
    Load();
    QueueWithWaitDialog({kTaskRestoreDefaults});
    return true;
}

bool ProfileController::SetFnSwitch(int on) {
    if (on != 0 && on != 1) return false;
    SendFnSwitch(hid_, model_.CurrentFraming(), on);
    view_.ShowFnSwitch(on);
    return store_.SetConfigValue(L"fn_switch", on ? L"1" : L"0");
}

bool ProfileController::SetSleepTime(int value) {
    if (value < 1 || value > 4) return false;
    SendSleepTime(hid_, model_.CurrentFraming(), value);
    return store_.SetConfigValue(L"sleeptime", std::to_wstring(value));
}

bool ProfileController::SetKeyResponseTime(int value) {
    if (value < 1 || value > 3) return false;
    SendKeyResponseTime(hid_, model_.CurrentFraming(), value);
    return store_.SetConfigValue(L"key_responsetime", std::to_wstring(value));
}

}  // namespace keyloft

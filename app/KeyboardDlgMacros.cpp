// The macro page of the main window (see KeyboardDlgMacroPage.h) and the custom
// key dialog reached from the key menu.
#include "app/KeyboardDlgMacroPage.h"

#include <algorithm>

// The dialog headers name the window layer as "platform::", so they come before
// the headers of keyloft::platform.
#include "app/CUIMessageBox.h"
#include "app/CustomKeyDlg.h"

#include "CCheckButton.h"
#include "CRecordList.h"
#include "DListBox.h"
#include "MEdit.h"
#include "MTabCtrl.h"
#include "MenuWnd.h"
#include "app/GrabKeySource.h"
#include "app/KeyboardDlgExchange.h"
#include "app/KeyboardDlgKeyPage.h"
#include "app/ProfileController.h"
#include "app/ProfileNames.h"
#include "base/DeviceTask.h"
#include "config/LanguageText.h"
#include "keys/KeyAssign.h"
#include "keys/KeyLabels.h"
#include "platform/window/Window.h"
#include "store/ProfileStore.h"

namespace keyloft {

using namespace TesselUI;

namespace {

// Control ids of the macro page.
enum : UINT {
    kList = 234, kNew = 244, kDelete = 245, kCopy = 246, kImport = 247, kExport = 248, kRename = 249,
    kRepeat = 250, kRealTime = 252, kNoDelay = 253, kFixed = 254, kFixedDelay = 255, kStart = 257, kStop = 258,
    kStepUp = 262, kStepDown = 263, kStepDelete = 264, kStepList = 269,
};
// What a selected macro makes usable; New stays usable without one.
constexpr UINT kEditing[] = {kDelete, kCopy, kRename, kRepeat, kRealTime, kNoDelay, kFixed, kFixedDelay,
                             kStart, kStepUp, kStepDown, kStepDelete, kStepList};
// The macro list's popup menu: command and language text.
constexpr struct {
    int command;
    int text;
} kMenuRows[] = {{600, 311}, {610, 32}, {609, 33}, {605, 312}, {607, 26}, {608, 27}};
// The registration of the main window with a recording's key hook.
constexpr int kHookWindow = 1;

// Reads a language text of the dialog section; MacroDisplayName is handed this same function to
// read the texts it needs.
std::wstring Text(int number) { return GetLanguageText(kDialogSection, number); }

}  // namespace

// Holds only a reference to the window. Nothing is built or loaded here: the list fills on the
// first Refresh.
KeyboardDlg::MacroSide::MacroSide(KeyboardDlg& dlg) : dlg_(dlg) {}

KeyboardDlg::MacroSide::~MacroSide() {
    // The keyboard is let go with the window; the steps of an unfinished
    // recording are not kept.
    if (hook_) hook_->Uninstall();
}

// Returns the host box's answer, or kBoxDeclined when the window has no box to show. The hook is
// uninstalled even when no box then shows, and this holds for calls from the engine and from
// RenameFinished alike.
int KeyboardDlg::MacroSide::MessageBox(int titleText, int messageText) {
    // Nothing may show while the keyboard is taken: the box needs its keys.
    if (hook_) hook_->Uninstall();
    if (!dlg_.dialogs_.messageBox) return kBoxDeclined;
    return dlg_.dialogs_.messageBox(titleText, messageText, kBoxOneButton);
}

// Device work asked for by the engine goes through the window's queue, with its waiting.
void KeyboardDlg::MacroSide::QueueDeviceTask(int task) { dlg_.QueueTaskWithWait(task); }

// For the engine, reloading a profile means showing the window's key assignments again.
void KeyboardDlg::MacroSide::ReloadProfile() { dlg_.ShowKeyAssignments(); }

// Both look the control up by id and return null when it was not made, so callers check before
// use.
DListBox* KeyboardDlg::MacroSide::List() { return dlg_.Get<DListBox>(kList); }
CRecordList* KeyboardDlg::MacroSide::Steps() { return dlg_.Get<CRecordList>(kStepList); }

// Turns a stored name into the list's text in the current language. RenameFinished compares typed
// text with this form, not with the stored name.
std::wstring KeyboardDlg::MacroSide::DisplayName(const std::wstring& stored) const {
    return MacroDisplayName(stored, CurrentLanguageId(), Text);
}

// The list's texts in row order. They are handed to the engine when it names a new or copied
// macro.
std::vector<std::wstring> KeyboardDlg::MacroSide::ListNames() {
    std::vector<std::wstring> names;
    if (DListBox* list = List())
        for (int i = 0; i < list->GetItemCount(); ++i) names.emplace_back(list->GetItemText(i));
    return names;
}

// Each row's item data is the macro id, set by Refresh and AddAndSelect, so the current row gives
// the id. With no list or no selection the result is 0.
int KeyboardDlg::MacroSide::SelectedMacro() {
    DListBox* list = List();
    if (!list || list->GetCurSel() < 0) return 0;
    return static_cast<int>(list->GetItemData(list->GetCurSel()));
}

// Turns every control of kEditing on or off. When enabling, the fixed delay field is then set back
// to the fixed button's check, so it is not left usable under another mode.
void KeyboardDlg::MacroSide::EnableEditing(bool enable) {
    for (UINT id : kEditing)
        if (MControl* c = dlg_.Control(static_cast<int>(id))) c->SetEnabled(enable ? TRUE : FALSE);
    // The fixed delay follows its mode button.
    if (enable)
        if (auto* fixed = dlg_.Get<CCheckButton>(kFixed))
            if (MControl* field = dlg_.Control(kFixedDelay)) field->SetEnabled(fixed->GetCheck());
    dlg_.GetPaintManager().Invalidate();
}

// --- The list --------------------------------------------------------------------------------

void KeyboardDlg::MacroSide::Refresh() {
    // A running recording is ended first, because the rows about to be dropped include the one it
    // records into.
    if (Recording()) StopRecording();
    // The right-clicked macro may not return in the rebuilt list, so the copy source is forgotten.
    copySource_ = 0;
    if (CRecordList* steps = Steps()) steps->DeleteAllItems();
    DListBox* list = List();
    if (list) list->DeleteAllItems();
    EnableEditing(false);
    std::vector<MacroRecord> macros;
    dlg_.store_.LoadMacros(macros);
    if (list) {
        for (const MacroRecord& m : macros) list->AddString(DisplayName(m.name).c_str(), static_cast<long>(m.macro_id), 0);
        // No row is selected afterwards, which matches the editing controls disabled above.
        list->SetCurSel(-1);
        list->UpdateControl(TRUE, FALSE);
    }
}

void KeyboardDlg::MacroSide::AddAndSelect(const std::wstring& storedName, int macroId) {
    DListBox* list = List();
    if (!list) return;
    // The row's item data is the macro id, so SelectedMacro finds it. ShowMacro then loads the
    // macro's settings and steps.
    const int row = list->AddString(DisplayName(storedName).c_str(), static_cast<long>(macroId), 0);
    list->SetCurSel(row);
    ShowMacro();
}

// The page's defaults, shown before a stored macro is read: repeat 1, fixed delay 10, real time
// checked, fixed field off. If the macro cannot be read, these stay.
void KeyboardDlg::MacroSide::ResetPlaybackFields() {
    if (auto* repeat = dlg_.Get<MEdit>(kRepeat)) repeat->SetTitle(L"1");
    if (auto* fixed = dlg_.Get<MEdit>(kFixedDelay)) fixed->SetTitle(L"10");
    for (UINT id : {kRealTime, kNoDelay, kFixed})
        if (auto* b = dlg_.Get<CCheckButton>(id)) b->SetCheck(id == kRealTime ? TRUE : FALSE);
    if (MControl* field = dlg_.Control(kFixedDelay)) field->SetEnabled(FALSE);
}

void KeyboardDlg::MacroSide::ShowMacro() {
    const int id = SelectedMacro();
    if (CRecordList* steps = Steps()) steps->DeleteAllItems();
    // An id below 1 means no selection. Editing is disabled and the cleared step list stays empty.
    if (id < 1) {
        EnableEditing(false);
        return;
    }
    EnableEditing(true);
    ResetPlaybackFields();
    MacroRecord macro;
    if (dlg_.store_.GetMacro(id, macro)) {
        if (auto* repeat = dlg_.Get<MEdit>(kRepeat)) repeat->SetTitle(std::to_wstring(macro.play_times).c_str());
        // The stored delay type picks one of three buttons. A value that is neither none nor fixed
        // shows as real time.
        const UINT mode = macro.delay_type == kDelayNone ? kNoDelay : macro.delay_type == kDelayFixed ? kFixed : kRealTime;
        for (UINT b : {kRealTime, kNoDelay, kFixed})
            if (auto* button = dlg_.Get<CCheckButton>(b)) button->SetCheck(b == mode ? TRUE : FALSE);
        // Only fixed mode writes the stored delay and enables its field. Otherwise the field keeps
        // the reset's 10, disabled.
        if (mode == kFixed) {
            if (auto* fixed = dlg_.Get<MEdit>(kFixedDelay)) fixed->SetTitle(std::to_wstring(macro.delay_time).c_str());
            if (MControl* field = dlg_.Control(kFixedDelay)) field->SetEnabled(TRUE);
        }
    }
    std::vector<MacroStep> stored;
    dlg_.store_.LoadMacroSteps(id, stored);
    // Stored steps are converted to the recorder's form and shown with no row selected.
    ShowSteps(ToRecordedSteps(stored), -1);
    dlg_.GetPaintManager().Invalidate();
}

// Rebuilds the step list from the given steps and selects row select. Passing -1 leaves nothing
// selected.
void KeyboardDlg::MacroSide::ShowSteps(const std::vector<RecordedStep>& steps, int select) {
    CRecordList* list = Steps();
    if (!list) return;
    list->DeleteAllItems();
    for (const RecordedStep& s : steps) list->AddString(s.caption.c_str(), s.type, s.value, s.delay);
    list->SetCurSel(select);
    list->UpdateControl(TRUE, FALSE);
}

// Reads the steps back from the list rows, so what gets saved is what the page shows, including
// edits made in the list.
std::vector<RecordedStep> KeyboardDlg::MacroSide::StepsOnPage() {
    std::vector<RecordedStep> steps;
    if (CRecordList* list = Steps())
        for (const RecordItem* row : list->GetRecordItems())
            steps.push_back({std::wstring(row->text), row->type, row->value, row->delay});
    return steps;
}

void KeyboardDlg::MacroSide::NewMacro() {
    // The engine makes and stores the macro from text 331 and the list's names. A result below 1
    // means nothing was made. The name is read back from the store, because the engine chose it.
    const int id = keyloft::NewMacro(dlg_.store_, Text(331), ListNames());
    if (id < 1) return;
    MacroRecord macro;
    dlg_.store_.GetMacro(id, macro);
    AddAndSelect(macro.name, id);
}

void KeyboardDlg::MacroSide::CopyMacro(int sourceId) {
    // A copy source that is 0 or no longer stored is ignored before the engine is asked to copy.
    if (sourceId < 1) return;
    MacroRecord source;
    if (!dlg_.store_.GetMacro(sourceId, source)) return;
    const int id = keyloft::CopyMacro(dlg_.store_, sourceId, ListNames());
    if (id < 1) return;
    MacroRecord copy;
    dlg_.store_.GetMacro(id, copy);
    AddAndSelect(copy.name, id);
}

void KeyboardDlg::MacroSide::RenameFinished(int row) {
    DListBox* list = List();
    // The row comes from the list's edit notification and is checked against the list's range.
    if (!list || row < 0 || row >= list->GetItemCount()) return;
    const int id = static_cast<int>(list->GetItemData(row));
    MacroRecord stored;
    if (!dlg_.store_.GetMacro(id, stored)) return;
    const std::wstring typed(list->GetItemText(row));
    if (typed == DisplayName(stored.name)) return;  // nothing changed
    // Blocked words are refused as for profile names; the engine refuses an empty one.
    const bool refused = !typed.empty() && IsRefusedName(typed);
    if (refused) MessageBox(33, 330);
    // Whether this check refuses the name or the engine does, the row gets back the stored name's
    // display form. So typing an empty name, which the engine refuses, restores the old text.
    if (refused || !RenameMacroItem(dlg_.store_, *this, id, typed)) {
        list->ModifyItemString(row, DisplayName(stored.name).c_str());
        list->UpdateControl(TRUE, FALSE);
        return;
    }
    // Only a rename that succeeded sends the keys that play the macro again.
    ResendKeysPlaying(id);
}

void KeyboardDlg::MacroSide::DeleteMacro() {
    DListBox* list = List();
    const int id = SelectedMacro();
    if (!list || id < 1) return;
    const int row = list->GetCurSel();
    // If the macro being deleted is the remembered copy source, it is forgotten so command 610
    // cannot copy it.
    if (copySource_ == id) copySource_ = 0;
    list->DeleteItem(row);
    // The row above takes the selection, clamped at 0, and an emptied list selects nothing. For
    // example, deleting row 3 of 5 selects row 2, and deleting row 0 of 3 selects the row that was
    // 1.
    list->SetCurSel(list->GetItemCount() > 0 ? std::max(0, row - 1) : -1);
    if (CRecordList* steps = Steps()) steps->DeleteAllItems();
    // The keys that played it are reset on the keyboard and lose their rows.
    DeleteMacroItem(dlg_.store_, dlg_.model_.keys, *this, id);
    dlg_.ShowKeyAssignments();
    // Shows the newly selected macro, or disables editing when the list is now empty.
    ShowMacro();
}

// --- Play settings and steps ----------------------------------------------------------------

void KeyboardDlg::MacroSide::SavePlayback() {
    const int id = SelectedMacro();
    if (id < 1) return;
    PlaybackFields fields;
    if (auto* repeat = dlg_.Get<MEdit>(kRepeat)) fields.repeat = std::wstring(repeat->GetTitle());
    if (auto* fixed = dlg_.Get<MEdit>(kFixedDelay)) fields.fixedDelay = std::wstring(fixed->GetTitle());
    // Real time is the default. A checked no-delay button overrides it, then a checked fixed
    // button overrides that, so fixed wins if both report checked.
    fields.delayMode = kDelayRealTime;
    if (auto* b = dlg_.Get<CCheckButton>(kNoDelay); b && b->GetCheck()) fields.delayMode = kDelayNone;
    if (auto* b = dlg_.Get<CCheckButton>(kFixed); b && b->GetCheck()) fields.delayMode = kDelayFixed;
    // The stored macro is read before and after saving, to see whether the repeat count changed.
    MacroRecord before;
    dlg_.store_.GetMacro(id, before);
    // The engine returns the repeat text it stored. It is written back into the field, so the
    // field shows the kept value rather than what was typed.
    const std::wstring repeat = SaveMacroPlayback(dlg_.store_, id, fields);
    if (auto* field = dlg_.Get<MEdit>(kRepeat)) {
        field->SetTitle(repeat.c_str());
        field->UpdateControl(TRUE, FALSE);
    }
    MacroRecord after;
    dlg_.store_.GetMacro(id, after);
    // Only the repeat count reaches the keyboard; the delay mode shapes recordings.
    if (after.play_times != before.play_times) ResendKeysPlaying(id);
}

void KeyboardDlg::MacroSide::ChooseDelayMode(UINT id) {
    // The fixed field follows the clicked button before saving. SavePlayback reads the buttons, so
    // it saves the new mode.
    if (MControl* field = dlg_.Control(kFixedDelay)) field->SetEnabled(id == kFixed ? TRUE : FALSE);
    SavePlayback();
    dlg_.GetPaintManager().Invalidate();
}

void KeyboardDlg::MacroSide::EditSteps(int (*edit)(std::vector<RecordedStep>&, int)) {
    CRecordList* list = Steps();
    if (!list || SelectedMacro() < 1) return;
    std::vector<RecordedStep> steps = StepsOnPage();
    const int before = list->GetCurSel();
    const std::size_t count = steps.size();
    // The edit gets the page's steps and the selected row, and returns the row to select.
    const int select = edit(steps, before);
    // A negative row with an unchanged step count means nothing happened. For example, -1 with 5
    // steps before and 5 after shows and stores nothing.
    if (select < 0 && steps.size() == count) return;  // nothing changed
    // The steps are shown first, because SaveSteps reads them back from the list rows.
    ShowSteps(steps, select);
    SaveSteps();
}

void KeyboardDlg::MacroSide::SaveSteps() {
    const int id = SelectedMacro();
    if (id < 1) return;
    SaveMacroSteps(dlg_.store_, id, StepsOnPage());
    ResendKeysPlaying(id);
}

// Looks through the current profile's stored assignments for a key of macro kind playing this id.
// The first match queues one full key upload, with singleKey cleared, so three such keys still
// cause one upload. If no key plays the macro, nothing is sent.
void KeyboardDlg::MacroSide::ResendKeysPlaying(int macroId) {
    std::vector<KeyAssignment> keys;
    dlg_.store_.LoadProfileKeyAssignments(dlg_.model_.keys.profile, keys);
    for (const KeyAssignment& k : keys) {
        if (k.macro_type != kKindMacro || k.macro_value != macroId) continue;
        dlg_.model_.keys.singleKey = false;
        dlg_.QueueTaskWithWait(kTaskUploadKeys);
        return;
    }
}

// --- Recording ------------------------------------------------------------------------------

void KeyboardDlg::MacroSide::StartRecording() {
    const int id = SelectedMacro();
    // Needs a selected macro and no recording already running.
    if (id < 1 || Recording()) return;
    // Said before the keyboard is taken, so that the box's own keys are free.
    dlg_.NoteSessionLimit(SessionLimit::RecordingKeys);
    // The same precedence as SavePlayback: fixed over no delay over real time.
    int mode = kDelayRealTime;
    if (auto* b = dlg_.Get<CCheckButton>(kNoDelay); b && b->GetCheck()) mode = kDelayNone;
    if (auto* b = dlg_.Get<CCheckButton>(kFixed); b && b->GetCheck()) mode = kDelayFixed;
    std::wstring fixedField;
    if (auto* fixed = dlg_.Get<MEdit>(kFixedDelay)) fixedField = std::wstring(fixed->GetTitle());
    // The engine starts the recorder from the macro, the device type, the mode, the fixed field's
    // text and the steps on the page. If it refuses, nothing on the page changes.
    if (!StartMacroRecording(dlg_.store_, recorder_, *this, id, dlg_.description_.SelectedDeviceType(), mode,
                             fixedField, StepsOnPage()))
        return;
    // A hook retired when the last recording ended is freed here, where none of its keys is being
    // delivered.
    retired_.reset();
    auto ended = [this] { OnGrabEnded(); };
    std::unique_ptr<KeyEventSource> source;
    // A key source supplied through dialogs_ takes the grab source's place. Either one calls
    // ended, which runs OnGrabEnded.
    if (dlg_.dialogs_.keySource) {
        source = dlg_.dialogs_.keySource(ended);
    } else {
        const HWND hwnd = dlg_.GetSafeHwnd();
        source = std::make_unique<GrabKeySource>(
            [hwnd](std::function<void()> task) {
                // The grab source's tasks are posted only while the window exists. A task whose
                // window is gone is dropped.
                if (::platform::IsWindow(hwnd)) ::platform::PostWindowTask(hwnd, std::move(task));
            },
            ended);
    }
    hook_ = std::make_unique<KeyHook>(std::move(source));
    const HWND hwnd = dlg_.GetSafeHwnd();
    // Each hooked key is sent synchronously to the window as kMsgKeyboardHook, with a pointer to a
    // local copy that lives until SendMessageW returns. A nonzero result means the key is
    // swallowed.
    const bool taken = hook_->Register(kHookWindow, [hwnd](const KeyHookEvent& e) {
        KeyHookEvent copy = e;
        return ::platform::SendMessageW(hwnd, kMsgKeyboardHook, static_cast<WPARAM>(e.message),
                                        reinterpret_cast<LPARAM>(&copy)) != 0;
    });
    if (!taken) {
        // Nothing was recorded; the steps stay as stored.
        hook_.reset();
        // Stops the recorder that the engine started.
        recorder_.Stop();
        MessageBox(970, 968);
        return;
    }
    // From here Recording() is true, so OnMessage and OnMenuCommand ignore everything except Stop.
    recordingMacro_ = id;
    if (MControl* start = dlg_.Control(kStart)) start->SetVisible(FALSE, TRUE);
    if (MControl* stop = dlg_.Control(kStop)) stop->SetVisible(TRUE, TRUE);
    EnableEditing(false);
    // New, the list and the main tab control (49) are disabled too, so neither the selected macro
    // nor the page can change while recording.
    for (int id2 : {static_cast<int>(kNew), static_cast<int>(kList), 49})
        if (MControl* c = dlg_.Control(id2)) c->SetEnabled(FALSE);
    // Stop is not among kEditing, so it is enabled here as the one control left to use.
    if (MControl* stop = dlg_.Control(kStop)) stop->SetEnabled(TRUE);
    dlg_.GetPaintManager().Invalidate();
}

bool KeyboardDlg::MacroSide::OnHookedKey(const KeyHookEvent& event) {
    if (!Recording()) return false;
    // The step count before this key marks where any new steps start.
    const std::size_t before = recorder_.Steps().size();
    const bool swallowed = HandleRecordedKey(dlg_.store_, recorder_, *this, recordingMacro_, event);
    if (!Recording()) return swallowed;  // ended at the limit: the page is already shown
    const std::vector<RecordedStep>& steps = recorder_.Steps();
    if (steps.size() > before) {
        CRecordList* list = Steps();
        if (list) {
            // The row that was last before this key takes its delay from the recorder again, since
            // the recorder may have changed it. The new steps are then appended.
            if (before > 0) list->UpdateDelayTime(steps[before - 1].delay);
            for (std::size_t i = before; i < steps.size(); ++i)
                list->AddString(steps[i].caption.c_str(), steps[i].type, steps[i].value, steps[i].delay);
        }
    }
    return swallowed;
}

void KeyboardDlg::MacroSide::RecordingEnded(const std::vector<RecordedStep>& steps) {
    // Called while the hook delivers the last key: let go of the keyboard now,
    // free the hook later.
    const int id = recordingMacro_;
    if (hook_) {
        hook_->Uninstall();
        retired_ = std::move(hook_);
    }
    EndRecordingUi();
    // The steps the engine ended with replace the rows, with no row selected.
    ShowSteps(steps, -1);
    ResendKeysPlaying(id);
}

void KeyboardDlg::MacroSide::StopRecording() {
    if (!Recording()) return;
    const int id = recordingMacro_;
    // No key delivery is under way here, so the hook is uninstalled and freed at once.
    if (hook_) hook_->Uninstall();
    hook_.reset();
    // The engine may return no steps. In that case the list keeps the rows recorded so far.
    const auto steps = StopMacroRecording(dlg_.store_, recorder_, id);
    EndRecordingUi();
    if (steps) ShowSteps(*steps, -1);
    ResendKeysPlaying(id);
}

void KeyboardDlg::MacroSide::EndRecordingUi() {
    // Cleared first, so Recording() is false for everything that follows.
    recordingMacro_ = 0;
    if (MControl* stop = dlg_.Control(kStop)) stop->SetVisible(FALSE, TRUE);
    if (MControl* start = dlg_.Control(kStart)) start->SetVisible(TRUE, TRUE);
    for (int id : {static_cast<int>(kNew), static_cast<int>(kList), 49})
        if (MControl* c = dlg_.Control(id)) c->SetEnabled(TRUE);
    // Editing comes back only when a macro is still selected.
    EnableEditing(SelectedMacro() > 0);
}

void KeyboardDlg::MacroSide::OnGrabEnded() {
    // The display server let go of the keyboard: the keys go to other programs
    // again, so the recording must not go on believing it runs.
    if (!Recording()) return;
    // The recording is stopped and the keyboard released before the box, which needs the keys.
    StopRecording();
    MessageBox(970, 969);
}

// --- Notifications --------------------------------------------------------------------------

void KeyboardDlg::MacroSide::ShowMenu() {
    std::vector<KeyMenuRow> rows;
    for (const auto& r : kMenuRows) rows.push_back({r.command, Text(r.text)});
    // The menu opens at the cursor. Without a macroMenu handler nothing is shown.
    POINT at{};
    ::platform::GetCursorPos(&at);
    if (dlg_.dialogs_.macroMenu) dlg_.dialogs_.macroMenu(CPoint(at.x, at.y), rows);
}

void KeyboardDlg::MacroSide::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    // While recording, only Stop's notifications pass.
    if (Recording() && id != kStop) return;
    switch (id) {
    case kList:
        if (code == kNotifyClick || code == kNotifyPress) {
            ShowMacro();
        } else if (code == kNotifyRightClick) {
            // The clicked row is shown and kept as the copy source before the menu opens, so
            // command 610 copies that macro even if the selection changes afterwards.
            ShowMacro();
            copySource_ = SelectedMacro();
            ShowMenu();
        } else if (code == kNotifyEditClosed) {
            // For a closed edit, l carries the edited row.
            RenameFinished(static_cast<int>(l));
        }
        return;
    case kNew:
        if (code == kNotifyClick) NewMacro();
        return;
    case kDelete:
        if (code == kNotifyClick) DeleteMacro();
        return;
    case kCopy:
        if (code == kNotifyClick) CopyMacro(SelectedMacro());
        return;
    case kRename:
        if (code == kNotifyClick && SelectedMacro() > 0)
            if (DListBox* list = List()) list->ShowEdit();
        return;
    case kImport:
    case kExport:
        // The buttons share the menu's import and export commands.
        if (code == kNotifyClick) OnMenuCommand(id == kImport ? 607 : 608);
        return;
    case kRepeat:
    case kFixedDelay:
        // Play settings are stored when either edit field closes.
        if (code == kNotifyEditClosed) SavePlayback();
        return;
    case kRealTime:
    case kNoDelay:
    case kFixed:
        if (code == kNotifyClick) ChooseDelayMode(id);
        return;
    case kStart:
        if (code == kNotifyClick) StartRecording();
        return;
    case kStop:
        if (code == kNotifyClick) StopRecording();
        return;
    case kStepUp:
        if (code == kNotifyClick) EditSteps(&MoveStepUp);
        return;
    case kStepDown:
        if (code == kNotifyClick) EditSteps(&MoveStepDown);
        return;
    case kStepDelete:
        if (code == kNotifyClick) EditSteps(&DeleteStep);
        return;
    case kStepList:
        // Edits made inside the step list are stored when its edit closes.
        if (code == kNotifyEditClosed) SaveSteps();
        return;
    default:
        (void)w;
        return;
    }
}

void KeyboardDlg::MacroSide::OnMenuCommand(int command) {
    if (Recording()) return;
    switch (command) {
    case 600: NewMacro(); return;
    case 605: DeleteMacro(); return;
    // Command 606 copies the selected macro, while 610 below copies the one last right-clicked.
    case 606: CopyMacro(SelectedMacro()); return;
    // Import and export are handled by the window's exchange side.
    case 607: dlg_.exchangeSide_->ImportMacro(); return;
    case 608: dlg_.exchangeSide_->ExportMacro(SelectedMacro()); return;
    case 609:
        if (SelectedMacro() > 0)
            if (DListBox* list = List()) list->ShowEdit();
        return;
    case 610: CopyMacro(copySource_); return;
    default: return;
    }
}

// --- The main window's side --------------------------------------------------------------------

bool KeyboardDlg::MacroRecording() const { return macroSide_ && macroSide_->Recording(); }

void KeyboardDlg::RefreshMacroPage() {
    // Does nothing until the macro side exists.
    if (macroSide_) macroSide_->Refresh();
}

void KeyboardDlg::ShowPopupMenu(CPoint at, const std::vector<KeyMenuRow>& rows, UINT message) {
    // Made on the heap and deleted here only when Create fails.
    auto* menu = new MenuWnd(this);
    if (!menu->Create(GetSafeHwnd(), at, message)) {
        delete menu;
        return;
    }
    // Each row becomes an item whose id is its command.
    for (const KeyMenuRow& row : rows) menu->AddMenu(row.title.c_str(), static_cast<UINT>(row.command), -1);
    // The menu posts the chosen command back as `message` and frees itself.
    menu->ShowModal(1);
}

void KeyboardDlg::OpenCustomKeyDialog(int mode) {
    const int key = model_.keys.selectedKey;
    // With no key selected, no dialog opens.
    if (key < 1) return;
    CustomKeyDlg dialog(store_, key, model_.keys.profile, model_.keys.layer, mode, dialogs_.messageBox);
    int result = 0;
    // A customKey handler from dialogs_ runs the dialog in place of creating it over this window.
    if (dialogs_.customKey) {
        result = dialogs_.customKey(dialog);
    } else if (dialog.CreateOver(GetSafeHwnd())) {
        result = dialog.ShowModal(1);
    }
    // Only a result of 1 with something stored has an effect. Then the assignments are shown again
    // and that one key is uploaded.
    if (result != 1 || !dialog.Stored()) return;
    ShowKeyAssignments();
    QueueSingleKeyUpload(model_.keys, *keyPage_);
}

}  // namespace keyloft

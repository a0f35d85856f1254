// The key assignment page of the main window: the keyboard view (68) and the
// function picker (74), the key menu and its commands, the labels of assigned
// keys, and the software functions that other processes ask the window to run.
//
// The rules (refusals, what is stored, which upload is queued) are the key
// engine's; this file carries them to the page's controls and back.
#include "app/KeyboardDlg.h"
#include "app/KeyboardDlgKeyPage.h"

// The dialog headers name the window layer as "platform::", so they come before
// the headers of keyloft::platform.
#include "app/CUIMessageBox.h"

#include "KeyFuncControl.h"
#include "KeyboardCtrl.h"
#include "MenuWnd.h"
#include "DListBox.h"
#include "app/ProfileController.h"
#include "config/LanguageText.h"
#include "keys/KeyAssign.h"
#include "keys/KeyLabels.h"
#include "keys/KeyRefusal.h"
#include "keys/SoftwareFunction.h"
#include "platform/input/TextPaster.h"
#include "platform/system/Shell.h"
#include "platform/window/Window.h"
#include "store/ProfileStore.h"

namespace keyloft {

using namespace TesselUI;

namespace {

constexpr int kKeyView = 68;
constexpr int kPicker = 74;

// Key menu rows in their order: command and language text.
constexpr struct {
    int command;
    int text;
} kKeyMenuRows[] = {{kKeyMenuDefault, 201}, {kKeyMenuMacro, 206}, {kKeyMenuShortcut, 209}, {kKeyMenuDisable, 202}};

std::wstring Text(int number) { return GetLanguageText(kDialogSection, number); }

}  // namespace

// What the key engine asks of the window, and the desktop side of the software
// functions.
void KeyboardDlg::KeyPage::MessageBox(int titleText, int messageText) {
    if (dlg_.dialogs_.messageBox) dlg_.dialogs_.messageBox(titleText, messageText, kBoxOneButton);
}

int KeyboardDlg::KeyPage::Ask(int titleText, int messageText) {
    if (!dlg_.dialogs_.messageBox) return kBoxDeclined;
    return dlg_.dialogs_.messageBox(titleText, messageText, kBoxTwoButtons);
}

void KeyboardDlg::KeyPage::ShowKeyFunction(int key, const KeyFunction* function) {
    if (auto* view = dlg_.Get<KeyboardCtrl>(kKeyView)) {
        if (!function) {
            view->SetTipKey(static_cast<DWORD>(key), L"", L"");
            view->SetKeyCheck(static_cast<DWORD>(key), FALSE);
            view->SetSelectItem(-1);
        } else {
            view->SetKeyCheck(static_cast<DWORD>(key), TRUE);
            const int caption = TipCaptionText(function->macro_type);
            // The same label as the profile's keys get when they are shown again.
            view->SetTipKey(static_cast<DWORD>(key), caption ? Text(caption).c_str() : L"",
                            caption ? KeyDisplayLabel(*function, CurrentLanguageId(), Text).c_str() : L"");
        }
        view->UpdateControl(TRUE, FALSE);
    }
    MarkPicked(function && IsRemapKind(function->macro_type) ? function : nullptr);
}

void KeyboardDlg::KeyPage::ClearKeySelection() {
    if (auto* view = dlg_.Get<KeyboardCtrl>(kKeyView)) {
        view->SetSelectItem(-1);
        view->UpdateControl(TRUE, FALSE);
    }
}

void KeyboardDlg::KeyPage::QueueDeviceTask(int task) { dlg_.QueueTaskWithWait(task); }

void KeyboardDlg::KeyPage::ReloadProfile() { dlg_.ShowKeyAssignments(); }

bool KeyboardDlg::KeyPage::OpenWebAddress(const std::wstring& address) {
    return ::keyloft::platform::OpenWebAddress(address);
}

bool KeyboardDlg::KeyPage::StartProgram(const std::wstring& path) { return ::keyloft::platform::StartProgram(path); }

bool KeyboardDlg::KeyPage::PasteText(const std::wstring& text) {
    dlg_.NoteSessionLimit(SessionLimit::TypingText);
    return ::keyloft::platform::PasteText(text);
}

void KeyboardDlg::KeyPage::SwitchProfile(int profile) {
    // As if the user chose it in the list: the list, the key view, the stored
    // active profile and the keyboard all follow, so the keyboard never plays
    // one profile while the window shows and edits another.
    if (dlg_.profiles_) dlg_.profiles_->SwitchToProfile(profile);
}

void KeyboardDlg::KeyPage::MarkPicked(const KeyFunction* function) {
    auto* picker = dlg_.Get<KeyFuncControl>(kPicker);
    if (!picker) return;
    picker->SetItemCheckByItemData(0, 0, 0);
    if (function)
        picker->SetItemCheckByItemData(function->macro_value, function->macro_value2, function->macro_value3);
    picker->UpdateControl(TRUE, FALSE);
}

void KeyboardDlg::ShowKeyAssignments() {
    auto* view = Get<KeyboardCtrl>(kKeyView);
    keyPage_->MarkPicked(nullptr);
    if (!view) return;
    view->ResetAllItemCheck();
    view->ResetTipKey();
    const auto tips = KeyAssignmentTips(store_, model_.keys.profile, model_.keys.layer, CurrentLanguageId(),
                                        [](int number) { return Text(number); });
    for (const KeyTip& tip : tips) {
        view->SetKeyCheck(static_cast<DWORD>(tip.key), TRUE);
        if (tip.captionText) view->SetTipKey(static_cast<DWORD>(tip.key), Text(tip.captionText).c_str(), tip.label.c_str());
    }
    view->UpdateControl(TRUE, FALSE);
    // On the Fn layer the keys the layout keeps off it are outlined in red.
    const auto& offFnLayer = description_.FnLayerDisabled();
    for (KEY_INFO* item : view->GetKeyItems())
        item->marked = model_.keys.layer == kFnLayerFn && offFnLayer.count(static_cast<int>(item->keyValue)) ? TRUE : FALSE;
    view->UpdateControl(TRUE, FALSE);
}

void KeyboardDlg::OnKeySelected() {
    auto* view = Get<KeyboardCtrl>(kKeyView);
    if (!view) return;
    model_.keys.selectedKey = static_cast<int>(view->GetCurrentKeyValue());
    MarkSelectedKeyFunction();
}

void KeyboardDlg::MarkSelectedKeyFunction() {
    keyPage_->MarkPicked(nullptr);
    if (model_.keys.selectedKey < 1) return;
    KeyAssignment row;
    if (!store_.GetKeyAssignment(model_.keys.profile, model_.keys.layer, model_.keys.selectedKey, row)) return;
    if (!IsRemapKind(row.macro_type)) return;
    KeyFunction f;
    f.macro_type = row.macro_type;
    f.macro_value = row.macro_value;
    f.macro_value2 = row.macro_value2;
    f.macro_value3 = row.macro_value3;
    keyPage_->MarkPicked(&f);
}

void KeyboardDlg::OnKeyContextMenu() {
    OnKeySelected();
    auto* view = Get<KeyboardCtrl>(kKeyView);
    if (!view || model_.keys.selectedKey < 1) return;
    KeyRefusal refusal;
    if (CheckKeyMenu(model_.keys.selectedKey, refusal)) {
        view->SetSelectItem(-1);
        view->UpdateControl(TRUE, FALSE);
        keyPage_->MessageBox(refusal.titleText, refusal.messageText);
        return;
    }
    std::vector<KeyMenuRow> rows;
    for (const auto& r : kKeyMenuRows) rows.push_back({r.command, Text(r.text)});
    POINT at{};
    ::platform::GetCursorPos(&at);
    if (dialogs_.keyMenu) dialogs_.keyMenu(CPoint(at.x, at.y), rows);
}

void KeyboardDlg::ShowKeyMenu(CPoint at, const std::vector<KeyMenuRow>& rows) {
    auto* menu = new MenuWnd(this);
    if (!menu->Create(GetSafeHwnd(), at, kMsgKeyMenuChoice)) {
        delete menu;
        return;
    }
    for (const KeyMenuRow& row : rows) menu->AddMenu(row.title.c_str(), static_cast<UINT>(row.command), -1);
    // The menu posts the chosen command back as kMsgKeyMenuChoice and frees itself.
    menu->ShowModal(1);
}

void KeyboardDlg::OnKeyMenuCommand(int command) {
    KeyPageHost& host = *keyPage_;
    switch (command) {
        case kKeyMenuDefault:
            ApplyKeyFunction(store_, model_.keys, host, AssignSource::MenuDefault, KeyFunction{});
            return;
        case kKeyMenuDisable:
            ApplyKeyFunction(store_, model_.keys, host, AssignSource::MenuDisable, DisabledKeyFunction(Text(202)));
            return;
        case kKeyMenuMacro:
        case kKeyMenuShortcut:
            if (MayOpenCustomKeyDialog(store_, model_.keys, host,
                                       command == kKeyMenuMacro ? AssignSource::MenuMacro : AssignSource::MenuShortcut))
                OpenCustomKeyDialog(command == kKeyMenuMacro ? kKindMacro : kKindShortcut);
            return;
        default: return;
    }
}

void KeyboardDlg::OnFunctionPicked() {
    auto* picker = Get<KeyFuncControl>(kPicker);
    if (!picker) return;
    int unused = 0, value = 0, value2 = 0, value3 = 0;
    CString name;
    if (!picker->GetCurItemData(unused, value, value2, value3, name)) return;
    if (!ApplyKeyFunction(store_, model_.keys, *keyPage_, AssignSource::Picker,
                          PickedKeyFunction(value, value2, value3, std::wstring(name))))
        // A refused or keyless pick leaves the picker showing what the key has.
        MarkSelectedKeyFunction();
}

void KeyboardDlg::OnKeySoftwareFunction(int otherDataId) {
    RunKeySoftwareFunction(store_, otherDataId, *keyPage_);
}

}  // namespace keyloft

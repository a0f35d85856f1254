/*
 * Dialog that assigns one key, in one profile and layer, either a stored macro or one of a fixed
 * list of shortcuts. The constructor fixes the key, profile, layer and mode, and InitUI makes the
 * controls with empty rectangles. OnInitDialog places them through UISize and fills the second
 * list through FillChoices. A click on apply reaches ApplyChoice, which checks the choice, saves a
 * KeyAssignment through store_ and closes; store_ is held by reference and must outlive the
 * dialog.
 */
#include "app/CustomKeyDlg.h"

#include "CImageButton.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MText.h"
#include "app/ProfileController.h"
#include "config/LanguageText.h"
#include "keys/KeyCodes.h"
#include "keys/KeyFunction.h"
#include "keys/KeyLabels.h"
#include "platform/window/Window.h"
#include "store/ProfileStore.h"

namespace keyloft {

using namespace TesselUI;
namespace W = ::platform;

namespace {

constexpr COLORREF kBandColour = 0x784F0C;
constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;
// Shortcut texts run from 701 to 715, and their items carry the numbers 1 to 15.
constexpr int kFirstShortcutText = 701;
constexpr int kShortcutCount = 15;

std::wstring Text(int number) { return GetLanguageText(kDialogSection, number); }

}  // namespace

CustomKeyDlg::CustomKeyDlg(ProfileStore& store, int keyCode, int profile, int layer, int mode,
                           MessageBoxFn messageBox)
    : store_(store),
      keyCode_(keyCode),
      profile_(profile),
      layer_(layer),
      mode_(mode == kModeMacro ? kModeMacro : kModeShortcut),
      messageBox_(std::move(messageBox)) {}

bool CustomKeyDlg::CreateOver(W::HWND owner) {
    // The background is set before the window exists; the answer is false when Create fails,
    // before any centring.
    LoadBKImage(L"bk_prompt.png");
    SetBackMode(BACK_MODE_FRAME, 30);
    if (!Create(owner, L"CustomKeyDlg", 0x96020000, W::WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, kHeight)))
        return false;
    CenterWindow();
    return true;
}

W::BOOL CustomKeyDlg::OnInitDialog() {
    // The base class's answer is not used; the dialog always answers TRUE.
    MDialog::OnInitDialog();
    UISize(clientRect_);
    // Needs the kind list's selection, which InitUI has already set.
    FillChoices();
    SetWindowPos(W::HWND_TOP, 0, 0, 0, 0, W::SWP_NOMOVE | W::SWP_NOSIZE);
    return TRUE;
}

void CustomKeyDlg::InitUI(CRect) {
    if (auto* band = dynamic_cast<CArea*>(CreateArea(L"CArea", kTitleBar, CRect(), L"", 1, 1)))
        band->SetTransparent(50, 50, kBandColour);
    if (auto* title = dynamic_cast<MText*>(
            CreateArea(L"MText", kTitle, CRect(), Text(mode_ == kModeMacro ? 206 : 209).c_str(), 1, 1))) {
        title->SetTextColor(Gdiplus::Color(kWhite));
        title->SetFontWidth(20);
        title->SetFontStyle(1);
        title->SetAlignment(1, 4);
    }
    if (auto* close = dynamic_cast<MControlFont*>(CreateControl(L"CImageButton", kClose, CRect(), L"", 1, 1))) {
        close->SetImage(L"main_sysbtn_close.png", 4);
        close->SetTooltip(Text(1).c_str());
    }
    if (auto* box = dynamic_cast<CArea*>(CreateArea(L"CArea", kKeyBox, CRect(), L"", 1, 1)))
        box->SetTransparent(30, 30, kBandColour);
    if (auto* name = dynamic_cast<MText*>(CreateArea(L"MText", kKeyName, CRect(), KeyCodeName(keyCode_).c_str(), 1, 1))) {
        name->SetTextColor(Gdiplus::Color(kWhite));
        name->SetFontStyle(1);
        name->SetAlignment(1, 4);
    }
    if (auto* label = dynamic_cast<MText*>(CreateArea(L"MText", kKindLabel, CRect(), Text(204).c_str(), 1, 1))) {
        label->SetTextColor(Gdiplus::Color(kWhite));
        label->SetVAlignment(4);
    }
    for (UINT id : {kKind, kChoice}) {
        if (auto* box = dynamic_cast<MComboBox*>(CreateControl(L"MComboBox", id, CRect(), L"", 1, 1))) {
            box->SetImage(L"img_combobox.png", 4);
            box->SetTextColor(Gdiplus::Color(kWhite));
        }
    }
    if (auto* kind = dynamic_cast<MComboBox*>(GetControl(kKind))) {
        // The kind list holds a single item whose data is mode_, so GetCurData later gives the
        // mode chosen at construction.
        kind->AddItem(Text(mode_ == kModeMacro ? 206 : 209).c_str(), mode_);
        kind->SetCurSel(0);
    }
    if (auto* apply = dynamic_cast<MButton*>(CreateControl(L"MButton", kApply, CRect(), Text(22).c_str(), 1, 1))) {
        apply->SetImage(L"btn_apply.png", 4);
        apply->SetTextColor(Gdiplus::Color(kWhite));
    }
}

void CustomKeyDlg::UISize(CRect client) {
    const int w = client.Width(), h = client.Height();
    // A client of no size places nothing, and the controls keep the empty rectangles InitUI gave
    // them.
    if (w <= 0 || h <= 0) return;
    const auto place = [this](UINT id, CRect r) {
        if (MControl* c = GetControl(id)) c->SetRect(r);
    };
    place(kTitleBar, CRect(1, 1, w - 1, 51));
    place(kTitle, CRect(w / 2 - 100, 1, w / 2 + 100, 51));
    place(kClose, CRect(w - 50, 10, w - 20, 40));
    place(kKeyBox, CRect(50, 130, 170, 198));
    // The key name uses the same rectangle as the box behind it.
    place(kKeyName, CRect(50, 130, 170, 198));
    place(kKindLabel, CRect(200, 130, 320, 160));
    place(kKind, CRect(200, 160, 400, 198));
    place(kChoice, CRect(410, 160, 610, 198));
    place(kApply, CRect(w - 170, h - 50, w - 50, h - 12));
}

void CustomKeyDlg::FillChoices() {
    auto* kind = dynamic_cast<MComboBox*>(GetControl(kKind));
    auto* choice = dynamic_cast<MComboBox*>(GetControl(kChoice));
    if (!kind || !choice) return;
    choice->DelAllItems();
    if (kind->GetCurData() == kModeMacro) {
        std::vector<MacroRecord> macros;
        store_.LoadMacros(macros);
        const int language = CurrentLanguageId();
        for (const MacroRecord& m : macros)
            choice->AddItem(MacroDisplayName(m.name, language, Text).c_str(), m.macro_id);
    } else {
        for (int i = 0; i < kShortcutCount; ++i) choice->AddItem(Text(kFirstShortcutText + i).c_str(), i + 1);
    }
    // An empty list gets the selection -1.
    choice->SetCurSel(choice->GetItemCount() > 0 ? 0 : -1);
    choice->UpdateControl(TRUE, FALSE);
}

void CustomKeyDlg::ApplyChoice() {
    auto* kind = dynamic_cast<MComboBox*>(GetControl(kKind));
    auto* choice = dynamic_cast<MComboBox*>(GetControl(kChoice));
    if (!kind || !choice) return;
    const int type = static_cast<int>(kind->GetCurData());
    const int selected = choice->GetCurSel();
    // Nothing selected gives value 0 and an empty label.
    const int value = selected >= 0 ? static_cast<int>(choice->GetItemData(selected)) : 0;
    const std::wstring label = selected >= 0 ? std::wstring(choice->GetItemText(selected)) : std::wstring();
    // A macro that plays nothing would leave the key dead on the keyboard.
    if (type == kModeMacro && (selected < 0 || store_.CountMacroActions(value) <= 0)) {
        // Refuses through messageBox_ with one button while the dialog stays open; without
        // messageBox_ the click simply does nothing.
        if (messageBox_) messageBox_(206, 293, kBoxOneButton);
        return;
    }
    KeyAssignment row;
    row.profile = profile_;
    row.fn_layer = layer_;
    row.key_code = keyCode_;
    row.layout_value = 0;
    row.macro_type = type;
    row.macro_value = value;
    row.macro_desc = label;
    store_.SaveKeyAssignment(row);
    // stored_ is set only on this path, after the save call.
    stored_ = true;
    DoOK();
}

W::LRESULT CustomKeyDlg::OnMessage(W::UINT id, W::UINT code, W::WPARAM, W::LPARAM) {
    if (code != kNotifyClick) return 0;
    switch (id) {
    // The close button cancels without storing anything.
    case kClose: DoCancel(); break;
    // A click on the kind list refills the choices.
    case kKind: FillChoices(); break;
    case kApply: ApplyChoice(); break;
    default: break;
    }
    return 0;
}

}  // namespace keyloft

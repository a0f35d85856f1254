// The main window for the macro and exchange-file tests: the window fixture with
// a key source that the test feeds in place of the keyboard grab, the custom key
// dialog made as a window and handed to the test instead of running modally, the
// file dialog answering a path the test chose, and short ways to click the
// macro page's controls and read back what was stored.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CEditWindow.h"
#include "CRecordList.h"
#include "DListBox.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MText.h"
#include "MainWindowFixture.h"
#include "app/CustomKeyDlg.h"
#include "keys/KeyHook.h"

namespace keyloft_window_test {

// What the stand-in key source holds: the hook's delivery while started.
struct KeyFeed {
    std::function<bool(const KeyHookEvent&)> deliver;
    std::function<void()> ended;  // the source's own end, as the window gave it
    bool running = false;
    bool refuse = false;  // Start fails, as when another program holds the keyboard
};

class FeedSource final : public KeyEventSource {
public:
    explicit FeedSource(std::shared_ptr<KeyFeed> feed) : feed_(std::move(feed)) {}
    ~FeedSource() override { Stop(); }
    bool Start(std::function<bool(const KeyHookEvent&)> deliver) override {
        if (feed_->refuse) return false;
        feed_->deliver = std::move(deliver);
        feed_->running = true;
        return true;
    }
    void Stop() override {
        feed_->running = false;
        feed_->deliver = nullptr;
    }

private:
    std::shared_ptr<KeyFeed> feed_;
};

class MacroWindow : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        adjustDialogs = [this](KeyboardDlg::Dialogs& d) {
            d.keySource = [this](std::function<void()> ended) {
                feed->ended = std::move(ended);
                return std::make_unique<FeedSource>(feed);
            };
            d.customKey = [this](CustomKeyDlg& dlg) {
                if (!dlg.CreateOver(dialog->GetSafeHwnd())) return 0;
                W::UpdateWindow(dlg.GetSafeHwnd());
                const int result = customKey ? customKey(dlg) : 2;
                if (dlg.GetSafeHwnd()) dlg.DestroyWindow();
                return result;
            };
            d.fileDialog = [this](bool save, const std::wstring& caption, const std::wstring& pattern) {
                fileRequests.push_back({save, caption + L" " + pattern});
                return filePath;
            };
            d.macroMenu = [this](TesselUI::CPoint, const std::vector<KeyboardDlg::KeyMenuRow>& rows) {
                macroMenus.push_back(rows);
            };
            auto box = d.messageBox;
            d.messageBox = [this, box](int title, int message, int style) {
                keyboardTakenAtBox.push_back(feed->running);
                return box(title, message, style);
            };
        };
    }

    // --- The window ------------------------------------------------------------------
    void ClickAt(W::HWND hwnd, TesselUI::CPoint at) {
        const W::LPARAM where = W::MAKELPARAM(at.x, at.y);
        W::SendMessageW(hwnd, W::WM_MOUSEMOVE, 0, where);
        W::SendMessageW(hwnd, W::WM_LBUTTONDOWN, W::MK_LBUTTON, where);
        W::SendMessageW(hwnd, W::WM_LBUTTONUP, 0, where);
    }
    // A click in the middle of a control of the main window.
    void Click(int id) {
        TesselUI::MControl* c = dialog->Control(id);
        ASSERT_NE(c, nullptr) << id;
        ClickAt(dialog->GetSafeHwnd(), c->GetRect().CenterPoint());
    }
    void SelectTab(int position) {
        Tabs()->SetSelectItem(position);
        dialog->GetPaintManager().Invalidate();
    }
    void OpenMacroPage() { SelectTab(2); }
    // The window on the macro page with a new macro made and chosen; answers its id.
    int OpenNewMacro() {
        OpenOnKeysPage();
        OpenMacroPage();
        Click(244);
        return SelectedMacro();
    }
    void Settle() {
        ASSERT_TRUE(PumpUntil([&] { return Idle() && waitsEnded >= waitsShown; }, 20000))
            << waitsShown << " waits shown, " << waitsEnded << " ended";
    }

    // --- The macro page --------------------------------------------------------------
    TesselUI::DListBox* List() { return dialog->Get<TesselUI::DListBox>(234); }
    TesselUI::CRecordList* StepList() { return dialog->Get<TesselUI::CRecordList>(269); }
    int ListCount() { return List()->GetItemCount(); }
    std::wstring ListText(int row) { return std::wstring(List()->GetItemText(row)); }
    int SelectedMacro() {
        const int row = List()->GetCurSel();
        return row < 0 ? 0 : static_cast<int>(List()->GetItemData(row));
    }
    void ReselectMacro() {
        const int row = List()->GetCurSel();
        dialog->OnMessage(234, TesselUI::kNotifyClick, static_cast<W::WPARAM>(row), 0);
    }
    // One key event from the stand-in grab; true when the window swallowed it.
    bool Key(int vk, int scan, bool release, std::int64_t timeMs) {
        if (!feed->deliver) {
            ADD_FAILURE() << "no recording takes keys";
            return false;
        }
        return feed->deliver(KeyHookEvent{release ? kMsgKeyUp : kMsgKeyDown, vk, scan, 0, timeMs});
    }
    // Types `text` as the delay of a row of the step list (click, type, Enter).
    void EditDelay(int row, const std::wstring& text) {
        const CRect list = StepList()->GetRect();
        const int top = list.top + row * StepList()->GetItemHeight() - StepList()->GetContentOffset();
        ClickAt(dialog->GetSafeHwnd(), TesselUI::CPoint(list.left + 360, top + 20));
        TesselUI::CEditWindow* editor = StepList()->GetEditor();
        ASSERT_TRUE(editor && editor->IsShown()) << "no delay editor on row " << row;
        W::SetWindowTextW(editor->GetSafeHwnd(), text.c_str());
        W::SendMessageW(editor->GetSafeHwnd(), W::WM_KEYDOWN, W::VK_RETURN, 0);
    }
    // The rename button, a name typed into the list's editor, the editor closed.
    void Rename(const std::wstring& typed) {
        Click(249);
        TesselUI::CEditWindow* editor = List()->GetEditWindow();
        ASSERT_TRUE(editor && editor->IsShown()) << "the rename button opened no editor";
        W::SetWindowTextW(editor->GetSafeHwnd(), typed.c_str());
        List()->HideEdit(TesselUI::TRUE);
    }
    void SetRepeat(const std::wstring& text) {
        dialog->Get<TesselUI::MEdit>(250)->SetTitle(text.c_str());
        dialog->OnMessage(250, TesselUI::kNotifyEditClosed, 0, 0);
    }

    // --- The store ---------------------------------------------------------------------
    // (type, value, delay) of each stored step.
    std::vector<std::tuple<int, int, int>> StoredSteps(int macroId) {
        std::vector<MacroStep> steps;
        ProfileStore::Instance().LoadMacroSteps(macroId, steps);
        std::vector<std::tuple<int, int, int>> out;
        for (const MacroStep& s : steps) out.emplace_back(s.type, s.value, s.delay_time);
        return out;
    }
    std::wstring StoredName(int macroId) {
        MacroRecord m;
        return ProfileStore::Instance().GetMacro(macroId, m) ? m.name : L"<none>";
    }
    // Press/release pairs of Z up to `actions` steps.
    void FillSteps(int macroId, int actions) {
        std::vector<MacroStep> steps;
        for (int i = 0; i < actions; ++i) {
            MacroStep s;
            s.macro_id = macroId;
            s.type = i % 2 ? 3 : 2;
            s.value = 'Z';
            s.desc = L"Z";
            s.delay_time = 5;
            s.record_index = i;
            steps.push_back(s);
        }
        ProfileStore::Instance().AddMacroSteps(steps);
    }
    KeyAssignment Row(int key, int layer = 0) {
        KeyAssignment row;
        if (!ProfileStore::Instance().GetKeyAssignment(dialog->Model().keys.profile, layer, key, row)) row = {};
        return row;
    }

    // --- The key page and the custom key dialog -----------------------------------------
    void ChooseKey(int code) {
        auto* view = dialog->Get<TesselUI::KeyboardCtrl>(68);
        for (TesselUI::KEY_INFO* item : view->GetKeyItems())
            if (static_cast<int>(item->keyValue) == code) {
                ClickAt(dialog->GetSafeHwnd(), view->GetKeyClientRect(*item).CenterPoint());
                return;
            }
        ADD_FAILURE() << "no key " << code;
    }
    void MenuCommand(int command) { W::SendMessageW(dialog->GetSafeHwnd(), kMsgKeyMenuChoice, 0, command); }
    static std::vector<std::wstring> ComboTexts(CustomKeyDlg& dlg, W::UINT id) {
        std::vector<std::wstring> texts;
        if (auto* box = dynamic_cast<TesselUI::MComboBox*>(dlg.GetControl(id)))
            for (int i = 0; i < box->GetItemCount(); ++i) texts.emplace_back(box->GetItemText(i));
        return texts;
    }
    static std::wstring LabelOf(CustomKeyDlg& dlg, W::UINT id) {
        auto* f = dynamic_cast<TesselUI::MControlFont*>(dlg.GetControl(id));
        return f ? std::wstring(f->GetTitle()) : L"<none>";
    }
    void ClickDialog(CustomKeyDlg& dlg, W::UINT id) {
        TesselUI::MControl* c = dlg.GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        ClickAt(dlg.GetSafeHwnd(), c->GetRect().CenterPoint());
    }
    void SaveDialog(CustomKeyDlg& dlg, const std::string& name) {
        dlg.GetPaintManager().Invalidate();
        W::UpdateWindow(dlg.GetSafeHwnd());
        EXPECT_TRUE(W::SaveWindowImage(dlg.GetSafeHwnd(), "app-window-" + name + ".png")) << name;
    }

    std::shared_ptr<KeyFeed> feed = std::make_shared<KeyFeed>();
    std::vector<bool> keyboardTakenAtBox;  // at each message box
    std::function<int(CustomKeyDlg&)> customKey;
    std::wstring filePath;  // what the file dialog answers
    std::vector<std::pair<bool, std::wstring>> fileRequests;
    std::vector<std::vector<KeyboardDlg::KeyMenuRow>> macroMenus;
};

// The keys the keyboard holds on the normal layer.
inline int Held(devicesim::ScopedVirtualKeyboard& kb, int key) {
    const auto state = kb->State();
    const auto it = state.keyAssignments.find({1, key});
    return it == state.keyAssignments.end() ? -1 : it->second;
}

}  // namespace keyloft_window_test

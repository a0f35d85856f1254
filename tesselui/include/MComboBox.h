// MComboBox: a skinned drop-down chooser. A click opens CComboBoxWnd ("ComboWnd"),
// a popup window under the box (above it when there is no room below in the work
// area) that holds a CComboBoxList of the box's rows; a choice there selects the
// row and notifies code 2 (w = row). The drop-down closes on a choice or when it
// loses activation.
//
// Ownership: the box owns its rows and at most one drop-down object (its window
// may already be gone); the drop-down's list owns copies of the rows.
// Thread: the window's thread; rows are guarded by each control's lock.
// Failures: out-of-range indexes answer -1 or 0.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "MDialog.h"
#include "MPanel.h"

namespace TesselUI {

struct ComboItem {
    CString text;
    CString text2;  // kept for the caller; not drawn
    Gdiplus::Color colour{0xFF000000};  // kept for the caller; not drawn
    long data = 0;
    CRect rect;
};

class CComboBoxWnd;

class CComboBoxList : public MPanel {
public:
    CComboBoxList(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"CComboBoxList"; }

    static constexpr int kItemHeight = 30;
    static constexpr UINT kChoiceParam = 19;

    int AddItem(const wchar_t* text, long data, const wchar_t* text2, Gdiplus::Color colour);
    void DelAllItems();
    int GetItemCount();
    int GetListHeight() { return GetItemCount() * kItemHeight; }
    void SetTextColor(Gdiplus::Color colour) override;
    int GetHoverRow() const { return hover_; }
    int GetChosenRow() const { return chosen_; }
    CRect GetItemRect(int index);
    int GetScrollOffset();

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override;
    void SetControlRect(CRect rect) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;
    void OnMousePointChange(CPoint&) override {}

private:
    int RowAt(CPoint point);
    void UpdateBar();

    std::recursive_mutex itemLock_;
    std::vector<ComboItem> items_;
    int hover_ = -1;
    int chosen_ = -1;
    Gdiplus::Color normalText_{0xFFFFFFFF};
    Gdiplus::Color hotText_{0xFFFFFFFF};
    Gdiplus::Color hoverFill_;
    Gdiplus::Color chosenFill_;
};

class MComboBox : public MControlFont {
public:
    MComboBox(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    ~MComboBox() override;
    const wchar_t* GetClassNameW() const override { return L"MComboBox"; }

    static constexpr UINT kDropDownClosed = 22;

    int AddItem(const wchar_t* text, long data = 0, const wchar_t* text2 = L"",
                Gdiplus::Color colour = Gdiplus::Color(0xFF000000)) {
        return InsertItem(-1, text, data, text2, colour);
    }
    int InsertItem(int index, const wchar_t* text, long data = 0, const wchar_t* text2 = L"",
                   Gdiplus::Color colour = Gdiplus::Color(0xFF000000));
    int SetCurSel(int index);
    int GetCurSel() const { return selected_; }
    int SetItemText(int index, const CString& text);
    CString GetItemText(int index);
    BOOL SetItemData(int index, long data);
    long GetItemData(int index);
    long GetCurData();
    int FindData(long data);
    int SelectData(long data);
    BOOL DeleteItem(int index);
    void DelAllItems();
    int GetItemCount();
    void SetBackImage(const wchar_t* name);
    void SetBackImage(UINT resourceId, const CString& resourceType);
    void SetScrollResID(UINT vertical, UINT horizontal) { scrollV_ = vertical; scrollH_ = horizontal; }
    void SetShowModeMID(int l, int t, int r, int b);
    void SetTextRect(CRect rect) { textRect_ = rect; }
    void ResetTextRect();
    CRect GetTextRect() const { return textRect_; }
    int GetState() const { return state_; }
    BOOL IsOpen() const { return open_; }
    CComboBoxWnd* GetDropDown() const { return dropDown_.get(); }

    // Where the drop-down goes (screen coordinates) for `rows` rows.
    CRect DropDownRect(int rows);
    void OpenDropDown();

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(BOOL enabled) override;
    // Notifications of the drop-down.
    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;

private:
    bool SetState(int s);

    std::recursive_mutex itemLock_;
    std::vector<ComboItem> items_;
    int selected_ = -1;
    int state_ = 0;
    BOOL open_ = FALSE;
    CRect textRect_;
    CString backName_;
    UINT backId_ = 0;
    CString backType_ = L"PNG";
    UINT scrollV_ = 0;
    UINT scrollH_ = 0;
    int midL_ = 8, midT_ = 8, midR_ = 36, midB_ = 8;
    std::unique_ptr<CComboBoxWnd> dropDown_;
};

class CComboBoxWnd : public MDialog {
public:
    explicit CComboBoxWnd(MComboBox* box);
    ~CComboBoxWnd() override;

    static constexpr UINT kListId = 88;

    HWND CreatePopup(HWND owner, CRect screenRect);
    CComboBoxList* GetList() const { return list_; }
    void InitUI(CRect client) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;
    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override;
    void OnDestroyMessage(HWND hwnd) override;

private:
    MComboBox* box_;
    CComboBoxList* list_ = nullptr;
    bool closing_ = false;
};

}  // namespace TesselUI

// DListBox and MListBox: scrolling lists of text rows that draw themselves at the
// offset of the panel's vertical scroll bar, with an optional in-place editor
// (CEditWindow) to rename the selected row.
//
// The two differ only in a few looks and mouse rules (row height, editor colour,
// where the text starts, which releases notify); ListBoxBase holds the shared
// rows, scrolling and editing, and each class supplies its look.
//
// Ownership: the list owns its rows, its row image and editor frame images and
// its editor window; an MImageList given to it stays the caller's.
// Threads: every call comes from the window's thread; the rows are guarded by the
// list's own lock all the same, drawing included. Out-of-range indexes answer
// -1, 0 or an empty text; nothing throws.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "MPanel.h"

namespace TesselUI {

class CEditWindow;
class MImageList;

struct ListItem {
    CString text;
    int image = -1;
    long data = 0;
    CRect rect;  // in the drawing band, written by each drawing
};

class ListBoxBase : public MPanel {
public:
    ~ListBoxBase() override;

    int AddString(const wchar_t* text, int image) { return InsertString(-1, text, image, 0); }
    int AddString(const wchar_t* text, long data, int image) { return InsertString(-1, text, image, data); }
    // -1 appends, 0..count-1 inserts before that row, anything else answers -1.
    // Shows the list's end afterwards. Answers count - 1.
    int InsertString(int index, const wchar_t* text, int image, long data);
    // Appends (no image) and shows the list's top. Answers count - 1.
    int AddItem(const wchar_t* text, long data);
    BOOL SetItemData(int index, long data);
    long GetItemData(int index);
    BOOL ModifyItemString(int index, const wchar_t* text);
    CString GetItemText(int index);
    int FindString(const wchar_t* text);
    int FindItemData(long data);
    int GetItemCount();
    int SetCurSel(int index);
    int GetCurSel() const { return selected_; }
    int SetCurData(long data);
    long GetCurData();
    void SetItemHeight(int h) { itemHeight_ = h > 0 ? h : itemHeight_; }
    int GetItemHeight() const { return itemHeight_; }
    int DeleteItem(int index);
    void DeleteAllItems();
    BOOL SwapItem(int a, int b);
    CRect GetItemRect(int) { return CRect(); }
    void SetImageList(MImageList* list) { imageList_ = list; }
    void EnableShowEdit(BOOL on) { editEnabled_ = on; }
    BOOL IsShowEditEnabled() const { return editEnabled_; }
    // Opens the in-place editor over the selected row.
    void ShowEdit();
    // Closes it; without `force` nothing happens while the edited row is still selected.
    void HideEdit(BOOL force);
    // Loads the two-cell row strip from the skin folder (owned) and redraws.
    BOOL SetImage(const wchar_t* fileName, int count) override;
    using MControlFont::SetImage;
    void SetEditImage(const wchar_t* name, int count);
    void SetTextOffset(int offset) { textOffset_ = offset; }
    // Where a row's text starts, relative to the list.
    int GetTextStart() const { return TextStart(); }
    void SetHoverColor(Gdiplus::Color c) { hoverColour_ = c; }
    void SetSelectColor(Gdiplus::Color c) { selectColour_ = c; }
    void SetEditBkColor(COLORREF c) { editBack_ = c; }

    int GetHoverRow() const { return hover_; }
    int GetEditRow() const { return edited_; }
    CEditWindow* GetEditWindow() const { return editor_; }
    // Where the editor goes for `row` (window client coordinates), as ShowEdit places it.
    CRect EditRectForRow(int row);
    // The scroll offset in pixels of the current scroll position (0 when it all fits).
    int GetScrollOffset();
    int GetScrollPosition();
    int GetScrollRangeValue();
    // Moves the scroll position as the scroll bar would and redraws.
    void SetScrollPosition(int pos);
    // The row under a window point (-1 outside the rows).
    int RowAtPoint(CPoint point);

    // --- MControl overrides ---------------------------------------------------------
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    void SetControlRect(CRect rect) override;
    void SetControlFocus(BOOL focus) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;
    void OnMousePointChange(CPoint&) override {}

protected:
    ListBoxBase(MObject* parent, UINT id, CRect rect, int visible, int itemHeight, COLORREF editBack);

    // The differences between the two lists.
    virtual int TextStart() const = 0;
    virtual void DrawRowImage(Gdiplus::Graphics& g, const ListItem& item, int index, CRect row) = 0;
    virtual CRect FillRect(CRect row, int width) const = 0;
    virtual Gdiplus::Color RowTextColour(bool highlighted) const = 0;
    virtual CRect EditorBand(CRect rowInWindow) const = 0;

    void DrawStripCell(Gdiplus::Graphics& g, int index, CRect row);
    void UpdateScrollBar();
    int DrawWidth();
    bool BarShown() const;
    void SetBarShown(bool shown);
    void ScrollToEnd();
    void ScrollTo(int pos);
    int VisibleFirst();

    std::recursive_mutex itemLock_;
    std::vector<ListItem> items_;
    int hover_ = -1;
    int selected_ = -1;
    int edited_ = -1;
    int itemHeight_;
    int textOffset_ = 50;
    Gdiplus::Color hoverColour_;
    Gdiplus::Color selectColour_;
    std::unique_ptr<Gdiplus::Image> rowImage_;
    int rowImageCount_ = 2;
    std::unique_ptr<Gdiplus::Image> editImage_;
    int editImageCount_ = 4;
    MImageList* imageList_ = nullptr;
    BOOL editEnabled_ = FALSE;
    COLORREF editBack_;
    CEditWindow* editor_ = nullptr;
    // Used only while no scroll bar class supplies the bar.
    int ownPos_ = 0;
    int ownRange_ = 0;
    bool ownBarShown_ = false;
    int bandOffset_ = 0;
};

class DListBox : public ListBoxBase {
public:
    DListBox(MObject* parent, UINT id, CRect rect, int visible = 1);
    const wchar_t* GetClassNameW() const override { return L"DListBox"; }

    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;

protected:
    int TextStart() const override { return textOffset_; }
    void DrawRowImage(Gdiplus::Graphics& g, const ListItem& item, int index, CRect row) override;
    CRect FillRect(CRect row, int width) const override { return CRect(1, row.top, width, row.bottom); }
    Gdiplus::Color RowTextColour(bool) const override { return textColour_; }
    CRect EditorBand(CRect row) const override { return CRect(row.left + textOffset_, row.top, row.right - 10, row.bottom); }
};

class MListBox : public ListBoxBase {
public:
    MListBox(MObject* parent, UINT id, CRect rect, int visible = 1);
    const wchar_t* GetClassNameW() const override { return L"MListBox"; }

    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;

protected:
    int TextStart() const override { return imageList_ ? textOffset_ : 0; }
    void DrawRowImage(Gdiplus::Graphics& g, const ListItem& item, int index, CRect row) override;
    CRect FillRect(CRect row, int width) const override { return CRect(0, row.top, width, row.bottom); }
    Gdiplus::Color RowTextColour(bool highlighted) const override {
        return highlighted ? Gdiplus::Color(0xFFFFFFFF) : textColour_;
    }
    CRect EditorBand(CRect row) const override { return CRect(row.left + 3, row.top, row.right - 1, row.bottom); }
};

}  // namespace TesselUI

// CRecordList: the steps of a macro as a scrolling list of rows: the key or button
// of the step, its action ("Key Down" / "Key Up") and the delay that follows it.
// The user selects rows and edits a delay in place (a digits-only editor of at
// most 5 characters over the delay column); the application adds rows while
// recording, swaps rows to move them and deletes them.
//
// Notifications: code 1 (selected row or -1, 0) on a left press, code 5 (row, 0)
// on a right click on a row, code 29 (0, row) when an edit changed a delay.
//
// Ownership: the list owns its rows (GetRecordItems hands out pointers that stay
// valid until the row is deleted) and its editor window; the image list set with
// SetImageList is not owned (and not drawn).
// Threads: row access holds the row lock, except SwapItem and UpdateDelayTime's
// write, which the application calls on the window thread. Out-of-range indexes
// are refused (0, false, or nothing done).
#pragma once

#include <mutex>
#include <vector>

#include "MPanel.h"

namespace TesselUI {

class CEditWindow;
class MImageList;

// One step of a macro.
struct RecordItem {
    CString text;    // name of the key or button
    int type = 0;    // 2 key down, 3 key up; other values show no action
    int value = 0;   // kept for the application
    int delay = 0;   // shown in the third column; edited in place
    CRect rect;      // the row in the list's drawing image, set while drawing
};

class CRecordList : public MPanel {
public:
    static constexpr int kTextLeft = 0, kTextWidth = 160;
    static constexpr int kActionLeft = 180, kActionWidth = 100;
    static constexpr int kDelayLeft = 300, kDelayWidth = 120;
    static constexpr int kWheelSteps = 10;
    static constexpr int kEditLimit = 5;

    CRecordList(MObject* parent, UINT id, CRect rect, int visible = 1);
    ~CRecordList() override;

    // Appends, scrolls to the end, redraws; answers the new index.
    int AddString(const CString& text, int type, int value, int delay);
    // The delay of the last row; false when the list is empty.
    bool UpdateDelayTime(int delay);
    int GetItemCount();
    std::vector<RecordItem*> GetRecordItems();
    BOOL SetCurSel(int index);
    int GetCurSel() const { return selected_; }
    int GetHoverItem() const { return hovered_; }
    int GetEditItem() const { return edited_; }
    BOOL DeleteItem(int index);
    void DeleteAllItems();
    void SwapItem(int a, int b);
    void SetItemHeight(int height) { rowHeight_ = height > 0 ? height : rowHeight_; }
    int GetItemHeight() const { return rowHeight_; }
    void SetImageList(MImageList* list) { imageList_ = list; }
    void EnableEdit(BOOL on) { editEnabled_ = on; }
    // Opens the in-place editor on the selected row.
    void ShowEdit();
    // Closes the editor, taking its value; without force, not while the edited row
    // is still the selected one.
    void HideEdit(BOOL force);
    CEditWindow* GetEditor() const { return editor_; }
    // The first row drawn and its offset inside the drawing image, as of the last drawing.
    int GetFirstVisible() const { return visible_.first; }
    int GetFirstRowOffset() const { return visible_.offset; }
    // The vertical pixel offset of the rows (0 when they fit).
    int GetContentOffset();
    // "Key Down", "Key Up" or nothing.
    static const wchar_t* ActionText(int type);

    // --- Overrides ------------------------------------------------------------------
    void InitControl(PaintManager* manager) override;
    void SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT, CPoint) override { return FALSE; }
    BOOL OnControlLButtonDblClk(UINT, CPoint) override { return FALSE; }
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;
    void SetControlRect(CRect rect) override;
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;
    void DrawControl(HDC& hdc, CRect update) override;

private:
    struct VisibleRange {
        int first = 0;
        int last = -1;
        int offset = 0;  // of the first visible row inside the drawing image
    };
    VisibleRange ComputeRange();
    void UpdateScrollBar();
    int RowWidth() const { return rect_.Width() - kScrollThickness; }
    int RowAt(CPoint point);
    // The window y of a row's top for the current scroll position.
    int RowTop(int row);
    bool Fits();

    std::recursive_mutex rowLock_;
    std::vector<RecordItem*> rows_;
    int selected_ = -1;
    int hovered_ = -1;
    int edited_ = -1;
    VisibleRange visible_;
    bool drawn_ = false;
    bool pointerInside_ = false;  // as of the last mouse move
    int rowHeight_ = 41;
    Gdiplus::Color selectColour_;
    Gdiplus::Color hoverColour_;
    BOOL editEnabled_ = TRUE;
    CEditWindow* editor_ = nullptr;  // owned; cleared by the editor when its window goes
    MImageList* imageList_ = nullptr;
};

}  // namespace TesselUI

// KeyFuncControl: the key function picker. A fixed panel with a row of media and
// internet functions shown as icons and a full 104-key keyboard of labelled
// buttons; the user picks what a keyboard key should send, and the application
// reads the picked item's data (GetCurItemData).
//
// Ownership: the control owns its items and their icons (loaded straight from the
// skin folder); the button skin (cells 0 normal, 1 hover, 2 checked or current)
// comes from the window's image cache through SetImage.
// Threads: item access holds the item lock; input and drawing run on the window's
// thread. A missing icon leaves the item drawing its name.
#pragma once

#include <mutex>
#include <vector>

#include "MPanel.h"

namespace TesselUI {

// One button of the picker.
struct KeyFuncItem {
    KeyFuncItem() = default;
    ~KeyFuncItem();
    KeyFuncItem(const KeyFuncItem&) = delete;
    KeyFuncItem& operator=(const KeyFuncItem&) = delete;

    CString name;   // label of a key button; tooltip of an icon button
    int data = 0;   // the function code the item stands for
    int key = 0;
    int key2 = 0;
    Gdiplus::Image* icon = nullptr;  // owned; drawn instead of the name
    CRect rect;     // relative to the control's top-left corner
};

class KeyFuncControl : public MPanel {
public:
    KeyFuncControl(MObject* parent, UINT id, CRect rect, int visible = 1);
    ~KeyFuncControl() override;

    // (Re)builds the fixed table of 122 items.
    void InitItemInfo();
    void ClearItems();
    // The name of the first item with that data (the tooltip of icon items).
    void SetItemDesc(int data, const CString& text);
    // Clears the current and the checked item; a non-zero data checks the first item
    // whose data, key and key2 all match. Redraws.
    void SetItemCheckByItemData(int data, int key, int key2);
    // False without a current item; `unused` is not written.
    bool GetCurItemData(int& unused, int& data, int& key, int& key2, CString& name);

    int GetItemCount();
    // A copy of the item pointers; the items stay owned by the control.
    std::vector<KeyFuncItem*> GetItems();
    int GetHoverIndex() const { return hovered_; }
    int GetCurrentIndex() const { return current_; }
    int GetCheckedIndex() const { return checked_; }

    // --- Overrides ------------------------------------------------------------------
    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override { return TRUE; }
    void DrawControl(HDC& hdc, CRect update) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;

private:
    void Add(const wchar_t* name, int data, CRect rect, const wchar_t* icon);
    CRect ClientRect(const KeyFuncItem& item) const;
    int HitTest(CPoint point);

    std::recursive_mutex itemLock_;
    std::vector<KeyFuncItem*> items_;
    int hovered_ = -1;
    int current_ = -1;
    // The item under the last left press, and the current item from before it.
    int pressed_ = -1;
    int beforePress_ = -1;
    bool pressArmed_ = false;
    int checked_ = -1;
};

}  // namespace TesselUI

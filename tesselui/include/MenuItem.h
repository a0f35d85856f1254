// MenuItem: one row of a MenuWnd (class name "MenuItem"): an optional icon
// centred before the text offset, the title from the text offset, a hover fill
// on hover and press, or a separator line. A click on the row (release inside
// after a press on it) sends code 2 (0, 0); nothing else is reported.
// Rows are made by MenuWnd::AddMenu / AddSeparator or by the control factory.
// Thread: the window's thread.
#pragma once

#include <memory>

#include "MControlFont.h"

namespace TesselUI {

class MenuWnd;

class MenuItem : public MControlFont {
public:
    MenuItem(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    ~MenuItem() override;

    const wchar_t* GetClassNameW() const override { return L"MenuItem"; }
    int GetState() const { return state_; }
    BOOL GetCheck() const { return check_; }
    // Rows are not checkable: answers 0 and changes nothing.
    BOOL SetCheck(BOOL check);
    BOOL IsCheckable() const { return checkable_; }
    // Check and state (2 or 0), redrawn.
    void SetControlCheck(BOOL check);
    BOOL ResetGroupCheck() { return TRUE; }
    const CString& GetGroupName() const { return group_; }
    void SetGroupName(const wchar_t* name) { group_ = name; }
    CString GetGroupValue() const { return CString(); }
    const CString& GetValue() const { return value_; }
    void SetSeparator(BOOL on) { separator_ = on; }
    BOOL IsSeparator() const { return separator_; }
    BOOL IsPopup() const { return popup_; }
    BOOL IsHover() const { return state_ == 1; }
    MenuWnd* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(MenuWnd* menu) { popupMenu_ = menu; }
    MenuWnd* GetParentMenu() const { return nullptr; }
    void ShowPopupMenu() {}
    void SetFrameWidth(int width) { frameWidth_ = width; }
    void SetHoverColor(Gdiplus::Color colour) { hoverColour_ = colour; }
    Gdiplus::Color GetHoverColor() const { return hoverColour_; }
    void SetTextOffset(int offset) { textOffset_ = offset; }
    int GetTextOffset() const { return textOffset_; }
    // The row's icon: a strip of `count` cells, first cell drawn (owned).
    BOOL SetIcon(Gdiplus::Image* image, int count);
    // The separator's picture (owned), drawn centred across the row.
    void SetSeparatorImage(Gdiplus::Image* image);

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    void SetControlEnabled(BOOL enabled) override;

private:
    bool SetState(int state);

    int state_ = 0;
    BOOL check_ = FALSE;
    BOOL checkable_ = FALSE;
    BOOL pressed_ = FALSE;
    BOOL separator_ = FALSE;
    CString group_ = L"Menu Group";
    CString value_;
    BOOL popup_ = FALSE;
    MenuWnd* popupMenu_ = nullptr;
    Gdiplus::Color hoverColour_{0xFFC95100};
    int textOffset_ = 30;
    int frameWidth_ = 0;
    std::unique_ptr<Gdiplus::Image> icon_;
    int iconCount_ = 1;
    std::unique_ptr<Gdiplus::Image> separatorImage_;
};

}  // namespace TesselUI

// MSpinButton: a number box with an up and a down arrow (inner image buttons 30
// and 31 at its right edge). The arrows and the keys (Up / Down / numeric-pad plus
// and minus, Backspace, digits while focused) change the value, which wraps at the
// ends of its range (above the maximum to the minimum, below the minimum to the
// maximum); every change by the user notifies code 28 (0, 0). Typed digits build a
// number of at most `limit` digits; one more digit starts a new number.
//
// CSpinButton: the same box with the range 0..100 whose value text is shown in an
// inner rich edit field where the toolkit has one.
//
// Thread: the window's thread. SetCurValue never notifies.
#pragma once

#include "MPanel.h"

namespace TesselUI {

class MSpinButton : public MPanel {
public:
    MSpinButton(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"MSpinButton"; }

    static constexpr UINT kUpId = 30;
    static constexpr UINT kDownId = 31;

    // Redraws (rebuilding) on a change; no notification.
    virtual void SetCurValue(int value);
    int GetCurValue() const { return value_; }
    // A reversed range is put in order.
    void SetRange(int min, int max);
    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    void SetLimitLength(int digits) { limit_ = digits > 0 ? digits : 1; }
    int GetState() const { return state_; }

    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    void SetControlFocus(BOOL focus) override;
    void SetControlEnabled(BOOL enabled) override;
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;

protected:
    // The user changed the value: wrap, store, redraw, notify.
    void Step(int delta);
    void TakeUserValue(int value);
    void LayoutArrows();
    virtual void ShowValue() {}
    // The value the arrows step from (the field's number where a field holds it).
    virtual int ReadValue() const { return value_; }
    // Whether the box draws the number itself (not when a field shows it).
    virtual bool DrawsNumber() const { return true; }

    int value_ = 0;
    int min_ = 1;
    int max_ = 100;
    int limit_ = 3;
    int state_ = 0;
    MControlFont* up_ = nullptr;
    MControlFont* down_ = nullptr;
};

class MRichEdit;

class CSpinButton : public MSpinButton {
public:
    CSpinButton(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"CSpinButton"; }

    // The text becomes the decimal value.
    void SetCurValue(int value) override;
    void InitControl(PaintManager* manager) override;
    MRichEdit* GetEdit() const { return edit_; }

protected:
    void ShowValue() override;
    int ReadValue() const override;
    bool DrawsNumber() const override { return edit_ == nullptr; }

private:
    MRichEdit* edit_ = nullptr;
};

}  // namespace TesselUI

// The composite colour pickers.
//
// CColorPalette: eight preset swatches, an MPalette, a large current-colour
// swatch, red / green / blue spin boxes and a hexadecimal edit, all kept in step:
// a colour chosen in any of them is shown by all the others and published with
// code 27 (w = 0, l = COLORREF) under the container's id.
//
// CColorSelect: a column of seven preset swatches; pressing one checks it and
// publishes code 27 (w = its index, l = its colour).
//
// CColorCombo: a single swatch of an ARGB colour that behaves as a push button
// (code 1 on a press, code 2 on a release inside).
//
// The containers own their children (made in InitControl). Thread: the window's
// thread.
#pragma once

#include "MPanel.h"

namespace TesselUI {

class CColorButton;
class MPalette;
class MSpinButton;
class MEdit;

class CColorPalette : public MPanel {
public:
    CColorPalette(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"CColorPalette"; }

    static constexpr UINT kPaletteId = 620;
    static constexpr UINT kCurrentId = 622;
    static constexpr UINT kFirstSwatchId = 631;
    static constexpr int kSwatches = 8;
    static constexpr UINT kFirstLabelId = 650;
    static constexpr UINT kRedId = 654, kGreenId = 655, kBlueId = 656;
    static constexpr UINT kEditId = 657;

    // The inner palette's colour (0 without one).
    COLORREF GetSelectColor() const;
    void SetSelectColor(COLORREF colour);
    BOOL SetThumbImage(const wchar_t* fileName);
    // Given to the three spin boxes and the edit; answers 1.
    BOOL SetImage(const wchar_t* fileName, int count) override;
    // Given to the four labels, the spin boxes and the edit.
    void SetTextColor(Gdiplus::Color colour) override;
    void UpdateControlEx(BOOL rebuild);

    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(BOOL enabled) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override { return enabled_; }
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override { return enabled_; }
    BOOL OnControlMouseMove(UINT flags, CPoint point) override { return enabled_; }
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override { return TRUE; }

private:
    void Place();
    void ShowChannels(COLORREF colour);
    void ShowHex(COLORREF colour);
    void Publish(COLORREF colour);

    MPalette* palette_ = nullptr;
    CColorButton* current_ = nullptr;
    CColorButton* swatches_[kSwatches] = {};
    MControlFont* labels_[4] = {};
    MSpinButton* spins_[3] = {};
    MEdit* edit_ = nullptr;
};

class CColorSelect : public MPanel {
public:
    CColorSelect(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"CColorSelect"; }

    static constexpr UINT kFirstSwatchId = 631;
    static constexpr int kSwatches = 7;

    // Checks swatch i (0..6); -1 unchecks all; other values are ignored.
    void SetColorIndex(int index);
    COLORREF GetSelectColor() const { return 0; }
    void SetSelectColor(COLORREF) {}

    void InitControl(PaintManager* manager) override;
    void SetControlEnabled(BOOL enabled) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override { return enabled_; }
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override { return enabled_; }
    BOOL OnControlMouseMove(UINT flags, CPoint point) override { return enabled_; }
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override { return TRUE; }

private:
    CColorButton* swatches_[kSwatches] = {};
};

class CColorCombo : public MControlFont {
public:
    CColorCombo(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"CColorCombo"; }

    void SetAreaColor(Gdiplus::Color colour);
    Gdiplus::Color GetAreaColor() const { return area_; }
    BOOL SetImage(const wchar_t* fileName, int count) override;
    void SetIsOpen(bool open) { open_ = open; }
    int GetState() const { return state_; }

    void SetControlRect(CRect rect) override { rect_ = rect; }
    void SetControlEnabled(BOOL enabled) override;
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

private:
    Gdiplus::Color area_{0xFEFFFF00};
    int state_ = 0;
    bool open_ = false;
    bool pressed_ = false;
};

}  // namespace TesselUI

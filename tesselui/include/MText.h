// MText: a text label (every caption of the program), with an optional marked
// part in its own colour, a coloured back, a shadow, wrapping and vertical
// centring. CArea: a translucent coloured panel, flat or fading from one
// transparency to another. CTextArea: a CArea with its title centred over it.
//
// None of them takes the mouse: the factory makes MText not enabled. They own
// nothing but their settings. Thread: the window's thread.
#pragma once

#include "MControlFont.h"

namespace TesselUI {

class MText : public MControlFont {
public:
    MText(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1);
    const wchar_t* GetClassNameW() const override { return L"MText"; }

    void SetMarkText(const wchar_t* text);
    void SetMarkText(const wchar_t* text, Gdiplus::Color colour, int start);
    void SetMarkText(const wchar_t* title, const wchar_t* text, Gdiplus::Color colour, int start);
    void SetTitleMarkText(const wchar_t* title, const wchar_t* text, int unused);
    // The colour is taken only when the flag changes; always redraws.
    void EnableTextBack(BOOL on, Gdiplus::Color colour);
    void EnableShadow(BOOL on) { shadow_ = on; }
    void EnableMultiLine(BOOL on) { multiLine_ = on; }
    void EnableVCenter(BOOL on) { vCenter_ = on; }
    int GetVirtualHeight() const { return 0; }
    BOOL IsMultiLine() const { return multiLine_; }
    // Where the title starts, relative to the control (after the image, if any).
    int TextStart() const;

    const CString& GetMarkText() const { return markText_; }
    Gdiplus::Color GetMarkColor() const { return markColour_; }
    Gdiplus::Color GetTextBackColor() const { return backColour_; }
    BOOL IsTextBack() const { return textBack_; }

    // Where the three parts of a marked title go (x of the first part, the mark and
    // the last part, relative to the control); false when the title draws plainly.
    struct MarkLayout {
        int firstX = 0, markX = 0, lastX = 0;
        CString first, mark, last;
    };
    bool LayoutMark(MarkLayout* out);

    void DrawControl(HDC& hdc, CRect update) override;

private:
    Gdiplus::StringFormat Format() const;

    CString markText_;
    Gdiplus::Color markColour_{0xFFED801B};
    int markStart_ = 0;
    BOOL textBack_ = FALSE;
    Gdiplus::Color backColour_{0xFF008000};
    BOOL shadow_ = FALSE;
    Gdiplus::Color shadowColour_{0xFF505050};
    BOOL multiLine_ = FALSE;
    BOOL vCenter_ = FALSE;
};

class CArea : public MControl {
public:
    CArea(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"CArea"; }

    void SetTransparent(int start, int end, COLORREF colour);
    void SetFrame(BOOL on, Gdiplus::Color colour, int unused);
    void SetDirection(int direction) { direction_ = direction; }
    void DrawControl(HDC& hdc, CRect update) override;

    // Paints the area into a cell whose background is already there.
    static void PaintArea(HDC cellDC, const CRect& cell, int direction, int start, int end, COLORREF colour,
                          BOOL frame, Gdiplus::Color frameColour);

protected:
    int direction_ = 1;
    int start_ = 80;
    int end_ = 80;
    COLORREF colour_ = 0xFFFFFF;
    BOOL frame_ = FALSE;
    Gdiplus::Color frameColour_{0xFF050505};
};

class CTextArea : public MControlFont {
public:
    CTextArea(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"CTextArea"; }

    void SetTransparent(int start, int end, COLORREF colour);
    void SetFrame(BOOL on, Gdiplus::Color colour, int unused);
    void DrawControl(HDC& hdc, CRect update) override;

private:
    int direction_ = 1;
    int start_ = 80;
    int end_ = 80;
    COLORREF colour_ = 0xFFFFFF;
    BOOL frame_ = FALSE;
    Gdiplus::Color frameColour_{0xFF050505};
};

}  // namespace TesselUI

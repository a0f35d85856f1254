// MButton: the push button every skinned button builds on. It keeps a visual
// state (0 normal, 1 hover, 2 pressed, 3 disabled) that selects one of four
// pre-rendered cells, reports a press with code 1 and a click (release inside
// after a press) with code 2, and draws its skin strip as a nine-grid with the
// title over it.
//
// Ownership: the optional icon strip (SetIconImage) is loaded from the skin
// folder and owned by the button; the skin strip (SetImage) belongs to the
// window's image cache. Thread: the window's thread. Failures are answers (0).
#pragma once

#include <functional>
#include <memory>

#include "MControlFont.h"
#include "PaintManager.h"

namespace TesselUI {

class MButton : public MControlFont {
public:
    MButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    ~MButton() override;

    int GetState() const { return state_; }
    // Loads an icon strip of `count` cells from the skin folder (owned); 0 on failure.
    virtual BOOL SetIconImage(const wchar_t* name, int count);
    // Where the title goes, relative to the button's top-left; empty = the whole button.
    void SetTextRect(CRect rect);
    CRect GetTextRect() const { return textRect_; }
    virtual void SetFrameSize(int size);
    int GetFrameSize() const { return frameSize_; }
    Gdiplus::Image* GetIconImage() const { return icon_.get(); }

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    void SetControlEnabled(BOOL enabled) override;

    // Calls `fn` for every other control in the list this control lives in: its
    // parent control's control list, or, for a control placed directly on a
    // window, the window's top-level list. The list's lock is held meanwhile, so
    // `fn` must not add or remove controls (redraw requests are fine).
    static void ForEachSibling(MControl* self, const std::function<void(MControl*)>& fn);

protected:
    // Setters the worker may call (checks, colours, the count-down) run on the
    // window's thread: from another thread this carries `work` over, waits for it
    // and answers true (the caller returns); on the window's thread it answers false.
    template <class Work>
    bool CarriedOver(Work&& work) {
        if (!manager_ || manager_->IsWindowThread()) return false;
        RunOnWindowThread(std::function<void()>(std::forward<Work>(work)));
        return true;
    }
    // Moves to `state`; a change redraws without rebuilding. Answers whether it changed.
    bool SetState(int state);
    // The hand over the button, the arrow elsewhere (buttons that show a hand).
    void ShowHandCursor(bool inside);
    // The base rule shared by the push-button family.
    BOOL BaseMouseMove(CPoint point);
    BOOL BaseButtonDown(CPoint point);
    BOOL BaseButtonUp(CPoint point);
    // Where the title is laid out in a cell at `cell`.
    CRect TitleRect(const CRect& cell) const;
    // The text drawn as the title (the count-down adds its seconds).
    virtual CString DrawnTitle() const { return title_; }
    // Draws the title into `cell` as the push button does (centred, grey in the
    // disabled cell, one pixel right and down in the pressed cell).
    void DrawPushTitle(Gdiplus::Graphics& g, const CRect& cell, int index);

    int state_ = 0;
    BOOL pressed_ = FALSE;  // a left press began inside and has not ended
    bool handCursor_ = true;
    std::unique_ptr<Gdiplus::Image> icon_;
    int iconCellWidth_ = 0;
    int iconHeight_ = 0;
    int iconCount_ = 0;
    CRect textRect_;
    int frameSize_ = 10;
};

}  // namespace TesselUI

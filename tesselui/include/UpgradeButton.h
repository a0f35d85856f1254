// UpgradeButton and DownloadButton: the buttons of the online update.
//
// UpgradeButton is a skinned push button (4 cells: normal, hover, pressed,
// disabled) that carries a red badge with "1" in its top-right corner while an
// update is available (SetUpgradeStatus non-zero). DownloadButton is the same
// push button without the badge until a download runs; with a progress above 0 it
// turns into a progress bar (skin cell 0 as the track, cell 1 filled to the
// progress) showing "45%", whatever the mouse does.
//
// Both report a left press inside with code 1 and a release inside after a press
// with code 2 (w = l = 0). The skin strip comes from the window's image cache;
// DownloadButton's icon strip is loaded and owned by the button (kept, not drawn).
// Thread: the window's thread.
#pragma once

#include <memory>

#include "MControlFont.h"

namespace TesselUI {

// The push-button rules both share: states 0 normal, 1 hover, 2 pressed, 3 disabled.
class StatusButtonBase : public MControlFont {
public:
    StatusButtonBase(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled);

    int GetState() const { return state_; }

    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    void SetControlEnabled(BOOL enabled) override;

protected:
    // A state change redraws without rebuilding: the cells are already drawn.
    void SetState(int state);
    // Cell i of the push button: background, skin cell i (at its own size when it
    // has exactly the button's size and `exactFits`, else a nine-grid), the title.
    void DrawPushCell(Gdiplus::Graphics& g, const CRect& cell, int index, int corner, bool exactFits);

    int state_ = 0;
    int corner_ = 8;
};

class UpgradeButton : public StatusButtonBase {
public:
    UpgradeButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    // Redraws (rebuilding) on a change.
    void SetUpgradeStatus(int status);
    int GetUpgradeStatus() const { return status_; }

    void DrawControl(HDC& hdc, CRect update) override;

private:
    int status_ = 0;
};

class DownloadButton : public StatusButtonBase {
public:
    DownloadButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    ~DownloadButton() override;

    // Percent; redraws (rebuilding) on a change.
    void SetDownloadProcess(int percent);
    int GetDownloadProcess() const { return progress_; }
    void SetFrameSize(int size) { corner_ = size; }
    int GetFrameSize() const { return corner_; }
    // Kept for the caller; the drawing does not use them. Answers whether it loaded.
    BOOL SetIconImage(const wchar_t* name, int count);
    void SetTextRect(CRect rect) { textRect_ = rect; }
    CRect GetTextRect() const { return textRect_; }
    // The part of the button the progress fills, in button pixels.
    int FilledWidth() const;

    void DrawControl(HDC& hdc, CRect update) override;

private:
    int progress_ = 0;
    std::unique_ptr<Gdiplus::Image> icon_;
    int iconCellWidth_ = 0;
    int iconHeight_ = 0;
    int iconCount_ = 4;
    CRect textRect_;
};

}  // namespace TesselUI

// MProgress: a progress bar (value 0..maximum), drawn from a background and a
// foreground image in three slices, or from the control's own two-cell image, or
// as a thin line with a yellow bar when it has no image. While it runs, the shared
// animation timer advances it by one every third tick, wrapping at the maximum.
//
// MLevelCtrl: a row of segments for a level in a small range (0..15 by default);
// a release on a segment chooses it and notifies code 2 with the level.
//
// Both clamp what they are given into their range. Thread: the window's thread
// (the progress bar's ticks are carried to it by the paint manager).
#pragma once

#include <memory>

#include "MControlFont.h"

namespace TesselUI {

class ImgResInfo;

class MProgress : public MControlFont {
public:
    MProgress(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    ~MProgress() override;

    const wchar_t* GetClassNameW() const override { return L"MProgress"; }

    // Only while enabled; clamped to 0..maximum. Redraws on a change.
    void SetProgress(int value);
    // Stores the run flag and, when 0..maximum, the value; redraws on a change.
    void SetRun(BOOL run, int value);
    BOOL IsRun() const { return run_; }
    BOOL SetBackGroundImage(const CString& name);
    BOOL SetBackGroundImage(UINT resourceId);
    BOOL SetForeGroundImage(const CString& name);
    BOOL SetForeGroundImage(UINT resourceId);
    int GetProgress() const { return value_; }
    void SetMaxProgress(int max) { max_ = max; }
    int GetMaxProgress() const { return max_; }
    void EnableShowText(BOOL on) { showText_ = on; }
    // The text the bar shows: title, value and "%" when the maximum is 100.
    CString GetShownText() const;

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlTimer() override;

private:
    int FillWidth() const;
    BOOL TakeImage(ImgResInfo* info, Gdiplus::Image*& slot);

    int value_ = 0;
    int max_ = 100;
    BOOL run_ = FALSE;
    int ticks_ = 0;
    BOOL showText_ = FALSE;
    Gdiplus::Image* back_ = nullptr;
    Gdiplus::Image* fore_ = nullptr;
};

class MLevelCtrl : public MControlFont {
public:
    MLevelCtrl(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"MLevelCtrl"; }

    // Clamped to the range; a change redraws.
    void SetLevelValue(int level);
    int GetLevelValue() const { return level_; }
    // A reversed range is put in order; the level is clamped into it.
    void SetRangeValue(int min, int max);
    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    void SetShowText(BOOL on) { showText_ = on; }
    // Segment i (0-based) in window coordinates.
    CRect GetSegmentRect(int index) const;
    CString GetShownText() const;

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override { return enabled_; }

private:
    int Segments() const { return max_ - min_ + 1; }

    int level_ = 0;
    int min_ = 0;
    int max_ = 15;
    BOOL showText_ = TRUE;
};

}  // namespace TesselUI

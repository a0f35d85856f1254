// CTimerButton: a push button with a ten-second count-down. SetRun(1) starts it:
// every tick of the window's shared animation timer redraws the title as
// "<title>(<n>s)", and once more than 10,000 ms have passed the button sends
// code 2 once and stops. A click also sends code 2 and stops it.
//
// Time comes from one clock (steady milliseconds) that tests replace with a
// virtual one through SetClock. Thread: the window's thread.
#pragma once

#include <cstdint>
#include <functional>

#include "MButton.h"

namespace TesselUI {

class CTimerButton : public MButton {
public:
    using ClockMs = std::function<std::int64_t()>;

    CTimerButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    ~CTimerButton() override;

    // Only while enabled. Starting records the start time; answers whether it runs.
    BOOL SetRun(BOOL run);
    BOOL IsRun() const { return running_; }
    // The count-down's title: "<title>(<n>s)" while running, else the title.
    CString GetShownTitle() const;
    // Null restores the steady clock.
    static void SetClock(ClockMs clock);

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlTimer() override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    void SetControlFocus(BOOL focus) override;

protected:
    CString DrawnTitle() const override { return GetShownTitle(); }

private:
    std::int64_t startMs_ = 0;
    int shownSeconds_ = -1;
    bool registered_ = false;
};

}  // namespace TesselUI

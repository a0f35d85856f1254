// MAirBladder: the balloon tip every toolkit window owns for button hints, a
// top-level window named "AirBladder Window" owned by that window. It paints
// itself with per-pixel alpha: the tip background as a nine-grid and the text.
// It never takes activation. Unless its type is kAirBladderSticky it hides itself
// 5 seconds after it was shown.
//
// Controls reach it through their window's paint manager: Show / Hide below
// (the paint manager keeps the "owner" rule: hiding is ignored unless the asking
// control showed the current tip). The paint manager creates it on first use and deletes
// it with itself. Thread: the window's thread.
#pragma once

#include <memory>

#include "MWindow.h"
#include "PaintManager.h"

namespace TesselUI {

// Placement of the balloon relative to its point (AIRBLADDER_MODE).
enum : int {
    kAirBladderRight = 1,   // to the right of the point, vertically centred
    kAirBladderLeft = 2,    // to its left
    kAirBladderBelow = 3,   // below it
    kAirBladderAbove = 4,   // centred above it
    kAirBladderMode5 = 5,   // right of and around the point, two lines shorter
};
// The balloon of type 4 stays until it is hidden; the others hide after 5 s.
inline constexpr int kAirBladderSticky = 4;

class MAirBladder : public MWindow, public AirBladderHost {
public:
    explicit MAirBladder(PaintManager* manager);
    ~MAirBladder() override;

    // The balloon of `manager`'s window, created on first use; null when that
    // window cannot have one.
    static MAirBladder* Of(PaintManager* manager);
    // Shows `text` at `point` (screen) for control `owner` (0 = no owner).
    static BOOL Show(PaintManager* manager, const wchar_t* text, POINT point, int type, int mode, int owner);
    // Hides it when `owner` is 0 or shows the current tip.
    static void Hide(PaintManager* manager, int owner);

    // From the skin folder, or from a resource of the application (id and type).
    BOOL LoadBKImage(const CString& name);
    BOOL LoadBKImage(UINT id, const CString& type);
    BOOL LoadArrowLImage(const CString& name);
    BOOL LoadArrowLImage(UINT id, const CString& type);
    BOOL LoadArrowRImage(const CString& name);
    BOOL LoadArrowRImage(UINT id, const CString& type);
    BOOL LoadArrowTImage(const CString& name);
    BOOL LoadArrowTImage(UINT id, const CString& type);
    void SetBackMode(enumBackMode mode, int param) { backMode_ = mode; backParam_ = param; }
    // Nothing when all four equal the current ones; else moves, paints and shows.
    BOOL SetAirBladderMsg(const wchar_t* text, POINT point, int type, int mode);
    void CloseWindow();
    void SetupRegion(int corner) {}
    // Fits the window to the text and paints it.
    void AutoFit();
    BOOL LoadTempFont() { return TRUE; }

    const CString& GetText() const { return text_; }
    CRect GetPlacement() const { return placement_; }
    int GetLineCount() const { return lines_; }
    // How many times it was painted (tests: an unchanged message paints nothing).
    int GetPaintCount() const { return paints_; }

    // AirBladderHost.
    BOOL SetAirBladderMsg(const wchar_t* text, POINT point, AIRBLADDER_TYPE type) override;
    void ShowAirBladder(BOOL show) override;

    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override;

    static constexpr UINT kHideTimer = 10;

private:
    bool EnsureWindow();
    void Paint();
    Gdiplus::ARGB TextColour() const;

    PaintManager* manager_;
    CString text_;
    POINT point_{};
    int type_ = 0;
    int mode_ = 0;
    int lines_ = 1;
    int paints_ = 0;
    CRect placement_;
    enumBackMode backMode_ = BACK_MODE_FRAME;
    int backParam_ = 18;
    std::unique_ptr<Gdiplus::Image> back_, arrowL_, arrowR_, arrowT_;
};

}  // namespace TesselUI

// LoadingWnd: the waiting window named "Loading Window": the loading logo over an
// animated GIF, with a close button at the top right whose click posts message
// 1524 (w = 0, l = 0) to the owner window, which decides what to do. It paints
// itself with per-pixel alpha and advances the animation every second tick of
// its 18 ms window timer while it exists.
//
// Ownership: the creator owns the object; its images are loaded from the skin
// folder and owned here. Thread: the owner window's thread.
#pragma once

#include <memory>

#include "MWindow.h"
#include "TesselEnums.h"

namespace TesselUI {

class LoadingWnd : public MWindow {
public:
    LoadingWnd();
    ~LoadingWnd() override;

    static constexpr UINT kCloseMessage = 1524;
    static constexpr UINT kFrameTimer = 100;

    // Loads the animation and logo and makes the window at `rect` (screen).
    BOOL CreateDlg(HWND owner, CRect rect);
    BOOL LoadBKImage(const CString& name);
    // From a resource of the application.
    BOOL LoadBKImage(UINT id, const CString& type);
    void SetBackMode(enumBackMode mode, int param) { backMode_ = mode; backParam_ = param; }
    // A single frame image for slot 0 to 17 (kept, not drawn).
    BOOL LoadAnimateImage(const CString& name, int index);
    // The animation; the frame count becomes the GIF's.
    BOOL LoadGifImage(const CString& name);
    void CloseWindow();
    void SetupRegion(int corner);
    void DrawWindow();

    int GetFrame() const { return frame_; }
    int GetFrameCount() const { return frameCount_; }
    int GetCloseState() const { return closeState_; }
    CRect GetCloseRect() const { return closeRect_; }

    BOOL OnInitDialog() override;
    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override;

private:
    void SetCloseState(int state);

    HWND owner_ = nullptr;
    std::unique_ptr<Gdiplus::Image> gif_, logo_, back_, close_;
    std::unique_ptr<Gdiplus::Image> frames_[18];
    int closeCellW_ = 0;
    int closeCellH_ = 0;
    CRect closeRect_;
    int closeState_ = 0;
    bool closePressed_ = false;
    int frame_ = 0;
    int ticks_ = 0;
    int ticksPerFrame_ = 2;
    int frameCount_ = 18;
    enumBackMode backMode_ = BACK_MODE_FRAME;
    int backParam_ = 10;
};

}  // namespace TesselUI

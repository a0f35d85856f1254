// The wait dialog: a small modal animation over the main window while the worker
// thread carries out a device task. The UI thread shows it (ShowOver); the worker
// ends it (DoOK) when the task is done.
#pragma once

#include <atomic>

#include "MDialog.h"

namespace keyloft {

class WaitDlg : public TesselUI::MDialog {
public:
    static constexpr ::platform::UINT kAnimationId = 30;
    static constexpr int kSize = 102;

    // Shows the dialog centred over `owner`'s window rectangle and runs it modally.
    // Answers the modal result: 1 when ended with DoOK, -1 when the window could not
    // be made. When DoOK came before the window existed the dialog still opens and
    // ends at once, so a task that finishes early cannot leave it up for good.
    int ShowOver(::platform::HWND owner);

    // Ends the dialog with result 1. Any thread: it only posts to the window, and a
    // call made before the window exists is remembered for ShowOver.
    void DoOK();
    bool IsEnded() const { return ended_.load(); }

    void InitUI(TesselUI::CRect client) override;
    ::platform::BOOL OnInitDialog() override;

private:
    std::atomic<bool> ended_{false};
};

}  // namespace keyloft

// A suite on its own Xvfb around one toolkit dialog (the test dialog, which keeps
// the notifications its controls send), with the skin read from the laid-out
// program: pointer moves and pixels are given in the dialog's client points.
// Header only: the X plumbing library stays free of the toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Manager.h"
#include "support/PrivateX.h"
#include "tesselui/Fixtures.h"

namespace keyloft::testing {

class DialogOnX : public PrivateXTest {
protected:
    // From the suite's SetUp: skips without a server or its screen, otherwise
    // creates the dialog at `at` on the screen, painting without pauses. The suite
    // shows it once it holds what must be there first; it returns at once when
    // IsSkipped() or HasFatalFailure().
    void CreateDialog(const TesselUI::CRect& at) {
        PrivateXTest::SetUp();
        if (IsSkipped()) return;
        const std::string dir = KEYLOFT_RUNTIME_DIR "/";
        TesselUI::Manager::SetProgramDir(TesselUI::CString(std::wstring(dir.begin(), dir.end())));
        ASSERT_NE(dialog_.Create(nullptr, L"TesselClient", ::platform::WS_POPUP, 0, at), nullptr);
        dialog_.GetPaintManager().SetPaintPause(0);
    }

    // xdotool actions that move the pointer to a client point, then pause briefly.
    std::string At(int x, int y) { return PointerTo(dialog_.GetSafeHwnd(), x, y); }
    std::string At(TesselUI::CPoint c) { return At(c.x, c.y); }
    // What the server shows (0xRRGGBB) at a client point, or kNoPixel.
    std::uint32_t ScreenPixel(int x, int y) { return Screen().ClientPixel(dialog_.GetSafeHwnd(), x, y); }
    std::uint32_t ScreenPixel(TesselUI::CPoint c) { return ScreenPixel(c.x, c.y); }
    // What the server shows in a client rectangle, row by row.
    std::vector<std::uint32_t> ScreenArea(const TesselUI::CRect& r) {
        return Screen().ClientArea(dialog_.GetSafeHwnd(), r.left, r.top, r.Width(), r.Height());
    }

    tesseltest::TestDialog dialog_;
};

}  // namespace keyloft::testing

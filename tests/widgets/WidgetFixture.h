// Shared set-up of the device widget tests: the laid-out program folder (skins,
// keyboard pictures, layouts), a window to host the widgets, painting on demand,
// pixel reads from the composed frame and injected mouse input.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Manager.h"
#include "PaintManager.h"
#include "platform/draw/Image.h"
#include "tesselui/Fixtures.h"

namespace widgets_test {

using namespace TesselUI;
using tesseltest::Mouse;
using tesseltest::ColourBox;
using tesseltest::Note;
using tesseltest::TestDialog;
using platform::RGB;

// The colour channels of a frame pixel, alpha left out.
inline std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFF; }

// True when every channel of the two RGB values differs by at most `tolerance`.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = Manager::GetProgramDir();
        const std::string runtime = KEYLOFT_RUNTIME_DIR;
        Manager::SetProgramDir(CString(std::wstring(runtime.begin(), runtime.end())));
    }
    void TearDown() override { Manager::SetProgramDir(previous_); }

    // Opens the test window (no pause after paint passes).
    void Open(int w, int h) { ASSERT_NE(dialog.Open(CRect(0, 0, w, h)), nullptr); }

    // Adds a control made elsewhere to the window's control list.
    template <typename T>
    T* Add(T* control) {
        dialog.GetPaintManager().AddControl(control, 1);
        return control;
    }

    // Paints the whole window now; the composed frame.
    const platform::draw::Image& Paint() {
        dialog.GetPaintManager().Invalidate();
        platform::UpdateWindow(dialog.GetSafeHwnd());
        const platform::draw::Image* frame = dialog.GetPaintManager().GetLastFrame();
        EXPECT_NE(frame, nullptr);
        static const platform::draw::Image empty;
        return frame ? *frame : empty;
    }
    std::uint32_t Pixel(int x, int y) { return Paint().GetPixel(x, y); }

    void Move(int x, int y, WPARAM flags = 0) { Mouse(dialog, platform::WM_MOUSEMOVE, x, y, flags); }
    void LeftDown(int x, int y) { Mouse(dialog, platform::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON); }
    void LeftUp(int x, int y) { Mouse(dialog, platform::WM_LBUTTONUP, x, y); }
    void RightDown(int x, int y) { Mouse(dialog, platform::WM_RBUTTONDOWN, x, y, platform::MK_RBUTTON); }
    void RightUp(int x, int y) { Mouse(dialog, platform::WM_RBUTTONUP, x, y); }
    // Move there, press and release the left button.
    void Click(int x, int y) {
        Move(x, y);
        LeftDown(x, y);
        LeftUp(x, y);
    }

    // The notifications with this code, in order.
    std::vector<Note> NotesWithCode(UINT code) const {
        std::vector<Note> out;
        for (const Note& n : dialog.notes)
            if (n.code == code) out.push_back(n);
        return out;
    }

    TestDialog dialog;

private:
    CString previous_;
};

}  // namespace widgets_test

// A dialog with the real skin for the value controls' tests: the program folder
// points at the laid-out data, the window is shown off-screen, and helpers paint,
// read the composed frame and deliver mouse input as the window layer would.
#pragma once

#include <gtest/gtest.h>

#include "Manager.h"
#include "tesselui/Fixtures.h"

namespace valuestest {

using namespace TesselUI;
using tesseltest::Note;
using tesseltest::TestDialog;

class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = KEYLOFT_RUNTIME_DIR "/";
        Manager::SetProgramDir(CString(std::wstring(dir.begin(), dir.end())));
        ASSERT_NE(dialog.Open(CRect(0, 0, 400, 300)), nullptr);
    }
    PaintManager& pm() { return dialog.GetPaintManager(); }
    template <typename T>
    T* Add(T* control) {
        pm().AddControl(control, 1);
        return control;
    }
    void Paint() {
        pm().Invalidate();
        platform::UpdateWindow(dialog.GetSafeHwnd());
    }
    // ARGB of the composed frame (the frame is opaque).
    std::uint32_t Pixel(int x, int y) {
        const auto* frame = pm().GetLastFrame();
        if (!frame || x < 0 || y < 0 || x >= frame->Width() || y >= frame->Height()) return 0xDEADBEEF;
        return frame->GetPixel(x, y);
    }
    void Down(int x, int y) { tesseltest::Mouse(dialog, platform::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON); }
    void Move(int x, int y, bool pressed = true) {
        tesseltest::Mouse(dialog, platform::WM_MOUSEMOVE, x, y, pressed ? platform::MK_LBUTTON : 0);
    }
    void Up(int x, int y) { tesseltest::Mouse(dialog, platform::WM_LBUTTONUP, x, y); }
    void Click(int x, int y) {
        Move(x, y, false);
        Down(x, y);
        Up(x, y);
    }
    std::vector<Note> NotesFrom(UINT id) {
        std::vector<Note> out;
        for (const Note& n : dialog.notes)
            if (n.id == id) out.push_back(n);
        return out;
    }

    TestDialog dialog;
};

}  // namespace valuestest

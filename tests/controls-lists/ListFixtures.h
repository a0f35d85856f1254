// Shared set-up of the list, combo and edit tests: a shown dialog on the laid-out
// skin, a paint pass on demand and pixel reads of the composed frame.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "Manager.h"
#include "tesselui/Fixtures.h"

namespace liststest {

using namespace TesselUI;
using namespace tesseltest;

class DialogCase : public ::testing::Test {
protected:
    void SetUp() override {
        Manager::SetProgramDir(CString(std::filesystem::path(KEYLOFT_RUNTIME_DIR "/").wstring()));
        ASSERT_NE(dialog.Open(CRect(0, 0, 420, 320)), nullptr);
    }
    template <typename T>
    T* Add(T* control) {
        dialog.GetPaintManager().AddControl(control, 1);
        return control;
    }
    bool Paint() {
        dialog.GetPaintManager().Invalidate();
        return platform::UpdateWindow(dialog.GetSafeHwnd()) && dialog.GetPaintManager().GetLastFrame();
    }
    std::uint32_t Pixel(int x, int y) { return dialog.GetPaintManager().GetLastFrame()->GetPixel(x, y) & 0xFFFFFF; }
    std::vector<Note> NotesWithCode(UINT code) {
        std::vector<Note> out;
        for (const Note& n : dialog.notes)
            if (n.code == code) out.push_back(n);
        return out;
    }
    // Whether the platform offers the native text field the editors are made of.
    static bool HaveEditClass() {
        platform::WNDCLASSEXW cls;
        return platform::GetClassInfoExW(nullptr, L"Edit", &cls) != 0;
    }

    TestDialog dialog;
};

}  // namespace liststest

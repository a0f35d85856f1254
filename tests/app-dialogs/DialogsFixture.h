// Fixtures of the dialog tests: an owner window that runs a step from inside the
// dialog's modal loop (its timer keeps being served while the dialog is up), and
// the skin and language files the build laid out beside the program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "Manager.h"
#include "config/AppPaths.h"
#include "config/LanguageText.h"
#include "platform/window/Window.h"
#include "tesselui/Fixtures.h"

namespace dialogtest {

using namespace TesselUI;

// The main window stand-in. While a modal dialog runs over it, `step` is called
// every 20 ms until it answers true.
class Owner : public tesseltest::TestDialog {
public:
    static constexpr UINT kStepTimer = 7;
    // A modal loop that nothing ends would hang the test: after this long the
    // step timer gives up and destroys every open dialog (their callers answer 0).
    static constexpr int kGiveUpTicks = 250;

    void RunDuring(std::function<bool()> step) {
        step_ = std::move(step);
        ticks_ = 0;
        SetTimer(kStepTimer, 20);
    }
    void OnTimer(UINT id) override {
        if (id != kStepTimer || !step_) return;
        if (step_() || ++ticks_ > kGiveUpTicks) {
            if (ticks_ > kGiveUpTicks) {
                gaveUp = true;
                for (const wchar_t* name : {L"MessageBox", L"WaitDlg"})
                    for (HWND h : platform::FindWindowsW(L"TesselClient", name)) platform::DestroyWindow(h);
            }
            KillTimer(kStepTimer);
            step_ = nullptr;
        }
    }
    bool gaveUp = false;

private:
    std::function<bool()> step_;
    int ticks_ = 0;
};

// Points the toolkit and the language texts at the laid-out program folder.
class ProgramFolder {
public:
    explicit ProgramFolder(int languageId = 1033) : previousDir_(Manager::GetProgramDir()) {
        const char* other = std::getenv("KEYLOFT_TEST_PROGRAM_DIR");
        const std::filesystem::path dir(other && *other ? other : KEYLOFT_RUNTIME_DIR);
        Manager::SetProgramDir((dir / "").wstring());
        keyloft::SetProgramDirectory(dir);
        previousLanguage_ = keyloft::CurrentLanguageId();
        keyloft::SetCurrentLanguageId(languageId);
    }
    ~ProgramFolder() {
        Manager::SetProgramDir(previousDir_);
        keyloft::SetProgramDirectory({});
        keyloft::SetCurrentLanguageId(previousLanguage_);
    }

private:
    CString previousDir_;
    int previousLanguage_ = 1033;
};

inline HWND FindPopup(const wchar_t* name) { return platform::FindWindowW(L"TesselClient", name); }

inline RECT WindowRect(HWND h) {
    RECT r{};
    platform::GetWindowRect(h, &r);
    return r;
}

}  // namespace dialogtest

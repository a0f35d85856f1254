// Fixtures of the popup and button tests: a dialog that also records the window
// messages a menu posts to it, and the laid-out skin folder.
#pragma once

#include <filesystem>
#include <vector>

#include "Manager.h"
#include "tesselui/Fixtures.h"

namespace popuptest {

using namespace TesselUI;
using tesseltest::Note;

struct Posted {
    UINT msg;
    WPARAM w;
    LPARAM l;
    friend bool operator==(const Posted& a, const Posted& b) { return a.msg == b.msg && a.w == b.w && a.l == b.l; }
};

// A dialog that records its notifications and the menu messages posted to it.
class OwnerDialog : public tesseltest::TestDialog {
public:
    static constexpr UINT kMenuMessage = 1825;
    static constexpr UINT kLoadingClose = 1524;
    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == kMenuMessage || msg == kLoadingClose) posted.push_back(Posted{msg, w, l});
        return TestDialog::OnWindowMessage(msg, w, l);
    }
    std::vector<Posted> posted;
};

// Points the toolkit at the skin the build laid out beside the program.
class SkinDir {
public:
    SkinDir() : previous_(Manager::GetProgramDir()) {
        Manager::SetProgramDir((std::filesystem::path(KEYLOFT_RUNTIME_DIR) / "").wstring());
    }
    ~SkinDir() { Manager::SetProgramDir(previous_); }

private:
    CString previous_;
};

}  // namespace popuptest

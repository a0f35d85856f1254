// The lighting pages as a user reaches them in the main window, against the
// virtual keyboard: what the keyboard holds afterwards is read back from it.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "LightingWindowFixture.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;

// The first-run custom lights: W, A, S, D and the four arrows, white.
constexpr int kFirstRunLitKeys[] = {26, 4, 22, 7, 82, 80, 81, 79};

TEST_F(LightingWindow, FirstRunCustomLightsSitAtTheirLightPositions) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    dialog->QueueTaskWithWait(kTaskUploadKeyColours);
    Settle();
    const auto& positions = dialog->Description().LightIndexByCode();
    std::array<std::uint8_t, 600> expected{};
    for (int code : kFirstRunLitKeys) {
        ASSERT_TRUE(positions.count(code)) << code;
        const int p = positions.at(code);
        ASSERT_GT(p, 0) << "a lit key of the layout sits past Esc";
        for (int i = 0; i < 3; ++i) expected[3 * p + i] = 0xFF;
    }
    EXPECT_EQ(PerKeyTable(kb), expected);
}

}  // namespace

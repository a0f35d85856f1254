// Choosing the virtual keyboard from the environment, and the test-side scope.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Clock.h"
#include "device/DeviceCommands.h"
#include "devicesim/Simulator.h"
#include "devicesim/SimulatorControl.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace keyloft::devicesim {
namespace {

// An unset variable installs nothing. An unknown name reports UnknownName with the name in the
// message and leaves the hidapi backend as the default. A setup name installs a simulator and
// makes it the default backend.
TEST(Simulator, EnvironmentSelectsTheVirtualKeyboard) {
    unsetenv("KEYLOFT_SIMULATOR");
    EXPECT_EQ(InstallSimulatorFromEnvironment(), SimulatorChoice::None);
    EXPECT_EQ(InstalledSimulator(), nullptr);

    setenv("KEYLOFT_SIMULATOR", "usb", 1);
    std::string message;
    EXPECT_EQ(InstallSimulatorFromEnvironment(&message), SimulatorChoice::UnknownName);
    EXPECT_NE(message.find("usb"), std::string::npos);
    EXPECT_EQ(&DefaultHidBackend(), &HidapiBackendInstance());

    setenv("KEYLOFT_SIMULATOR", "receiver-unlinked", 1);
    EXPECT_EQ(InstallSimulatorFromEnvironment(), SimulatorChoice::Installed);
    ASSERT_NE(InstalledSimulator(), nullptr);
    EXPECT_EQ(&DefaultHidBackend(), InstalledSimulator());
    EXPECT_EQ(InstalledSimulator()->Setup().links.at(0).link, kLinkNone);

    // The default backend and the environment variable are process-wide, so both are reset here to
    // keep later tests in this program on their usual setting.
    SetDefaultHidBackend(nullptr);
    unsetenv("KEYLOFT_SIMULATOR");
}

// While it lives, ScopedVirtualKeyboard points the process-wide manager at its own keyboard. When
// the block ends, the previous backend comes back and the manager lists no models.
TEST(Simulator, ScopedKeyboardServesTheProcessWideManagerAndGivesItBack) {
    VirtualClock clock;
    ScopedClock scoped(clock);
    HidBackend* before = &HidDeviceManager::Instance().Backend();
    {
        ScopedVirtualKeyboard kb(KeyboardSetup::Receiver());
        EXPECT_EQ(kb.selector(), 2);
        EXPECT_EQ(&kb.manager().Backend(), &kb.keyboard());
        EXPECT_TRUE(SendSleepTime(kb.manager(), FramingForSelector(kb.selector()), 4));
        EXPECT_EQ(kb->State().sleepTime, 4);

        // With mode 2 unplugged, the receiver setup has no entry left that a rescan finds, so
        // Rescan returns -1.
        kb->Unplug(2);
        EXPECT_EQ(kb.Rescan(), -1);
    }
    EXPECT_EQ(&HidDeviceManager::Instance().Backend(), before);
    EXPECT_TRUE(HidDeviceManager::Instance().Models().empty());
}

}  // namespace
}  // namespace keyloft::devicesim

namespace keyloft::devicesim {
namespace {

// A script plugs, unplugs and relinks the running program's keyboard through the
// control FIFO; what the keyboard then shows is what a rescan would find.
TEST(SimulatorControl, LinesFromTheFifoChangeTheKeyboard) {
    VirtualKeyboard kb(KeyboardSetup::Receiver());
    ASSERT_TRUE(kb.Init());
    // The process ID in the path keeps two test programs running at once from sharing one FIFO.
    const std::string fifo = "/tmp/keyloft-sim-control-" + std::to_string(getpid());
    ASSERT_TRUE(StartSimulatorControl(kb, fifo));
    auto modes = [&] {
        std::set<int> m;
        for (const HidInterfaceInfo& i : kb.Enumerate())
            if (i.vendorId == kVendorId) m.insert(i.productId);
        return m;
    };
    // Each call opens the FIFO anew. The temporary stream closes at the end of the statement,
    // which ends that write.
    auto send = [&](const std::string& lines) {
        std::ofstream(fifo) << lines << std::flush;
    };
    // The control lines are applied outside this thread, so the test polls every 10 ms for up to
    // 500 tries and then reports the final state.
    auto waitFor = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    // The unknown "nonsense" line does not stop the control channel: the later unplug line still
    // takes effect.
    send("plug cable\nnonsense 1\n");
    EXPECT_TRUE(waitFor([&] { return modes() == std::set<int>{kK1CablePid, kK1ReceiverPid}; }));
    send("unplug 2\n");
    EXPECT_TRUE(waitFor([&] { return modes() == std::set<int>{kK1CablePid}; }));
    unlink(fifo.c_str());

    const struct {
        const char* line;
        bool understood;
    } lines[] = {{"link 2 0", true}, {"push 2", true}, {"plug bluetooth", false}, {"unplug", false}, {"", false}};
    for (const auto& l : lines) EXPECT_EQ(ApplySimulatorCommand(kb, l.line), l.understood) << l.line;
}

}  // namespace
}  // namespace keyloft::devicesim

// The online update from the main window: the start-up check against a local
// server, the software upgrade button's mark, the download and unpacking, the
// confirmation, and the installer started with the program ending.
#include "MainWindowFixture.h"
#include "UpgradeButton.h"
#include "update/TestHttpServer.h"
#include "update/TestZip.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using tesseltest::PumpUntil;
namespace fs = std::filesystem;

class UpdateWindow : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        ASSERT_TRUE(server.Start(files.path())) << "the python3 test server did not start";
        fs::create_directories(files / "sw");
        // The program's data with its update address on the local server.
        const std::string address = WideToUtf8(server.Url("/files/sw/"));
        ASSERT_TRUE(UseProgramWithConfig(folders.Root() / "program", [&](std::string& text) {
            const std::string upgrade = "<upgrade url=\"https://download.keyloft.example/software/\"/>";
            const auto at = text.find(upgrade);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, upgrade.size(), "<upgrade url=\"" + address + "\"/>");
        }));
    }
    TesselUI::UpgradeButton* SoftwareButton() { return dialog->Get<TesselUI::UpgradeButton>(277); }
    int BoxesOf(int message) {
        return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.message == message; }));
    }

    test::TempDir files;
    test::TestHttpServer server;
};

TEST_F(UpdateWindow, ANewerProgramIsMarkedDownloadedAndStarted) {
    // The shipped version is 1.0.1; the server offers 1.0.10 (parts compare as numbers).
    test::WriteFile(files / "sw/version", "1.0.10");
    ASSERT_TRUE(test::WriteZip(files / "sw/Keyboard-Software-1.0.10.zip",
                               {{"Keyboard-Software-1.0.10.exe", "#!/bin/sh\nexit 0\n"}}));
    const std::wstring installer = Utf8ToWide(DataDirectory()) + L"temp/Keyboard-Software-1.0.10.exe";
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());

    // Start-up: the check marks the button and the download follows at once; the
    // user declines the installer, so nothing is started and the program runs on.
    answer = 2;
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && BoxesOf(193) == 1; }, 8000)) << boxes.size() << " boxes";
    EXPECT_EQ(SoftwareButton()->GetUpgradeStatus(), 1);
    EXPECT_EQ(boxes.back().title, 194);
    EXPECT_TRUE(fs::exists(installer)) << "the installer was not unpacked";
    EXPECT_FALSE(fs::exists(WideToUtf8(installer.substr(0, installer.size() - 4)) + ".zip")) << "the archive stays";
    EXPECT_TRUE(programsOpened.empty());
    ASSERT_NE(dialog->GetSafeHwnd(), nullptr);

    // The button now installs: this time the user agrees, the installer is started
    // and the window ends with 0.
    answer = 1;
    dialog->OnMessage(277, TesselUI::kNotifyClick, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetSafeHwnd() == nullptr; }, 8000)) << "the program did not end";
    ASSERT_EQ(programsOpened.size(), 1u);
    EXPECT_EQ(programsOpened[0], installer);
    EXPECT_EQ(BoxesOf(193), 2);
    EXPECT_EQ(dialog->ExitCode(), 0);
}

// Nothing newer: no mark; the software button then only says so, and the firmware
// button asks before it would fetch anything.
TEST_F(UpdateWindow, TheButtonsWithoutAnUpdate) {
    test::WriteFile(files / "sw/version", "1.0.1");
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61); }, 8000));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(SoftwareButton()->GetUpgradeStatus(), 0);
    dialog->OnMessage(277, TesselUI::kNotifyClick, 0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, 156);
    EXPECT_EQ(boxes[0].message, 175);
    EXPECT_TRUE(Idle());
    answer = 2;
    dialog->OnMessage(278, TesselUI::kNotifyClick, 0, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, 157);
    EXPECT_EQ(boxes[1].message, 177);
    EXPECT_TRUE(Idle()) << "declined: nothing queued";
}

}  // namespace

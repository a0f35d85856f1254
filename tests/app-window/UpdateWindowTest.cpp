// The online update from the main window: the start-up check against a local
// https server, the software upgrade button's mark, the download and unpacking,
// the confirmation, and the installer started with the program ending; and the
// failures a user must hear of: no server, a failed download, an archive that
// is not signed with the configured key or is larger than allowed.
#include "MainWindowFixture.h"
#include "UpgradeButton.h"
#include "update/TestCrypto.h"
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
        ASSERT_TRUE(server.StartHttps(files.path())) << "the python3 test server did not start";
        // The program trusts the test server's own authority as it would a
        // site's bundle named in its environment.
        setenv("SSL_CERT_FILE", server.CertificateFile().c_str(), 1);
        fs::create_directories(files / "sw");
        fs::create_directories(files / "fw");
    }
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        MainWindow::TearDown();
    }

    // The program's data with its update address (config.xml) and the keyboard's
    // firmware address (the model's layout) on the local server, unless given;
    // `upgradeAttributes` are added to config.xml's upgrade element.
    void UseProgram(const std::string& softwareAddress = {}, const std::string& upgradeAttributes = {}) {
        const std::string address = softwareAddress.empty() ? WideToUtf8(server.Url("/files/sw/")) : softwareAddress;
        const fs::path program = folders.Root() / "program";
        ASSERT_TRUE(UseProgramWithConfig(program, [&](std::string& text) {
            const std::string upgrade = "<upgrade url=\"https://download.keyloft.example/software/\"/>";
            const auto at = text.find(upgrade);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, upgrade.size(), "<upgrade url=\"" + address + "\"" + upgradeAttributes + "/>");
        }));
        // The layouts folder becomes a copy, with the K1's firmware address changed.
        fs::remove(program / "layouts");
        fs::copy(fs::path(KEYLOFT_RUNTIME_DIR) / "layouts", program / "layouts");
        std::string layout = test::ReadFile(program / "layouts/K1.xml");
        const std::string firmware = "url=\"https://download.keyloft.example/k1/firmware/\"";
        const auto at = layout.find(firmware);
        ASSERT_NE(at, std::string::npos);
        layout.replace(at, firmware.size(), "url=\"" + WideToUtf8(server.Url("/files/fw/")) + "\"");
        test::WriteFile(program / "layouts/K1.xml", layout);
    }

    TesselUI::UpgradeButton* SoftwareButton() { return dialog->Get<TesselUI::UpgradeButton>(277); }
    int BoxesOf(int message) {
        return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.message == message; }));
    }
    // Waits until the start-up check is done: nothing queued, and the server
    // asked for the version (when it is the local one).
    bool StartUpCheckDone(bool local = true) {
        return PumpUntil([&] {
            if (!Idle()) return false;
            if (!local) return true;
            auto paths = server.RequestedPaths();
            return std::find(paths.begin(), paths.end(), "/files/sw/version") != paths.end();
        }, 60000);
    }
    std::wstring Installer(const std::string& version) {
        return Utf8ToWide(DataDirectory()) + Utf8ToWide("temp/Keyboard-Software-" + version + ".exe");
    }

    test::TempDir files;
    test::TestHttpServer server;
};

TEST_F(UpdateWindow, ANewerProgramIsMarkedDownloadedAndStarted) {
    ASSERT_NO_FATAL_FAILURE(UseProgram());
    // The shipped version is 1.0.1; the server offers 1.0.10 (parts compare as numbers).
    test::WriteFile(files / "sw/version", "1.0.10");
    ASSERT_TRUE(test::WriteZip(files / "sw/Keyboard-Software-1.0.10.zip",
                               {{"Keyboard-Software-1.0.10.exe", "#!/bin/sh\nexit 0\n"}}));
    const std::wstring installer = Installer("1.0.10");
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());

    // Start-up: the check marks the button and the download follows at once; the
    // user declines the installer, so nothing is started and the program runs on.
    answer = 2;
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && BoxesOf(193) == 1; }, 60000)) << boxes.size() << " boxes";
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
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetSafeHwnd() == nullptr; }, 60000)) << "the program did not end";
    ASSERT_EQ(programsOpened.size(), 1u);
    EXPECT_EQ(programsOpened[0], installer);
    EXPECT_EQ(BoxesOf(193), 2);
    EXPECT_EQ(dialog->ExitCode(), 0);
}

// Nothing newer: no mark; the software button then only says so, and the firmware
// button asks before it would fetch anything.
TEST_F(UpdateWindow, TheButtonsWithoutAnUpdate) {
    ASSERT_NO_FATAL_FAILURE(UseProgram());
    test::WriteFile(files / "sw/version", "1.0.1");
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61); }, 60000));
    ASSERT_TRUE(StartUpCheckDone());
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

// A server that could not be reached is not "the latest version": the start-up
// check stays silent, the button asks the server again and says it could not
// reach it. Once the server answers, the button tells what it said.
TEST_F(UpdateWindow, AnUnreachableServerIsNotTheLatestVersion) {
    ASSERT_NO_FATAL_FAILURE(UseProgram("https://keyloft-update.invalid/software/"));
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    ASSERT_TRUE(StartUpCheckDone(false));
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(boxes.empty()) << "the start-up check spoke";
    EXPECT_EQ(SoftwareButton()->GetUpgradeStatus(), 0);

    dialog->OnMessage(277, TesselUI::kNotifyClick, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && !boxes.empty(); }, 60000)) << "nothing was said";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, 156);
    EXPECT_EQ(boxes[0].message, 900);
    EXPECT_NE(T(900), L"") << "no text 900 in the language file";
    EXPECT_NE(T(900), T(175));
}

// The firmware button's "Download now?" answered OK, then the download fails:
// the user hears that it failed, and nothing is started.
TEST_F(UpdateWindow, AFailedFirmwareDownloadIsTold) {
    ASSERT_NO_FATAL_FAILURE(UseProgram());
    test::WriteFile(files / "sw/version", "1.0.1");
    test::WriteFile(files / "fw/version", "2.0");
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    ASSERT_TRUE(StartUpCheckDone());
    struct Case {
        const char* what;
        bool archive;           // the archive is on the server
        const char* location;   // where its address redirects to, when it does
    };
    const Case cases[] = {
        {"no archive on the server (404)", false, nullptr},
        {"the server drops the download", true, "/drop/fw/FirmwareUpdateTool-2.0.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(files / "fw/FirmwareUpdateTool-2.0.zip");
        fs::remove(files / "fw/FirmwareUpdateTool-2.0.zip.location");
        if (c.archive) {
            ASSERT_TRUE(test::WriteZip(files / "fw/FirmwareUpdateTool-2.0.zip",
                                       {{"FirmwareUpdateTool-2.0.exe", std::string(60000, 't'), 0, true}}));
        }
        if (c.location) test::WriteFile(files / "fw/FirmwareUpdateTool-2.0.zip.location", c.location);
        boxes.clear();
        answer = 1;
        dialog->OnMessage(278, TesselUI::kNotifyClick, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return Idle() && boxes.size() == 2; }, 60000)) << boxes.size() << " boxes";
        EXPECT_EQ(boxes[0].message, 177);
        EXPECT_EQ(boxes[1].title, 157);
        EXPECT_EQ(boxes[1].message, 902);
        EXPECT_TRUE(programsOpened.empty());
    }
}

// config.xml names a signing key: the newer program found at start-up comes
// with a signature of another key, so it is not unpacked and the user is told,
// although nobody asked.
TEST_F(UpdateWindow, AnArchiveWithoutTheConfiguredSignatureIsRefused) {
    test::TestSigningKey trusted;
    test::TestSigningKey forger;
    ASSERT_TRUE(trusted.Valid() && forger.Valid());
    ASSERT_NO_FATAL_FAILURE(UseProgram({}, " signing_key=\"" + trusted.PublicKeyBase64() + "\""));
    test::WriteFile(files / "sw/version", "1.0.2");
    ASSERT_TRUE(test::WriteZip(files / "sw/Keyboard-Software-1.0.2.zip",
                               {{"Keyboard-Software-1.0.2.exe", "#!/bin/sh\nexit 0\n"}}));
    const std::string archive = test::ReadFile(files / "sw/Keyboard-Software-1.0.2.zip");
    test::WriteFile(files / "sw/Keyboard-Software-1.0.2.zip.sig", forger.Sign(archive));
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());

    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && !boxes.empty(); }, 60000)) << "nothing was said";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, 156);
    EXPECT_EQ(boxes[0].message, 903);
    EXPECT_FALSE(fs::exists(Installer("1.0.2"))) << "unpacked without a valid signature";
    ASSERT_TRUE(programsOpened.empty()) << "started";

    // Signed with the trusted key, the button's install goes the usual way.
    test::WriteFile(files / "sw/Keyboard-Software-1.0.2.zip.sig", trusted.Sign(archive));
    answer = 2;
    dialog->OnMessage(277, TesselUI::kNotifyClick, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && boxes.size() == 2; }, 60000)) << boxes.size() << " boxes";
    EXPECT_EQ(boxes[1].message, 193);
    EXPECT_TRUE(fs::exists(Installer("1.0.2")));
}

// config.xml sets a download limit below the archive's size: the install the
// button starts is stopped and says why.
TEST_F(UpdateWindow, TheConfiguredDownloadLimitHolds) {
    ASSERT_NO_FATAL_FAILURE(UseProgram({}, " max_bytes=\"20000\""));
    test::WriteFile(files / "sw/version", "1.0.2");
    ASSERT_TRUE(test::WriteZip(files / "sw/Keyboard-Software-1.0.2.zip",
                               {{"Keyboard-Software-1.0.2.exe", std::string(30000, 'x'), 0, true}}));
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    answer = 2;  // should an installer be offered after all, the program runs on
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && SoftwareButton()->GetUpgradeStatus() == 1; }, 60000));
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(boxes.empty()) << "the download that ran by itself spoke";

    dialog->OnMessage(277, TesselUI::kNotifyClick, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && !boxes.empty(); }, 60000)) << "nothing was said";
    EXPECT_EQ(boxes[0].title, 156);
    EXPECT_EQ(boxes[0].message, 905);
    EXPECT_FALSE(fs::exists(Installer("1.0.2")));
}

}  // namespace

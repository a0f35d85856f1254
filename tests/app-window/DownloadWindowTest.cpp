// The update download as the window shows it, against the local https server:
// a download button in the upgrade button's place fills with the percentage
// (and the tray icon's tip says it), and a click on it cancels the download,
// leaving nothing behind.
#include "FakeTray.h"
#include "MTabCtrl.h"
#include "MainWindowFixture.h"
#include "UpgradeButton.h"
#include "update/TestHttpServer.h"
#include "update/TestZip.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using tesseltest::PumpUntil;
namespace fs = std::filesystem;

constexpr int kDownloadButton = 289;
constexpr int kSettingsPosition = 4;

class DownloadWindow : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        ASSERT_TRUE(server.StartHttps(files.path())) << "the python3 test server did not start";
        setenv("SSL_CERT_FILE", server.CertificateFile().c_str(), 1);
        fs::create_directories(files / "sw");
        fs::create_directories(files / "fw");
        adjustDialogs = [this](KeyboardDlg::Dialogs& d) { d.makeTray = [this] { return std::make_unique<FakeTray>(tray); }; };
    }
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        MainWindow::TearDown();
    }

    // The program with its update addresses on the local server: nothing newer
    // for the program itself; for the keyboard the firmware tool 2.0, under
    // `route` ("files", "slow", "stall"), in an archive of about 100 KB that
    // hardly compresses.
    void Offer(const std::string& route) {
        const fs::path program = folders.Root() / "program";
        const std::string software = WideToUtf8(server.Url("/files/sw/"));
        ASSERT_TRUE(UseProgramWithConfig(program, [&](std::string& text) {
            const std::string upgrade = "<upgrade url=\"https://download.keyloft.example/software/\"/>";
            const auto at = text.find(upgrade);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, upgrade.size(), "<upgrade url=\"" + software + "\"/>");
        }));
        fs::remove(program / "layouts");
        fs::copy(fs::path(KEYLOFT_RUNTIME_DIR) / "layouts", program / "layouts");
        std::string layout = test::ReadFile(program / "layouts/K1.xml");
        const std::string firmware = "url=\"https://download.keyloft.example/k1/firmware/\"";
        const auto at = layout.find(firmware);
        ASSERT_NE(at, std::string::npos);
        layout.replace(at, firmware.size(), "url=\"" + WideToUtf8(server.Url("/" + route + "/fw/")) + "\"");
        test::WriteFile(program / "layouts/K1.xml", layout);
        test::WriteFile(files / "sw/version", "1.0.1");
        test::WriteFile(files / "fw/version", "2.0");
        std::string noise(100000, '\0');
        unsigned x = 12345;
        for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
        ASSERT_TRUE(test::WriteZip(files / "fw/FirmwareUpdateTool-2.0.zip",
                                   {{"FirmwareUpdateTool-2.0.exe", "#!/bin/sh\nexit 0\n"},
                                    {"data.bin", noise, 0, true}}));
    }
    // Opens the window, waits for the start-up's check and shows the settings
    // page, then starts the firmware tool's download as the user does.
    void OpenAndDownload() {
        Open();
        ASSERT_TRUE(PumpUntil([&] {
            if (!Idle()) return false;
            auto paths = server.RequestedPaths();
            return std::find(paths.begin(), paths.end(), "/files/sw/version") != paths.end();
        }, 20000));
        ASSERT_NO_FATAL_FAILURE(ShowSettingsPage());
        answer = 1;  // "Download now?"
        dialog->OnMessage(278, TesselUI::kNotifyClick, 0, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].message, 177);
        boxes.clear();
    }
    // With nothing plugged the pages' tabs are hidden; they show as when a
    // keyboard is found.
    void ShowSettingsPage() {
        ASSERT_TRUE(Tabs());
        for (int i = 1; i <= 4; ++i) Tabs()->SetItemVisible(i, TesselUI::TRUE);
        Tabs()->SetSelectItem(kSettingsPosition);
        ASSERT_EQ(Tabs()->GetSelectItem(), kSettingsPosition);
        dialog->OnTabChanged(kSettingsPosition);
    }
    TesselUI::DownloadButton* Button() { return dialog->Get<TesselUI::DownloadButton>(kDownloadButton); }
    bool ButtonShown() { return Button() && Button()->IsVisible(); }
    void Click(TesselUI::MControl* c) {
        const TesselUI::CRect r = c->GetRect();
        const W::LPARAM at = W::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        W::SendMessageW(dialog->GetSafeHwnd(), W::WM_MOUSEMOVE, 0, at);
        W::SendMessageW(dialog->GetSafeHwnd(), W::WM_LBUTTONDOWN, W::MK_LBUTTON, at);
        W::SendMessageW(dialog->GetSafeHwnd(), W::WM_LBUTTONUP, 0, at);
    }
    // The percentages the tray's tip went through, in order (-1: the plain tip).
    std::vector<int> TipPercentages() {
        std::vector<int> out;
        const std::wstring lead = L"Keyloft\n" + T(1001) + L" ";
        for (const std::wstring& tip : tray.tips) {
            if (tip == L"Keyloft") out.push_back(-1);
            else if (tip.rfind(lead, 0) == 0) out.push_back(std::stoi(tip.substr(lead.size())));
            else out.push_back(-2);
        }
        return out;
    }
    std::string Work() { return DataDirectory() + "temp"; }

    test::TempDir files;
    test::TestHttpServer server;
    FakeTray::Record tray;
};

// A download in chunks 150 ms apart: the button stands in the firmware upgrade
// button's place and shows the percentages as they come; the tip goes through
// them all; afterwards both are as before.
TEST_F(DownloadWindow, TheDownloadButtonAndTheTipShowTheProgress) {
    ASSERT_NO_FATAL_FAILURE(Offer("slow"));
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    ASSERT_NO_FATAL_FAILURE(OpenAndDownload());
    answer = 2;  // the tool is not started once it is there
    std::vector<int> seen;
    bool placed = true, upgradeHidden = true, pictured = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (ButtonShown()) {
                const int p = Button()->GetDownloadProcess();
                if (seen.empty() || seen.back() != p) seen.push_back(p);
                placed = placed && Button()->GetRect() == dialog->Control(278)->GetRect();
                upgradeHidden = upgradeHidden && !dialog->Control(278)->IsVisible();
                if (!pictured && p >= 40 && p <= 70 && dialog->Control(55)->IsVisible()) {
                    pictured = true;
                    SavePage("settings-download");
                    EXPECT_EQ(Button()->FilledWidth(), Button()->GetRect().Width() * p / 100);
                }
            }
            return Idle() && !boxes.empty();
        },
        30000))
        << "the download did not end with the tool's question";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, 191);
    int between = 0;
    for (int p : seen) between += p > 10 && p < 100;
    EXPECT_GE(between, 3) << "the button showed too few steps: " << ::testing::PrintToString(seen);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
    EXPECT_TRUE(placed) << "the download button is not where the upgrade button was";
    EXPECT_TRUE(upgradeHidden);
    EXPECT_TRUE(pictured);
    // Afterwards: the upgrade button is back, the download button gone.
    EXPECT_FALSE(ButtonShown());
    EXPECT_TRUE(dialog->Control(278)->IsVisible());
    // The tip went through every percentage the download posted, and back.
    const std::vector<int> tips = TipPercentages();
    EXPECT_EQ(tips.front(), -1);
    EXPECT_EQ(tips.back(), -1);
    EXPECT_TRUE(std::is_sorted(tips.begin() + 1, tips.end() - 1)) << ::testing::PrintToString(tips);
    EXPECT_GE(tips.size(), 12u) << ::testing::PrintToString(tips);
    EXPECT_EQ(tips[tips.size() - 2], 100) << ::testing::PrintToString(tips);
}

// A click on the download button cancels the download: the button goes at
// once, nothing is downloaded, unpacked, asked or told, the work folder is not
// left behind, and the upgrade button is back.
TEST_F(DownloadWindow, AClickOnTheButtonCancelsTheDownload) {
    ASSERT_NO_FATAL_FAILURE(Offer("stall"));
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    ASSERT_NO_FATAL_FAILURE(OpenAndDownload());
    // The server holds back all but two chunks: 10 % and 90 % of the bytes so far.
    const auto size = static_cast<long long>(fs::file_size(files / "fw/FirmwareUpdateTool-2.0.zip"));
    const int twoChunks = static_cast<int>(10 + 90 * 2 * 10240LL / size);
    ASSERT_TRUE(PumpUntil([&] { return ButtonShown() && Button()->GetDownloadProcess() == twoChunks; }, 20000))
        << (Button() ? Button()->GetDownloadProcess() : -1) << " instead of " << twoChunks;
    ASSERT_TRUE(fs::exists(Work() + "/FirmwareUpdateTool-2.0.zip")) << "nothing was being downloaded";
    Click(Button());
    EXPECT_FALSE(ButtonShown());
    EXPECT_TRUE(dialog->Control(278)->IsVisible());
    ASSERT_TRUE(PumpUntil([&] { return Idle() && !fs::exists(Work()); }, 20000)) << "the download left files";
    test::WriteFile(files / "fw/FirmwareUpdateTool-2.0.zip.release", "");
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(boxes.empty()) << "a cancel was told or asked about";
    EXPECT_TRUE(programsOpened.empty());
    ASSERT_FALSE(tray.tips.empty());
    EXPECT_EQ(tray.tips.back(), L"Keyloft");
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
}

}  // namespace

// Failures told as failures: a check or install that the user asked for says
// why it could not go on; the same run by itself stays silent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UpdateServiceFixture.h"

namespace keyloft {
namespace {

using test::FakeHost;
using test::UpdateServiceTest;

namespace fs = std::filesystem;
using Boxes = std::vector<FakeHost::Box>;

const std::wstring kUnresolvable = L"https://keyloft-update.invalid/";

class UpdateFailureReport : public UpdateServiceTest {
protected:
    static std::wstring ClosedAddress() {
        return L"https://127.0.0.1:" + std::to_wstring(test::ClosedPort()) + L"/fw/";
    }
};

TEST_F(UpdateFailureReport, AnInstallAskedForTellsWhyItFailed) {
    const std::string archive = "fw/FirmwareUpdateTool-2.0.zip";
    struct Case {
        const char* what;
        std::wstring address;     // empty: the local server's fw/
        const char* version;      // nullptr: none on the server
        int archiveKind;          // 0 none, 1 with the tool, 2 without it, 3 dropped halfway
        int text;
    };
    const Case cases[] = {
        {"name does not resolve", kUnresolvable, "2.0", 1, 900},
        {"nothing listens", ClosedAddress(), "2.0", 1, 900},
        {"no address configured", L"-", "2.0", 1, 900},
        {"no version on the server", L"", nullptr, 1, 901},
        {"unusable version reply", L"", "<html>busy</html>", 1, 901},
        {"no archive on the server", L"", "2.0", 0, 902},
        {"archive dropped halfway", L"", "2.0", 3, 902},
        {"archive without the tool", L"", "2.0", 2, 906},
    };
    for (const Case& c : cases) {
        fs::remove(*root_ / "fw/version");
        fs::remove(*root_ / archive);
        fs::remove(*root_ / (archive + ".location"));
        if (c.version) Serve("fw/version", c.version);
        if (c.archiveKind == 1 || c.archiveKind == 3)
            ServeArchive(archive, {{"FirmwareUpdateTool-2.0.exe", std::string(40000, 't')}, {"x", "y"}});
        if (c.archiveKind == 2) ServeArchive(archive, {{"readme.txt", "no tool"}});
        if (c.archiveKind == 3) Serve(archive + ".location", "/drop/" + archive);
        for (bool asked : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (asked ? ", asked for" : ", by itself"));
            test::TempDir data;
            UpdateSettings settings = settings_;
            settings.dataDirectory = Utf8ToWide(data.path());
            if (c.address == L"-")
                settings.firmwareAddress.clear();
            else if (!c.address.empty())
                settings.firmwareAddress = c.address;
            FakeHost host;
            Service service(host, releases_);
            service.SetSettings(settings);
            if (asked) service.AskedByUser(kInstallFirmwareTool);

            service.InstallFirmwareTool();

            EXPECT_EQ(host.boxes, (asked ? Boxes{{c.text, 157, 0}} : Boxes{}));
            EXPECT_TRUE(host.opened.empty());
            EXPECT_FALSE(test::Exists(data.path() + "/temp/FirmwareUpdateTool-2.0.zip"));
        }
    }
}

// The software button asks for a check when the last one had no answer: it
// then says "nothing newer" only when the server said so.
TEST_F(UpdateFailureReport, ASoftwareCheckAskedForAlwaysAnswers) {
    struct Case {
        const char* what;
        std::wstring address;  // empty: the local server's sw/
        const char* version;   // nullptr: none on the server
        int text;              // 0: an update is offered instead
        bool answered;
    };
    const Case cases[] = {
        {"nothing newer", L"", "1.0.1", 175, true},
        {"name does not resolve", kUnresolvable, "1.0.1", 900, false},
        {"nothing listens", ClosedAddress(), "1.0.1", 900, false},
        {"plain http address", plain_->Url("/files/sw/"), "1.0.1", 904, false},
        {"no version on the server", L"", nullptr, 901, false},
        {"newer version", L"", "1.0.2", 0, true},
    };
    ServePlain("sw/version", "1.0.1");
    for (const Case& c : cases) {
        fs::remove(*root_ / "sw/version");
        if (c.version) Serve("sw/version", c.version);
        for (bool asked : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (asked ? ", asked for" : ", by itself"));
            UpdateSettings settings = settings_;
            if (!c.address.empty()) settings.softwareAddress = c.address;
            FakeHost host;
            Service service(host, releases_);
            service.SetSettings(settings);
            if (asked) service.AskedByUser(kCheckSoftwareVersion);

            service.CheckSoftwareVersion();

            EXPECT_EQ(service.ServerAnswered(UpdateTarget::kSoftware), c.answered);
            const bool told = asked && c.text != 0;
            EXPECT_EQ(host.boxes, (told ? Boxes{{c.text, 156, 0}} : Boxes{}));
            EXPECT_EQ(host.queued, (c.text == 0 ? std::vector<int>{kInstallSoftwareUpdate} : std::vector<int>{}));
            if (c.text != 0) continue;
            // The install that the asked-for check queued is asked for too:
            // with no archive on the server it says the download failed.
            service.InstallSoftwareUpdate();
            EXPECT_EQ(host.boxes, (asked ? Boxes{{902, 156, 0}} : Boxes{}));
        }
    }
    EXPECT_TRUE(plain_->RequestedPaths().empty());
}

// Being asked holds for the next run only.
TEST_F(UpdateFailureReport, AskingCoversOneRun) {
    settings_.firmwareAddress = kUnresolvable;
    service_.SetSettings(settings_);
    service_.AskedByUser(kInstallFirmwareTool);
    service_.AskedByUser(99);  // not a command: ignored
    service_.InstallFirmwareTool();
    service_.InstallFirmwareTool();
    EXPECT_EQ(host_.boxes, (Boxes{{900, 157, 0}}));
}

}  // namespace
}  // namespace keyloft

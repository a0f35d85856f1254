/*
 * Runs the update service end to end against the fixture's local https server. Version checks
 * decide whether an upgrade is offered, and install commands fetch, unpack, ask, start a program
 * and end the process, or stop before ending when they cannot go on. The server's folders are
 * emptied only once per test, so cases within a test remove or rewrite the files they rely on. A
 * case that must start from empty records builds its own FakeHost and Service. The software
 * install needs a version from an earlier check, while the firmware and receiver installs fetch
 * their version text again.
 */
#include "update/UpdateService.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "UpdateServiceFixture.h"

namespace keyloft {
namespace {

namespace fs = std::filesystem;
using test::Exists;
using test::FakeHost;
using test::FakeReleases;
using test::ReadFile;
using test::TempDir;
using test::UpdateServiceTest;
using test::WriteFile;

TEST_F(UpdateServiceTest, SoftwareCheckOffersNewerVersionsOnly) {
    // Each case gives the installed version, the server's reply, whether an upgrade is offered and
    // what LatestVersion then holds. Versions compare by number per dot-separated part, so 1.0.9
    // is older than 1.0.10 and 1.0 is older than 1.0.0. A trailing newline is dropped. A reply
    // longer than ten characters, or not a version at all, leaves LatestVersion empty, while a
    // valid older or equal reply is still stored.
    struct Case {
        const wchar_t* current;
        std::optional<std::string> reply;  // nullopt: the server has no such file
        bool offered;
        const wchar_t* latest;
    };
    const Case cases[] = {
        {L"1.0.1", "1.0.2", true, L"1.0.2"},
        {L"1.0.2", "1.0.1", false, L"1.0.1"},
        {L"1.0.2", "1.0.2", false, L"1.0.2"},
        {L"1.0", "1.0.0", true, L"1.0.0"},
        {L"1.0.9", "1.0.10", true, L"1.0.10"},
        {L"1.0.1", "1.0.2\n", true, L"1.0.2"},
        {L"1.0.1", "1.0.2.3.45", true, L"1.0.2.3.45"},  // 10 characters
        {L"1.0.1", "1.0.2.3.456", false, L""},          // 11
        {L"1.0.1", "", false, L""},
        {L"1.0.1", "../../x", false, L""},
        {L"1.0.1", std::nullopt, false, L""},           // a "Not Found" page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        // Removing the last case's reply first makes a nullopt case really get the server's Not
        // Found page.
        fs::remove(*root_ / "sw/version");
        if (c.reply) Serve("sw/version", *c.reply);
        // A fresh host and service per case keeps statuses, queued and the stored version from an
        // earlier case.
        FakeHost host;
        Service service(host, releases_);
        settings_.softwareVersion = c.current;
        service.SetSettings(settings_);

        // A check returns true even when it offers nothing. An offer is one status of 1 on the
        // software button plus the install command queued for later.
        EXPECT_TRUE(service.RunCommand(kCheckSoftwareVersion));
        using Status = std::pair<UpgradeButton, int>;
        const std::vector<Status> offer{{UpgradeButton::kSoftware, 1}};
        EXPECT_EQ(host.statuses, c.offered ? offer : std::vector<Status>());
        EXPECT_EQ(host.queued, c.offered ? std::vector<int>{kInstallSoftwareUpdate} : std::vector<int>{});
        EXPECT_EQ(service.LatestVersion(UpdateTarget::kSoftware), c.latest);
    }
}

TEST_F(UpdateServiceTest, DeviceChecksCompareTheReleaseNumberAsDecimal) {
    struct Case {
        UpdateTarget target;
        int release;
        const char* reply;
        bool offered;
    };
    // The release number's hex digits are read as a decimal number. 0x0106 counts as 106, below
    // 107, so it is offered. 0x0110 counts as 110, which equals "110" and is above "109". A
    // release of -1 means no device, and nothing is offered whatever the reply.
    const Case cases[] = {
        {UpdateTarget::kFirmware, 0x0106, "107", true},
        {UpdateTarget::kFirmware, 0x0110, "109", false},  // counts as 110, not 272
        {UpdateTarget::kFirmware, 0x0110, "110", false},
        {UpdateTarget::kFirmware, 0x0110, "111", true},
        {UpdateTarget::kFirmware, -1, "999", false},      // no keyboard
        {UpdateTarget::kReceiver, 0x0102, "103", true},
        {UpdateTarget::kReceiver, 0x0103, "103", false},
        {UpdateTarget::kReceiver, -1, "999", false},      // no receiver
    };
    for (const Case& c : cases) {
        bool receiver = c.target == UpdateTarget::kReceiver;
        SCOPED_TRACE(std::string(receiver ? "receiver " : "firmware ") + std::to_string(c.release) +
                     " against " + c.reply);
        // Each reply lies only under its own resource name: a receiver check
        // that asked for "version" would find nothing.
        fs::remove(*root_ / "fw/version");
        // Both files are cleared so a reply left by the other target's case cannot answer this
        // one.
        fs::remove(*root_ / "rx/dongle_version");
        Serve(receiver ? "rx/dongle_version" : "fw/version", c.reply);
        FakeHost host;
        FakeReleases releases;
        (receiver ? releases.receiver : releases.firmware) = c.release;
        Service service(host, releases);
        service.SetSettings(settings_);

        service.RunCommand(receiver ? kCheckReceiverVersion : kCheckFirmwareVersion);
        using Status = std::pair<UpgradeButton, int>;
        // A receiver offer also goes to the firmware button; only the queued install command tells
        // the two apart.
        const std::vector<Status> offer{{UpgradeButton::kFirmware, 1}};
        EXPECT_EQ(host.statuses, c.offered ? offer : std::vector<Status>());
        int install = receiver ? kInstallReceiverTool : kInstallFirmwareTool;
        EXPECT_EQ(host.queued, c.offered ? std::vector<int>{install} : std::vector<int>{});
        // The reply is stored even when no offer is made.
        EXPECT_EQ(service.LatestVersion(c.target), Utf8ToWide(c.reply));
    }
}

TEST_F(UpdateServiceTest, DeviceCheckForgetsTheOldReplyWhenTheNewOneFails) {
    // 0x0100 reads as 100, so a reply of "101" is an offer.
    releases_.firmware = 0x0100;
    Serve("fw/version", "101");
    service_.CheckFirmwareVersion();
    ASSERT_EQ(service_.LatestVersion(UpdateTarget::kFirmware), L"101");
    fs::remove(*root_ / "fw/version");
    // The second check meets a Not Found page and clears the stored "101" instead of keeping it.
    service_.CheckFirmwareVersion();
    EXPECT_EQ(service_.LatestVersion(UpdateTarget::kFirmware), L"");
}

TEST_F(UpdateServiceTest, EmptyAddressChecksNothing) {
    settings_.softwareAddress.clear();
    service_.SetSettings(settings_);
    // Counting the server's requests before and after shows that an empty address sends no request
    // at all.
    std::size_t before = server_->RequestedPaths().size();
    service_.CheckSoftwareVersion();
    EXPECT_TRUE(host_.statuses.empty());
    EXPECT_EQ(server_->RequestedPaths().size(), before);
}

TEST_F(UpdateServiceTest, InstallDownloadsUnpacksAsksStartsAndEnds) {
    struct Case {
        UpdateTarget target;
        const char* folder;
        const char* resource;
        const char* stem;
        int text;
        int caption;
    };
    // The text and caption numbers are what each install passes to ShowMessageBox.
    const Case cases[] = {
        {UpdateTarget::kSoftware, "sw", "version", "Keyboard-Software-", 193, 194},
        {UpdateTarget::kFirmware, "fw", "version", "FirmwareUpdateTool-", 191, 192},
        {UpdateTarget::kReceiver, "rx", "dongle_version", "DongleFirmwareUpdateTool-", 195, 196},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        TempDir data;
        // Even without a trailing slash here, the work folder comes out as <data>/temp/, so the
        // service adds the separator itself.
        settings_.dataDirectory = Utf8ToWide(data.path());  // no trailing slash
        settings_.softwareVersion = L"1.0";
        FakeHost host;
        Service service(host, releases_);
        service.SetSettings(settings_);
        const std::string folder = c.folder;
        // The trailing newline is dropped, so the archive asked for is the stem plus "2.0.zip".
        Serve(folder + "/" + c.resource, "2.0\n");
        const std::string program = std::string(c.stem) + "2.0.exe";
        ServeArchive(folder + "/" + c.stem + "2.0.zip",
                     {{program, "#!/bin/sh\n", S_IFREG | 0644}, {"lib/helper.so", "x"}});
        // Only the software install needs its version from a prior check; the tool installs fetch
        // theirs during install.
        if (c.target == UpdateTarget::kSoftware) service.CheckSoftwareVersion();
        // Requests made before the install are skipped, so the search below sees only the
        // install's own.
        std::size_t requestsBefore = server_->RequestedPaths().size();

        service.RunCommand(c.target == UpdateTarget::kSoftware   ? kInstallSoftwareUpdate
                           : c.target == UpdateTarget::kFirmware ? kInstallFirmwareTool
                                                                 : kInstallReceiverTool);

        const std::string work = data.path() + "/temp/";
        // The archive is asked for at the address, two slashes, the name.
        std::vector<std::string> paths = server_->RequestedPaths();
        // The address already ends in "/", so with two more slashes the path has three in a row,
        // as in /files/sw///Keyboard-Software-2.0.zip.
        EXPECT_NE(std::find(paths.begin() + requestsBefore, paths.end(),
                            "/files/" + folder + "///" + c.stem + "2.0.zip"),
                  paths.end());
        EXPECT_EQ(host.boxes, (std::vector<FakeHost::Box>{{c.text, c.caption, 4}}));
        EXPECT_EQ(host.opened, std::vector<std::string>{work + program});
        // After the program has started, the service ends its own process with exit code 0.
        EXPECT_EQ(host.ended, std::vector<int>{0});
        ASSERT_FALSE(host.progress.empty());
        EXPECT_EQ(host.progress.front(), 0);
        EXPECT_EQ(host.progress.back(), 100);
        // Once unpacked, the archive is deleted and only its contents stay in the work folder.
        EXPECT_FALSE(Exists(work + c.stem + "2.0.zip"));  // unpacked, so deleted
        EXPECT_EQ(ReadFile(work + "lib/helper.so"), "x");
        struct stat st {};
        ASSERT_EQ(stat((work + program).c_str(), &st), 0);
        EXPECT_TRUE(st.st_mode & S_IXUSR);
    }
}

TEST_F(UpdateServiceTest, InstallStopsShortOfEndingWhenItCannotGoOn) {
    const std::string program = "FirmwareUpdateTool-2.0.exe";
    struct Case {
        const char* what;
        bool serveArchive;
        bool archiveHasProgram;
        int answer;
        bool openSucceeds;
        bool asked;
        bool opened;
    };
    // An answer of 2 instead of the host's default 6 declines. Declining, or a program that will
    // not open, stops short of EndProcess. With no archive, or no program inside it, no question
    // is asked.
    const Case cases[] = {
        {"declined", true, true, 2, true, true, false},
        {"program would not start", true, true, 6, false, true, true},
        {"no archive on the server", false, false, 6, true, false, false},
        {"archive without the program", true, false, 6, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        settings_.dataDirectory = Utf8ToWide(data.path() + "/");
        FakeHost host;
        host.answer = c.answer;
        host.openSucceeds = c.openSucceeds;
        Service service(host, releases_);
        service.SetSettings(settings_);
        Serve("fw/version", "2.0");
        // The previous case's archive is removed so the no-archive case really finds none.
        fs::remove(*root_ / "fw/FirmwareUpdateTool-2.0.zip");
        if (c.serveArchive) {
            if (c.archiveHasProgram)
                ServeArchive("fw/FirmwareUpdateTool-2.0.zip", {{program, "tool"}});
            else
                ServeArchive("fw/FirmwareUpdateTool-2.0.zip", {{"readme.txt", "no tool"}});
        }

        service.InstallFirmwareTool();

        EXPECT_EQ(host.boxes.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(host.opened.size(), c.opened ? 1u : 0u);
        EXPECT_TRUE(host.ended.empty());
        // The archive is gone in every case, including when nothing was served or the program was
        // missing from it.
        EXPECT_FALSE(Exists(data.path() + "/temp/FirmwareUpdateTool-2.0.zip"));
        // The program stays unpacked when the user declines or it fails to open, and is absent
        // only when the archive lacked it.
        EXPECT_EQ(Exists(data.path() + "/temp/" + program), c.archiveHasProgram);
    }
}

TEST_F(UpdateServiceTest, ToolInstallFetchesTheVersionAgainFirst) {
    // The check saw 2.0; the server has since moved on to 2.1.
    releases_.firmware = 0x0100;
    Serve("fw/version", "2.0");
    service_.CheckFirmwareVersion();
    Serve("fw/version", "2.1");
    // Only the 2.1 archive exists, so opening the 2.1 program proves the install used the newly
    // fetched version and not the one the check saw.
    ServeArchive("fw/FirmwareUpdateTool-2.1.zip", {{"FirmwareUpdateTool-2.1.exe", "tool"}});
    service_.InstallFirmwareTool();
    EXPECT_EQ(host_.opened, std::vector<std::string>{Work() + "FirmwareUpdateTool-2.1.exe"});

    // And gives up when the reply is no longer usable.
    FakeHost host;
    Service service(host, releases_);
    service.SetSettings(settings_);
    // A reply that is not a version, so no archive name can be built from it.
    Serve("fw/version", "<html>busy</html>");
    std::size_t before = server_->RequestedPaths().size();
    service.InstallFirmwareTool();
    // Exactly one request, for the version text; no archive is asked for and no question follows.
    EXPECT_EQ(server_->RequestedPaths().size(), before + 1);  // only the version text
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(UpdateServiceTest, SoftwareInstallNeedsAVersionFromTheCheck) {
    std::size_t before = server_->RequestedPaths().size();
    // service_ has run no check, so there is no version to name an archive by: no request is made
    // and no progress is posted.
    service_.InstallSoftwareUpdate();
    EXPECT_EQ(server_->RequestedPaths().size(), before);
    EXPECT_TRUE(host_.progress.empty());
    EXPECT_FALSE(service_.RunCommand(5));
}

}  // namespace
}  // namespace keyloft

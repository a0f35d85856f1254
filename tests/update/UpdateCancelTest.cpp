// The user's cancel of a running update download, and what earlier downloads
// left in the work directory being removed at the next version check.
#include "update/UpdateService.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "UpdateServiceFixture.h"

namespace keyloft {
namespace {

namespace fs = std::filesystem;
using test::Exists;
using test::FakeHost;
using test::TempDir;
using test::UpdateServiceTest;

class UpdateCancel : public UpdateServiceTest {
protected:
    // The software update 2.0 on offer, its archive `size` bytes long (not
    // unpacked in the cancel cases) under sw/.
    void Offer(std::size_t size) {
        Serve("sw/version", "2.0");
        std::string body(size, '\0');
        for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 7 + 3);
        Serve("sw/Keyboard-Software-2.0.zip", body);
        settings_.softwareVersion = L"1.0";
    }
    // The addresses through the server's /stall/ route: two chunks, then
    // nothing until released.
    void Stalling() {
        settings_.softwareAddress = server_->Url("/stall/sw/");
        service_.SetSettings(settings_);
    }
    void Release() { Serve("sw/Keyboard-Software-2.0.zip.release", ""); }
    std::string Archive() const { return Work() + "Keyboard-Software-2.0.zip"; }
    std::size_t ArchiveRequests() {
        std::size_t n = 0;
        for (const std::string& p : server_->RequestedPaths())
            if (p.find("Keyboard-Software-2.0.zip") != std::string::npos) ++n;
        return n;
    }
};

// Cancelled from another thread while the server holds the rest back: the
// download ends, nothing of it stays, nothing is told even though the user
// asked for it. The next download runs again.
TEST_F(UpdateCancel, ACancelledDownloadLeavesNothingBehind) {
    Offer(102400);
    Stalling();
    service_.CheckSoftwareVersion();
    ASSERT_EQ(host_.queued, std::vector<int>{kInstallSoftwareUpdate});
    std::atomic<int> last{-1};
    host_.onProgress = [&](int percent) { last = percent; };
    service_.AskedByUser(kInstallSoftwareUpdate);
    std::thread worker([&] { service_.RunCommand(kInstallSoftwareUpdate); });
    // Two chunks of ten: 10 + 90 * 2 / 10.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (last.load() < 28 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(service_.Downloading());
    service_.CancelDownload();
    worker.join();
    Release();

    EXPECT_EQ(last.load(), 28);
    EXPECT_FALSE(service_.Downloading());
    EXPECT_EQ(host_.started, std::vector<UpgradeButton>{UpgradeButton::kSoftware});
    EXPECT_EQ(host_.downloadsEnded, 1);
    EXPECT_TRUE(host_.boxes.empty()) << "a cancel is no failure to tell";
    EXPECT_TRUE(host_.opened.empty());
    EXPECT_FALSE(Exists(Archive()));
    EXPECT_FALSE(fs::exists(Work())) << "the work directory stayed behind";

    // The cancel belonged to that download only.
    host_.onProgress = nullptr;
    settings_.softwareAddress = server_->Url("/files/sw/");
    service_.SetSettings(settings_);
    ServeArchive("sw/Keyboard-Software-2.0.zip", {{"Keyboard-Software-2.0.exe", "#!/bin/sh\n"}});
    service_.RunCommand(kInstallSoftwareUpdate);
    EXPECT_EQ(host_.progress.back(), 100);
    EXPECT_EQ(host_.opened.size(), 1u);
    EXPECT_EQ(host_.downloadsEnded, 2);
}

// A cancel that comes as the download begins, before its transfer is under
// way, still stops it; one that comes with the last percentage still throws
// the archive away; one while nothing downloads changes nothing.
TEST_F(UpdateCancel, ACancelAtEitherEndOfTheDownload) {
    Offer(51200);
    service_.CheckSoftwareVersion();

    host_.onStarted = [&] { service_.CancelDownload(); };
    service_.RunCommand(kInstallSoftwareUpdate);
    EXPECT_TRUE(host_.progress.empty()) << "the transfer went on after the cancel";
    EXPECT_EQ(host_.downloadsEnded, 1);
    EXPECT_FALSE(Exists(Archive()));

    // Below one chunk the 100 comes only once the transfer is complete.
    Offer(5000);
    host_.onStarted = nullptr;
    host_.onProgress = [&](int percent) {
        if (percent == 100) service_.CancelDownload();
    };
    service_.RunCommand(kInstallSoftwareUpdate);
    EXPECT_EQ(host_.progress, (std::vector<int>{0, 2, 8, 10, 100}));
    EXPECT_EQ(host_.downloadsEnded, 2);
    EXPECT_FALSE(Exists(Archive()));
    EXPECT_TRUE(host_.boxes.empty()) << "a cancelled archive was unpacked and offered";
    EXPECT_FALSE(fs::exists(Work()));

    host_.onProgress = nullptr;
    service_.CancelDownload();
    const std::size_t requests = ArchiveRequests();
    host_.queued.clear();
    service_.CheckSoftwareVersion();
    EXPECT_EQ(host_.queued, std::vector<int>{kInstallSoftwareUpdate});
    ServeArchive("sw/Keyboard-Software-2.0.zip", {{"Keyboard-Software-2.0.exe", "#!/bin/sh\n"}});
    service_.RunCommand(kInstallSoftwareUpdate);
    EXPECT_EQ(ArchiveRequests(), requests + 1);
    EXPECT_EQ(host_.opened.size(), 1u) << "a cancel with no download running stopped a later one";
}

// What a check finds in the work directory: everything an earlier download
// left goes (links are removed, not followed); what was handed over to be
// started stays for a day.
TEST_F(UpdateCancel, TheNextCheckRemovesLeftovers) {
    struct Case {
        const char* what;
        int recordAgeHours;  // -1: no hand-over record
        bool programStays;
    };
    const Case cases[] = {
        {"nothing handed over", -1, false},
        {"handed over an hour ago", 1, true},
        {"handed over two days ago", 48, false},
    };
    Serve("sw/version", "1.0.1");  // nothing newer
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir outside;
        test::WriteFile(outside / "keep", "not ours");
        fs::create_directories(Work() + "lib");
        test::WriteFile(Work() + "Keyboard-Software-2.0.zip", "half an archive");
        test::WriteFile(Work() + "Keyboard-Software-2.0.exe", "#!/bin/sh\n");
        test::WriteFile(Work() + "lib/helper.so", "x");
        fs::create_symlink(outside / "keep", Work() + "link");
        if (c.recordAgeHours >= 0) {
            test::WriteFile(Work() + ".handed-over", "Keyboard-Software-2.0.exe\nlib\n");
            fs::last_write_time(Work() + ".handed-over",
                                fs::file_time_type::clock::now() - std::chrono::hours(c.recordAgeHours));
        }

        service_.CheckSoftwareVersion();

        EXPECT_FALSE(Exists(Work() + "Keyboard-Software-2.0.zip"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(Work() + "link")));
        EXPECT_EQ(test::ReadFile(outside / "keep"), "not ours") << "a link was followed";
        EXPECT_EQ(Exists(Work() + "Keyboard-Software-2.0.exe"), c.programStays);
        EXPECT_EQ(Exists(Work() + "lib/helper.so"), c.programStays);
        EXPECT_EQ(fs::exists(Work()), c.programStays) << "an empty work directory stays, or a kept one went";
        std::error_code ec;
        fs::remove_all(Work(), ec);
    }
}

// Through the installs themselves: a declined program is gone after the next
// check, a started one is still there for it.
TEST_F(UpdateCancel, DeclinedAndStartedInstallsAtTheNextCheck) {
    for (int answer : {2, 6}) {
        SCOPED_TRACE(answer == 2 ? "declined" : "started");
        Offer(0);
        ServeArchive("sw/Keyboard-Software-2.0.zip", {{"Keyboard-Software-2.0.exe", "#!/bin/sh\n"}});
        host_.answer = answer;
        service_.CheckSoftwareVersion();
        service_.RunCommand(kInstallSoftwareUpdate);
        ASSERT_TRUE(Exists(Work() + "Keyboard-Software-2.0.exe"));
        service_.CheckSoftwareVersion();
        EXPECT_EQ(Exists(Work() + "Keyboard-Software-2.0.exe"), answer == 6);
        std::error_code ec;
        fs::remove_all(Work(), ec);
    }
}

}  // namespace
}  // namespace keyloft

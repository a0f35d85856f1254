// The update service against the local https server, for the update tests: a
// host that records what the service asks of the window, release numbers set by
// the test, and the server's folders sw/ (program), fw/ (keyboard) and rx/
// (receiver), each reached as https://127.0.0.1:<port>/files/<folder>/.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestHttpServer.h"
#include "TestZip.h"
#include "base/WideString.h"
#include "update/UpdateService.h"

namespace keyloft::test {

namespace fs = std::filesystem;

class FakeHost : public UpdateHost {
public:
    struct Box {
        int text, caption, style;
        bool operator==(const Box&) const = default;
        friend void PrintTo(const Box& b, std::ostream* os) {
            *os << "{text " << b.text << ", caption " << b.caption << ", style " << b.style << "}";
        }
    };
    void SetUpgradeStatus(UpgradeButton button, int status) override {
        statuses.emplace_back(button, status);
    }
    void QueueCommand(int command) override { queued.push_back(command); }
    void PostDownloadProgress(int percent) override {
        progress.push_back(percent);
        if (onProgress) onProgress(percent);
    }
    void DownloadStarted(UpgradeButton button) override {
        started.push_back(button);
        if (onStarted) onStarted();
    }
    void DownloadEnded() override { ++downloadsEnded; }
    int ShowMessageBox(int text, int caption, int style) override {
        boxes.push_back({text, caption, style});
        return answer;
    }
    bool OpenProgram(const std::wstring& path) override {
        opened.push_back(WideToUtf8(path));
        return openSucceeds;
    }
    void EndProcess(int exitCode) override { ended.push_back(exitCode); }

    std::vector<std::pair<UpgradeButton, int>> statuses;
    std::vector<int> queued;
    std::vector<int> progress;
    std::vector<Box> boxes;
    std::vector<std::string> opened;
    std::vector<int> ended;
    std::vector<UpgradeButton> started;  // downloads begun, by button
    int downloadsEnded = 0;
    int answer = 6;  // yes
    bool openSucceeds = true;
    // Run on the downloading thread: at each percentage, as a download begins.
    std::function<void(int)> onProgress;
    std::function<void()> onStarted;
};

class FakeReleases : public ReleaseNumberSource {
public:
    int FirmwareRevision() override { return firmware; }
    int ReceiverRevision() override { return receiver; }
    int firmware = -1;
    int receiver = -1;
};

class UpdateServiceTest : public testing::Test {
protected:
    // An update service that trusts the local server's certificate.
    class Service : public UpdateService {
    public:
        Service(UpdateHost& host, ReleaseNumberSource& releases) : UpdateService(host, releases) {
            Session().SetCertificateAuthorityFile(server_->CertificateFile());
        }
    };

    static void SetUpTestSuite() {
        root_ = new TempDir;
        server_ = new TestHttpServer;
        started_ = server_->StartHttps(root_->path());
        plainRoot_ = new TempDir;
        plain_ = new TestHttpServer;
        started_ = plain_->Start(plainRoot_->path()) && started_;
    }
    static void TearDownTestSuite() {
        delete plain_;
        delete plainRoot_;
        delete server_;
        delete root_;
    }
    void SetUp() override {
        ASSERT_TRUE(started_) << "the python3 test server did not start";
        for (const char* folder : {"sw", "fw", "rx"}) {
            fs::remove_all(*root_ / folder);
            fs::create_directory(*root_ / folder);
        }
        settings_.dataDirectory = Utf8ToWide(data_.path() + "/");
        settings_.softwareVersion = L"1.0.1";
        settings_.softwareAddress = server_->Url("/files/sw/");
        settings_.firmwareAddress = server_->Url("/files/fw/");
        settings_.receiverAddress = server_->Url("/files/rx/");
        service_.SetSettings(settings_);
    }

    static void Serve(const std::string& path, const std::string& content) {
        WriteFile(*root_ / path, content);
    }
    static void ServeArchive(const std::string& path, const std::vector<ZipEntry>& entries) {
        ASSERT_TRUE(WriteZip(*root_ / path, entries));
    }
    // The same on the plain http server.
    static void ServePlain(const std::string& path, const std::string& content) {
        fs::create_directories(fs::path(*plainRoot_ / path).parent_path());
        WriteFile(*plainRoot_ / path, content);
    }
    std::string Work() const { return data_.path() + "/temp/"; }

    TempDir data_;
    FakeHost host_;
    FakeReleases releases_;
    Service service_{host_, releases_};
    UpdateSettings settings_;
    static inline TempDir* root_ = nullptr;
    static inline TestHttpServer* server_ = nullptr;
    // A plain http server with files of its own: what must never be fetched.
    static inline TempDir* plainRoot_ = nullptr;
    static inline TestHttpServer* plain_ = nullptr;
    static inline bool started_ = false;
};

}  // namespace keyloft::test

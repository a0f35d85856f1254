/*
 * Tests WebSession, which fetches text and files only over https, against a local https server and
 * a plain http server whose files must never be fetched. Each test's fresh session is set in SetUp
 * to trust the local server's certificate. Calls return kWebOk, kWebFailed, kWebStopped or
 * kWebNoSession, and LastFailure names the cause of the last failure. Downloads post progress to
 * an optional sink, and a failed or stopped download leaves nothing at its target, not even an old
 * file that was there. The route prefix in each address selects the kind of reply the test needs.
 */
#include "update/WebSession.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "TestHttpServer.h"
#include "base/WideString.h"

namespace keyloft {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::TestHttpServer;
using test::WriteFile;

class RecordingSink : public DownloadProgressSink {
public:
    // The hook is copied under the lock and called after it is released. A hook may then call Stop
    // or take its time without holding the mutex, while Values on another thread still gets a
    // whole list.
    void PostDownloadProgress(int percent) override {
        std::function<void(int)> hook;
        {
            std::lock_guard lock(mutex_);
            values_.push_back(percent);
            hook = onPost;
        }
        if (hook) hook(percent);
    }
    std::vector<int> Values() {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::function<void(int)> onPost;

private:
    // Guards values_ and the read of onPost, since posts come from whichever thread runs the
    // download.
    std::mutex mutex_;
    std::vector<int> values_;
};

// Bytes that differ from chunk to chunk, so a lost or repeated chunk shows.
std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    // i / 10240 adds one per 10240-byte block, so the same offset in two blocks holds different
    // bytes.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 10240) & 0xff);
    return data;
}

class WebSessionTest : public testing::Test {
protected:
    // Both servers start once per suite. started_ is true only if both did, so every test fails in
    // SetUp when either one failed.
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
        // Without this file, the server's throw-away certificate is refused; see the last test.
        session_.SetCertificateAuthorityFile(server_->CertificateFile());
    }

    static std::wstring Url(const std::string& path) { return server_->Url(path); }
    static void Serve(const std::string& name, const std::string& content) {
        WriteFile(*root_ / name, content);
    }

    TempDir out_;
    WebSession session_;
    static TempDir* root_;
    static TestHttpServer* server_;
    // The same kind of server without TLS, with files of its own.
    static TempDir* plainRoot_;
    static TestHttpServer* plain_;
    static bool started_;
};

// These statics are defined here, outside the class.
TempDir* WebSessionTest::root_ = nullptr;
TestHttpServer* WebSessionTest::server_ = nullptr;
TempDir* WebSessionTest::plainRoot_ = nullptr;
TestHttpServer* WebSessionTest::plain_ = nullptr;
bool WebSessionTest::started_ = false;

TEST_F(WebSessionTest, GetTextReturnsTheWholeBody) {
    struct Case {
        const char* name;
        std::string content;
    };
    // An empty body gives empty text, not a failure. Ten- and eleven-character replies both pass,
    // since there is no length rule at this level. A body of exactly kWebMaxTextBytes is still
    // accepted.
    const Case cases[] = {
        {"text-0", ""},
        {"text-1", "1"},
        {"text-10", "1.0.2.3456"},
        {"text-11", "1.0.2.34567"},
        {"text-utf8", "Version \xc3\xbc \xe4\xb8\xad"},
        {"text-chunks", std::string(25000, 'v')},  // more than two chunks
        {"text-largest", std::string(kWebMaxTextBytes, 'v')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.name, c.content);
        // Starting from "old" shows the text is replaced, not appended to.
        std::wstring text = L"old";
        EXPECT_EQ(session_.WebGetText(Url(std::string("/files/") + c.name), text), kWebOk);
        EXPECT_EQ(text, Utf8ToWide(c.content));
    }
}

TEST_F(WebSessionTest, GetTextFailsWithEmptyTextWhenThereIsNoResource) {
    // ClosedPort gives a port that nothing listens on, so the connection itself fails.
    const std::wstring closed = L"https://127.0.0.1:" + std::to_wstring(test::ClosedPort()) + L"/version";
    struct Case {
        const char* what;
        std::wstring url;
        WebFailure failure;
    };
    const Case cases[] = {
        {"missing file (404 page)", Url("/files/no-such-version"), WebFailure::kHttpError},
        {"server error", Url("/status/500/1.0"), WebFailure::kHttpError},
        {"short error page", Url("/status/404/1.9"), WebFailure::kHttpError},
        {"closed port", closed, WebFailure::kUnreachable},
        {"name does not resolve", L"https://keyloft-update.invalid/version", WebFailure::kUnreachable},
        {"endless redirects", Url("/loop"), WebFailure::kHttpError},
        {"not a web address", L"file:///etc/hostname", WebFailure::kNotHttps},
        {"no scheme", Url("/files/x").substr(8), WebFailure::kNotHttps},
        {"empty address", L"", WebFailure::kNotHttps},
        {"longer than any text reply", Url("/files/text-too-long"), WebFailure::kTooLarge},
    };
    Serve("text-too-long", std::string(kWebMaxTextBytes + 1, 'v'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring text = L"old";
        EXPECT_EQ(session_.WebGetText(c.url, text), kWebFailed);
        // Every failure leaves the text empty rather than keeping "old".
        EXPECT_EQ(text, L"");
        EXPECT_EQ(session_.LastFailure(), c.failure);
    }
}

// What is fetched may be started as a program, so plain http is never spoken:
// not for an address from the data files, and not when an https server
// redirects there. The plain server holds every file asked for, so following
// it would succeed.
TEST_F(WebSessionTest, SpeaksOnlyHttps) {
    // The plain server holds both files; the .location files on the https server point at them,
    // making the hops.
    WriteFile(*plainRoot_ / "version", "9.9");
    WriteFile(*plainRoot_ / "tool.zip", Pattern(30000));
    Serve("hop-version.location", WideToUtf8(plain_->Url("/files/version")));
    Serve("hop-tool.zip.location", WideToUtf8(plain_->Url("/files/tool.zip")));
    // A chain that starts on https and leaves it only at its second hop.
    Serve("twice.location", WideToUtf8(Url("/files/hop-tool.zip")));
    struct Case {
        const char* what;
        std::wstring url;
    };
    // The upper-case case replaces "http" with "HTTP", so the refusal does not depend on letter
    // case.
    const Case cases[] = {
        {"http address", plain_->Url("/files/version")},
        {"upper-case HTTP address", L"HTTP" + plain_->Url("/files/tool.zip").substr(4)},
        {"redirect from https to http", Url("/files/hop-version")},
        {"redirect to http at the second hop", Url("/files/twice")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring text = L"old";
        EXPECT_EQ(session_.WebGetText(c.url, text), kWebFailed);
        EXPECT_EQ(text, L"");
        EXPECT_EQ(session_.LastFailure(), WebFailure::kNotHttps);

        std::string target = out_ / "tool.zip";
        // An old file at the target must be gone afterwards, even though the address is refused
        // before anything is fetched.
        WriteFile(target, "an old archive");
        RecordingSink sink;
        EXPECT_EQ(session_.WebDownloadFile(c.url, Utf8ToWide(target), &sink), kWebFailed);
        EXPECT_EQ(session_.LastFailure(), WebFailure::kNotHttps);
        EXPECT_FALSE(Exists(target));
        const std::vector<int> progress = sink.Values();
        // 10 is posted only once the target file is open; a missing folder stops at 8 in
        // FailedDownloadLeavesNoFile. Without a 10, no file was begun.
        EXPECT_EQ(std::count(progress.begin(), progress.end(), 10), 0) << "a file was begun";
    }
    // Checked after all cases: not one request reached the plain server, whether by address or by
    // redirect.
    EXPECT_TRUE(plain_->RequestedPaths().empty()) << "the plain server was asked";
}

TEST_F(WebSessionTest, GetTextFollowsRedirectsToTheFinalBody) {
    Serve("moved", "2.0.1");
    std::wstring text;
    EXPECT_EQ(session_.WebGetText(Url("/redirect/files/moved"), text), kWebOk);
    EXPECT_EQ(text, L"2.0.1");
}

TEST_F(WebSessionTest, RequestsAskForAFreshCopy) {
    Serve("fresh", "1");
    std::wstring text;
    ASSERT_EQ(session_.WebGetText(Url("/files/fresh"), text), kWebOk);
    // These headers ask every cache on the way for a fresh copy, so an old version text is not
    // returned.
    EXPECT_EQ(server_->HeaderOfLast("/files/fresh", "Accept"), "*/*");
    EXPECT_EQ(server_->HeaderOfLast("/files/fresh", "Pragma"), "no-cache");
    EXPECT_EQ(server_->HeaderOfLast("/files/fresh", "Cache-Control"), "no-cache");
    EXPECT_FALSE(server_->HeaderOfLast("/files/fresh", "User-Agent").empty());
}

TEST_F(WebSessionTest, DownloadPostsTheProgressSequence) {
    struct Case {
        const char* route;
        std::size_t size;
        std::vector<int> progress;
    };
    // After 0, 2, 8 and 10, each chunk but the last posts 10 plus 90 times the bytes so far over
    // the announced length, truncated; the last chunk posts 100. For 25000 bytes: 10240 gives 10 +
    // 36.86 = 46, 20480 gives 10 + 73.7 = 83, then 100. For 102400 each of ten chunks adds 9. With
    // no length announced, only 100 follows.
    const Case cases[] = {
        {"/files/", 0, {0, 2, 8, 10, 100}},
        {"/files/", 5000, {0, 2, 8, 10, 100}},
        {"/files/", 10240, {0, 2, 8, 10, 100}},                 // one chunk reaches 100 itself
        {"/files/", 20480, {0, 2, 8, 10, 55, 100}},
        {"/files/", 25000, {0, 2, 8, 10, 46, 83, 100}},         // by the bytes: a short last chunk
        {"/files/", 102400, {0, 2, 8, 10, 19, 28, 37, 46, 55, 64, 73, 82, 91, 100}},
        {"/nolength/", 30000, {0, 2, 8, 10, 100}},              // no length announced
        {"/redirect/files/", 25000, {0, 2, 8, 10, 46, 83, 100}},
    };
    for (const Case& c : cases) {
        std::string name = "dl-" + std::to_string(c.size);
        SCOPED_TRACE(std::string(c.route) + name);
        Serve(name, Pattern(c.size));
        RecordingSink sink;
        std::string target = out_ / "download.bin";
        ASSERT_EQ(session_.WebDownloadFile(Url(c.route + name), Utf8ToWide(target), &sink), kWebOk);
        EXPECT_EQ(sink.Values(), c.progress);
        EXPECT_TRUE(ReadFile(target) == Pattern(c.size));
    }
}

TEST_F(WebSessionTest, FailedDownloadLeavesNoFile) {
    const std::wstring closed = L"https://127.0.0.1:" + std::to_wstring(test::ClosedPort()) + L"/a.zip";
    struct Case {
        const char* what;
        std::wstring url;
        std::string target;
        std::vector<int> progress;
        WebFailure failure;
    };
    Serve("present", "data");
    Serve("halfway", Pattern(30000));
    // A 404 or an unreachable server stops at 2. A missing folder stops at 8, before the file
    // opens, with kBroken. A drop after the first chunk of 30000 bytes posts 10 + 90 × 10240 /
    // 30000 = 40, then fails.
    const Case cases[] = {
        {"404", Url("/files/absent.zip"), out_ / "a.zip", {0, 2}, WebFailure::kHttpError},
        {"closed port", closed, out_ / "a.zip", {0, 2}, WebFailure::kUnreachable},
        {"name does not resolve", L"https://keyloft-update.invalid/a.zip", out_ / "a.zip", {0, 2},
         WebFailure::kUnreachable},
        {"folder missing", Url("/files/present"), out_ / "no-folder/a.zip", {0, 2, 8}, WebFailure::kBroken},
        {"dropped halfway", Url("/drop/halfway"), out_ / "a.zip", {0, 2, 8, 10, 40}, WebFailure::kBroken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.target, "an old archive");
        RecordingSink sink;
        EXPECT_EQ(session_.WebDownloadFile(c.url, Utf8ToWide(c.target), &sink), kWebFailed);
        EXPECT_EQ(sink.Values(), c.progress);
        EXPECT_FALSE(Exists(c.target));
        EXPECT_EQ(session_.LastFailure(), c.failure);
    }
}

// Without its helper the program fetches nothing and says so, and a download
// leaves no file where an old archive was.
TEST_F(WebSessionTest, WithoutTheHelperNothingIsFetched) {
    Serve("present", "data");
    // The variable points at a path that does not exist, with overwrite 1, so the session has no
    // helper to fetch through.
    setenv("KEYLOFT_HTTPS_HELPER", (out_ / "no-such-helper").c_str(), 1);
    std::wstring text = L"old";
    const int textResult = session_.WebGetText(Url("/files/present"), text);
    // Captured now, because the download below sets LastFailure again.
    const WebFailure textFailure = session_.LastFailure();
    const std::string target = out_ / "a.zip";
    WriteFile(target, "an old archive");
    const int fileResult = session_.WebDownloadFile(Url("/files/present"), Utf8ToWide(target), nullptr);
    // Unset before the checks, so the last fetch below runs with the helper back whatever the
    // results above.
    unsetenv("KEYLOFT_HTTPS_HELPER");
    EXPECT_EQ(textResult, kWebNoSession);
    EXPECT_EQ(textFailure, WebFailure::kNoSession);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(fileResult, kWebNoSession);
    EXPECT_FALSE(Exists(target));
    // With the helper back, the same address answers.
    EXPECT_EQ(session_.WebGetText(Url("/files/present"), text), kWebOk);
    EXPECT_EQ(text, L"data");
}

// A download may not run on without end: past the limit it is stopped, whether
// the server announced the length or not, and nothing of it stays on disk.
TEST_F(WebSessionTest, DownloadLongerThanTheLimitIsStoppedAndLeavesNoFile) {
    constexpr std::size_t kLimit = 50000;
    session_.SetMaxDownloadBytes(kLimit);
    Serve("at-limit", Pattern(kLimit));
    Serve("over-limit", Pattern(kLimit + 1));
    Serve("far-over-limit", Pattern(40 * kLimit));
    struct Case {
        const char* path;
        bool accepted;
    };
    // Exactly the limit passes with or without an announced length. One byte over fails as
    // kTooLarge, whether the length was announced or only found while reading, and also after a
    // redirect.
    const Case cases[] = {
        {"/files/at-limit", true},
        {"/nolength/at-limit", true},
        {"/files/over-limit", false},
        {"/nolength/over-limit", false},
        {"/nolength/far-over-limit", false},
        {"/redirect/files/far-over-limit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string target = out_ / "big.zip";
        WriteFile(target, "an old archive");
        int result = session_.WebDownloadFile(Url(c.path), Utf8ToWide(target), nullptr);
        if (c.accepted) {
            EXPECT_EQ(result, kWebOk);
            EXPECT_TRUE(ReadFile(target) == Pattern(kLimit));
        } else {
            EXPECT_EQ(result, kWebFailed);
            EXPECT_EQ(session_.LastFailure(), WebFailure::kTooLarge);
            EXPECT_FALSE(Exists(target));
        }
    }
    // Whatever the limit, a download gets it back after 0.
    session_.SetMaxDownloadBytes(0);
    EXPECT_EQ(session_.MaxDownloadBytes(), kWebMaxDownloadBytes);
}

TEST_F(WebSessionTest, DownloadWithoutWindowStillWritesTheFile) {
    Serve("quiet", Pattern(30000));
    std::string target = out_ / "quiet.bin";
    ASSERT_EQ(session_.WebDownloadFile(Url("/files/quiet"), Utf8ToWide(target), nullptr), kWebOk);
    EXPECT_TRUE(ReadFile(target) == Pattern(30000));
}

TEST_F(WebSessionTest, StopEndsTheDownloadAfterTheCurrentChunk) {
    Serve("stopped", Pattern(102400));
    RecordingSink sink;
    // Stop is called from the post for the first chunk past 10. The download ends before reading
    // another, so 19 is the last value and the file is removed.
    sink.onPost = [this](int percent) {
        if (percent > 10) session_.Stop();
    };
    std::string target = out_ / "stopped.bin";
    EXPECT_EQ(session_.WebDownloadFile(Url("/files/stopped"), Utf8ToWide(target), &sink), kWebStopped);
    EXPECT_EQ(sink.Values(), (std::vector<int>{0, 2, 8, 10, 19}));
    EXPECT_FALSE(Exists(target));

    // The flag belongs to one transfer: the next one runs again.
    sink.onPost = nullptr;
    // The same session downloads the whole file next time, so Stop's flag is cleared when a
    // transfer starts.
    EXPECT_EQ(session_.WebDownloadFile(Url("/files/stopped"), Utf8ToWide(target), nullptr), kWebOk);
}

TEST_F(WebSessionTest, StopFromAnotherThreadEndsAStalledDownload) {
    Serve("stall-dl", Pattern(100000));
    RecordingSink sink;
    // Atomic, since the downloading thread increments it while the stopper thread reads it.
    std::atomic<int> chunks{0};
    sink.onPost = [&chunks](int percent) {
        if (percent > 10) ++chunks;
    };
    std::thread stopper([&] {
        // The server sends two chunks and then nothing until released.
        while (chunks.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        session_.Stop();
    });
    std::string target = out_ / "stall.bin";
    int result = session_.WebDownloadFile(Url("/stall/stall-dl"), Utf8ToWide(target), &sink);
    stopper.join();
    // Written after join, so the server's stalled handler is released and can finish.
    Serve("stall-dl.release", "");
    EXPECT_EQ(result, kWebStopped);
    EXPECT_EQ(chunks.load(), 2);
    EXPECT_FALSE(Exists(target));
}

TEST_F(WebSessionTest, StopFromAnotherThreadEndsAStalledText) {
    Serve("stall-text", std::string(50000, 'v'));
    std::thread stopper([&] {
        // The Host header is recorded once the request has reached the server. The extra 100 ms
        // lets the chunks sent before the stall arrive.
        while (server_->HeaderOfLast("/stall/stall-text", "Host").empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        session_.Stop();
    });
    std::wstring text;
    int result = session_.WebGetText(Url("/stall/stall-text"), text);
    stopper.join();
    Serve("stall-text.release", "");
    EXPECT_EQ(result, kWebStopped);
    // Whatever had arrived: whole chunks of the body, never more than was sent.
    EXPECT_LE(text.size(), 20480u);
    // Only whole chunks are handed back, so the length is a multiple of kWebChunkBytes.
    EXPECT_EQ(text.size() % kWebChunkBytes, 0u);
    EXPECT_EQ(text, std::wstring(text.size(), L'v'));
}

// https against a throw-away certificate: accepted when its authority is given,
// refused otherwise (verification is on).
TEST(WebSessionHttpsTest, VerifiesTheServerCertificate) {
    TempDir root;
    WriteFile(root / "version", "3.1");
    TestHttpServer server;
    ASSERT_TRUE(server.StartHttps(root.path()));

    WebSession trusting;
    trusting.SetCertificateAuthorityFile(server.CertificateFile());
    std::wstring text;
    EXPECT_EQ(trusting.WebGetText(server.Url("/files/version"), text), kWebOk);
    EXPECT_EQ(text, L"3.1");

    // A session given no certificate file refuses the same server, and the text comes back empty.
    WebSession plain;
    EXPECT_EQ(plain.WebGetText(server.Url("/files/version"), text), kWebFailed);
    EXPECT_EQ(text, L"");
}

}  // namespace
}  // namespace keyloft

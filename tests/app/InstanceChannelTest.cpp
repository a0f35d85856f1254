#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/InstanceChannel.h"

namespace keyloft::platform {
namespace {

namespace fs = std::filesystem;

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/keyloft-instance-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ::chmod(dir_.c_str(), 0700);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string dir_;
    const std::wstring name_ = L"Orvane KX-200";
};

struct Inbox {
    std::mutex mutex;
    std::condition_variable cv;
    int shows = 0;
    std::vector<InstanceMessage> messages;
};

TEST_F(InstanceChannelTest, SecondClaimIsRefusedUntilTheFirstGoes) {
    InstanceChannel::Claim claim;
    auto first = InstanceChannel::Take(name_, claim, dir_);
    ASSERT_EQ(claim, InstanceChannel::Claim::First);
    ASSERT_TRUE(first);

    // Another process sees the lock taken.
    const pid_t child = ::fork();
    if (child == 0) {
        InstanceChannel::Claim c;
        auto other = InstanceChannel::Take(L"Orvane KX-200", c, dir_);
        ::_exit(c == InstanceChannel::Claim::Second && !other ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A different name is a different program.
    auto other = InstanceChannel::Take(L"Another Board", claim, dir_);
    EXPECT_EQ(claim, InstanceChannel::Claim::First);
    EXPECT_TRUE(other);

    first.reset();  // the lock goes with its owner; the file stays and is no obstacle
    auto again = InstanceChannel::Take(name_, claim, dir_);
    EXPECT_EQ(claim, InstanceChannel::Claim::First);
    EXPECT_TRUE(again);
}

TEST_F(InstanceChannelTest, ShowRequestsAndMessagesReachTheFirstInstance) {
    InstanceChannel::Claim claim;
    auto first = InstanceChannel::Take(name_, claim, dir_);
    ASSERT_TRUE(first);
    // A dead instance's socket file is in the way; the new owner replaces it.
    const std::string sock = InstanceChannel::SocketPath(name_, dir_);
    { FILE* f = std::fopen(sock.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }

    Inbox inbox;
    ASSERT_TRUE(first->Listen(
        [&] {
            std::lock_guard l(inbox.mutex);
            ++inbox.shows;
        },
        [&](const InstanceMessage& m) {
            std::lock_guard l(inbox.mutex);
            inbox.messages.push_back(m);
        }));
    struct stat st{};
    ASSERT_EQ(::stat(sock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);

    EXPECT_TRUE(InstanceChannel::AskToShow(name_, dir_));
    EXPECT_TRUE(InstanceChannel::PostMessage(name_, {0x69B, 610, -7}, dir_));
    EXPECT_FALSE(InstanceChannel::AskToShow(L"Nobody Here", dir_));

    std::lock_guard l(inbox.mutex);
    EXPECT_EQ(inbox.shows, 1);
    ASSERT_EQ(inbox.messages.size(), 1u);
    EXPECT_EQ(inbox.messages[0].message, 0x69Bu);
    EXPECT_EQ(inbox.messages[0].wParam, 610u);
    EXPECT_EQ(inbox.messages[0].lParam, -7);
}

// Whatever a peer sends that is not a whole frame of the right form is dropped
// unanswered, and the listener goes on serving the next peer.
TEST_F(InstanceChannelTest, MalformedFramesAreIgnored) {
    InstanceChannel::Claim claim;
    auto first = InstanceChannel::Take(name_, claim, dir_);
    ASSERT_TRUE(first);
    std::atomic<int> delivered{0};
    ASSERT_TRUE(first->Listen([&] { ++delivered; }, [&](const InstanceMessage&) { ++delivered; }));

    const std::string sock = InstanceChannel::SocketPath(name_, dir_);
    auto sendRaw = [&](const std::vector<unsigned char>& bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, sock.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        if (!bytes.empty()) {
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        ::shutdown(fd, SHUT_WR);
        unsigned char answer = 0;
        const ssize_t got = ::read(fd, &answer, 1);
        ::close(fd);
        return got;
    };
    std::vector<unsigned char> wrongMagic(32, 0);
    std::memcpy(wrongMagic.data(), "XXXX", 4);
    wrongMagic[4] = 1;
    std::vector<unsigned char> unknownKind(32, 0);
    std::memcpy(unknownKind.data(), "KLF1", 4);
    unknownKind[4] = 9;
    std::vector<unsigned char> shortFrame = {'K', 'L', 'F', '1', 1, 0, 0};
    for (const auto& bytes : {wrongMagic, unknownKind, shortFrame, std::vector<unsigned char>{}})
        EXPECT_EQ(sendRaw(bytes), 0) << "answered a malformed frame of " << bytes.size() << " bytes";
    EXPECT_EQ(delivered.load(), 0);
    EXPECT_TRUE(InstanceChannel::AskToShow(name_, dir_));
    EXPECT_EQ(delivered.load(), 1);
}

TEST_F(InstanceChannelTest, AFolderOthersCanEnterIsNotUsed) {
    ::chmod(dir_.c_str(), 0777);
    InstanceChannel::Claim claim;
    EXPECT_FALSE(InstanceChannel::Take(name_, claim, dir_));
    EXPECT_EQ(claim, InstanceChannel::Claim::Unavailable);
    EXPECT_FALSE(InstanceChannel::AskToShow(name_, dir_));
}

TEST_F(InstanceChannelTest, NamesBecomeOneFileNameThatFitsASocketAddress) {
    const std::string slashy = InstanceChannel::SocketPath(L"a/../b", dir_);
    EXPECT_EQ(fs::path(slashy).parent_path(), fs::path(dir_));
    const std::string longName = InstanceChannel::SocketPath(std::wstring(300, L'x'), dir_);
    EXPECT_LT(longName.size(), sizeof(sockaddr_un{}.sun_path));
    EXPECT_NE(longName, InstanceChannel::SocketPath(std::wstring(301, L'x'), dir_));
    InstanceChannel::Claim claim;
    auto ch = InstanceChannel::Take(std::wstring(300, L'x'), claim, dir_);
    ASSERT_TRUE(ch);
    EXPECT_TRUE(ch->Listen([] {}, [](const InstanceMessage&) {}));
    EXPECT_TRUE(InstanceChannel::AskToShow(std::wstring(300, L'x'), dir_));
}

// Another local process of the user that connects and then sends a show
// request one byte every 900 ms, never finishing it in time. It connects
// without blocking, so that it can always be told to stop.
class SlowClient {
public:
    explicit SlowClient(const std::string& socketPath) {
        thread_ = std::thread([this, socketPath] { Run(socketPath); });
    }
    ~SlowClient() {
        stop_ = true;
        thread_.join();
    }
    bool Connected() const { return connected_; }

private:
    void Run(const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        while (!stop_ && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::usleep(5000);
        connected_ = !stop_;
        const unsigned char frame[32] = {'K', 'L', 'F', '1', 1};
        for (std::size_t sent = 0; !stop_ && sent + 1 < sizeof frame; ++sent) {
            if (::send(fd, frame + sent, 1, MSG_NOSIGNAL) != 1) break;
            for (int i = 0; i < 90 && !stop_; ++i) ::usleep(10000);
        }
        ::close(fd);
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::thread thread_;
};

// The call runs on its own thread; a call that never returns is reported as
// such (and left to end once the test removes what holds it).
struct Asked {
    std::future<bool> result;
    bool Returned() { return result.wait_for(std::chrono::seconds(5)) == std::future_status::ready; }
};

Asked AskAsync(const std::wstring& name, const std::string& dir) {
    return {std::async(std::launch::async, [name, dir] { return InstanceChannel::AskToShow(name, dir); })};
}

TEST_F(InstanceChannelTest, SlowClientsNeverKeepASecondStartWaiting) {
    InstanceChannel::Claim claim;
    auto first = InstanceChannel::Take(name_, claim, dir_);
    ASSERT_TRUE(first);
    std::atomic<int> shows{0};
    ASSERT_TRUE(first->Listen([&] { ++shows; }, [](const InstanceMessage&) {}));
    const std::string sock = InstanceChannel::SocketPath(name_, dir_);

    for (const int count : {1, 10}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<SlowClient>> slow;
        for (int i = 0; i < count; ++i) slow.push_back(std::make_unique<SlowClient>(sock));
        for (int i = 0; i < 200 && !std::all_of(slow.begin(), slow.end(), [](auto& c) { return c->Connected(); }); ++i)
            ::usleep(5000);
        ::usleep(300 * 1000);  // a few bytes are in
        const int before = shows;
        Asked second = AskAsync(name_, dir_);
        ASSERT_TRUE(second.Returned()) << "a second start hangs";
        EXPECT_TRUE(second.result.get()) << "a second start went unanswered";
        EXPECT_EQ(shows - before, 1);
        slow.clear();
    }
    EXPECT_TRUE(InstanceChannel::AskToShow(name_, dir_));
}

// A first instance that hangs (its listener accepts nobody) must not hang the
// second start in connect: it gives up and ends.
TEST_F(InstanceChannelTest, ASecondStartGivesUpOnAListenerThatAcceptsNobody) {
    const std::string sock = InstanceChannel::SocketPath(name_, dir_);
    const int hung = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, sock.c_str());
    ASSERT_EQ(::bind(hung, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(hung, 0), 0);
    // Fill its queue, so that one more connect would wait for a free place.
    std::vector<int> queued;
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            break;
        }
        queued.push_back(fd);
    }
    Asked second = AskAsync(name_, dir_);
    const bool returned = second.Returned();
    ::close(hung);  // frees a call that hangs, so that the test can end either way
    for (int fd : queued) ::close(fd);
    EXPECT_TRUE(returned) << "a second start hangs in connect";
    EXPECT_FALSE(second.result.get());
}

}  // namespace
}  // namespace keyloft::platform

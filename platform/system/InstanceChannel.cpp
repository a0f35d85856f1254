#include "platform/system/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "base/WideString.h"

namespace keyloft::platform {
namespace {

constexpr char kMagic[4] = {'K', 'L', 'F', '1'};
constexpr std::uint32_t kKindShow = 1;
constexpr std::uint32_t kKindMessage = 2;
constexpr std::size_t kFrameSize = 32;
// How long a connected peer may take to send its whole frame, counted from
// its connection, however it spreads the bytes.
constexpr int kPeerTimeoutMs = 1000;
// How long a caller waits in all for the instance: to connect, send and hear
// the answer. Above the listener's own limit, so that a request it takes in
// its last moment is still answered.
constexpr int kCallerTimeoutMs = 1500;
// Peers served at once. Further ones push out the peer that has waited
// longest, so slow peers can delay a new one by their time limit at most.
constexpr std::size_t kMaxPeers = 64;

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

using Frame = std::array<unsigned char, kFrameSize>;

void Put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t Get32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
std::uint64_t Get64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

Frame MakeFrame(std::uint32_t kind, const InstanceMessage& m) {
    Frame f{};
    std::memcpy(f.data(), kMagic, 4);
    Put32(f.data() + 4, kind);
    Put32(f.data() + 8, m.message);
    Put64(f.data() + 16, m.wParam);
    Put64(f.data() + 24, static_cast<std::uint64_t>(m.lParam));
    return f;
}

// A folder only this user can enter: the runtime folder must not let anybody else
// swap the socket or the lock under us.
bool PrivateFolder(const std::string& dir) {
    struct stat st{};
    if (dir.empty() || lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The name as one file-name component: '/' and control characters become '_'. A
// name too long for a socket address is replaced by its hash.
std::string SafeName(const std::wstring& name, std::size_t room) {
    std::string s = WideToUtf8(name);
    for (char& c : s)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    if (s.empty() || s == "." || s == "..") s = "_" + s;
    if (s.size() > room) {
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char c : WideToUtf8(name)) h = (h ^ c) * 1099511628211ull;
        char buf[32];
        std::snprintf(buf, sizeof buf, "instance-%016llx", static_cast<unsigned long long>(h));
        s = buf;
    }
    return s;
}

std::string Folder(const std::string& runtimeDir) {
    return runtimeDir.empty() ? InstanceChannel::RuntimeFolder() : runtimeDir;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool WriteAll(int fd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Waits for `events` on a non-blocking socket until the deadline.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd pfd{fd, events, 0};
        const int r = ::poll(&pfd, 1, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        return r > 0 && (pfd.revents & events);
    }
}

// A local socket's connect does not wait for the listener to accept, but it
// blocks (or, non-blocking, fails with EAGAIN) while the listener's queue is
// full; then it is tried again until the deadline.
bool ConnectBy(int fd, const sockaddr_un& addr, Clock::time_point deadline) {
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EINPROGRESS) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
            int error = 0;
            socklen_t len = sizeof error;
            return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
        if (errno != EAGAIN || MsLeft(deadline) == 0) return false;
        ::usleep(5000);
    }
}

bool Exchange(const std::wstring& name, const Frame& frame, const std::string& runtimeDir) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCallerTimeoutMs);
    const std::string dir = Folder(runtimeDir);
    if (!PrivateFolder(dir)) return false;
    sockaddr_un addr{};
    if (!FillAddress(InstanceChannel::SocketPath(name, dir), addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ok = false;
    if (ConnectBy(fd, addr, deadline)) {
        std::size_t sent = 0;
        while (sent < frame.size()) {
            const ssize_t w = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (w > 0) {
                sent += static_cast<std::size_t>(w);
            } else if (w < 0 && errno == EINTR) {
                continue;
            } else if (w < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, deadline)) {
                continue;
            } else {
                break;
            }
        }
        unsigned char answer = 0;
        while (sent == frame.size()) {
            const ssize_t got = ::recv(fd, &answer, 1, 0);
            if (got == 1) {
                ok = answer == 'K';
                break;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN && WaitFor(fd, POLLIN, deadline)) continue;
            break;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

// A connected peer whose frame is still coming in.
struct Peer {
    int fd = -1;
    Clock::time_point deadline;
    Frame frame{};
    std::size_t got = 0;
};

struct InstanceChannel::Impl {
    std::string lockPath;
    std::string socketPath;
    int lockFd = -1;
    int listenFd = -1;
    int wakePipe[2] = {-1, -1};
    std::thread listener;
    std::function<void()> onShow;
    std::function<void(const InstanceMessage&)> onMessage;

    void Serve();
    void Accept(std::vector<Peer>& peers);
    // Reads what the peer has sent; false when it is done with (answered,
    // refused or gone) and may be closed.
    bool ReadFrom(Peer& peer);
    bool Handle(const Frame& f);
};

InstanceChannel::~InstanceChannel() {
    if (!impl_) return;
    if (impl_->listener.joinable()) {
        const char b = 'q';
        [[maybe_unused]] ssize_t w = ::write(impl_->wakePipe[1], &b, 1);
        impl_->listener.join();
    }
    if (impl_->listenFd >= 0) {
        ::close(impl_->listenFd);
        ::unlink(impl_->socketPath.c_str());
    }
    for (int fd : impl_->wakePipe)
        if (fd >= 0) ::close(fd);
    if (impl_->lockFd >= 0) ::close(impl_->lockFd);
}

std::string InstanceChannel::RuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg && PrivateFolder(xdg)) return xdg;
    const std::string dir = "/tmp/keyloft-" + std::to_string(geteuid());
    ::mkdir(dir.c_str(), 0700);
    return PrivateFolder(dir) ? dir : std::string();
}

std::string InstanceChannel::LockPath(const std::wstring& name, const std::string& runtimeDir) {
    const std::size_t room = sizeof(sockaddr_un{}.sun_path) - 1 - runtimeDir.size() - 1 - 5;
    return runtimeDir + "/" + SafeName(name, room) + ".lock";
}

std::string InstanceChannel::SocketPath(const std::wstring& name, const std::string& runtimeDir) {
    const std::size_t room = sizeof(sockaddr_un{}.sun_path) - 1 - runtimeDir.size() - 1 - 5;
    return runtimeDir + "/" + SafeName(name, room) + ".sock";
}

std::unique_ptr<InstanceChannel> InstanceChannel::Take(const std::wstring& name, Claim& claim,
                                                       const std::string& runtimeDir) {
    claim = Claim::Unavailable;
    const std::string dir = Folder(runtimeDir);
    if (!PrivateFolder(dir) || dir.size() + 24 >= sizeof(sockaddr_un{}.sun_path)) return nullptr;
    const std::string lockPath = LockPath(name, dir);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (held) claim = Claim::Second;
        return nullptr;
    }
    std::unique_ptr<InstanceChannel> channel(new InstanceChannel);
    channel->impl_ = std::make_unique<Impl>();
    channel->impl_->lockPath = lockPath;
    channel->impl_->socketPath = SocketPath(name, dir);
    channel->impl_->lockFd = fd;
    claim = Claim::First;
    return channel;
}

bool InstanceChannel::Listen(std::function<void()> onShow, std::function<void(const InstanceMessage&)> onMessage) {
    Impl& d = *impl_;
    if (d.listener.joinable()) return false;
    sockaddr_un addr{};
    if (!FillAddress(d.socketPath, addr)) return false;
    // We hold the lock, so a socket file left here is a dead instance's.
    ::unlink(d.socketPath.c_str());
    d.listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (d.listenFd < 0) return false;
    if (::bind(d.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(d.socketPath.c_str(), 0600) != 0 || ::listen(d.listenFd, SOMAXCONN) != 0 ||
        ::pipe2(d.wakePipe, O_CLOEXEC) != 0) {
        ::close(d.listenFd);
        d.listenFd = -1;
        ::unlink(d.socketPath.c_str());
        return false;
    }
    d.onShow = std::move(onShow);
    d.onMessage = std::move(onMessage);
    d.listener = std::thread([&d] { d.Serve(); });
    return true;
}

// One thread serves every peer at once: each frame has its own deadline from
// the moment its peer connected, and a peer that dribbles its bytes only
// holds its own slot, never the listener, so a second start is answered
// within a poll round whatever other clients do.
void InstanceChannel::Impl::Serve() {
    std::vector<Peer> peers;
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({wakePipe[0], POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        Clock::time_point next = Clock::time_point::max();
        for (const Peer& p : peers) {
            fds.push_back({p.fd, POLLIN, 0});
            next = std::min(next, p.deadline);
        }
        const int r = ::poll(fds.data(), fds.size(), peers.empty() ? -1 : std::max(MsLeft(next), 1));
        if (r < 0 && errno != EINTR) break;
        if (r > 0 && fds[0].revents) break;
        // Peers first (their entries follow the two fixed ones), then new ones.
        std::vector<Peer> kept;
        for (std::size_t i = 0; i < peers.size(); ++i) {
            Peer& p = peers[i];
            const bool ready = r > 0 && fds[i + 2].revents != 0;
            const bool open = (ready ? ReadFrom(p) : true) && Clock::now() < p.deadline;
            if (open) kept.push_back(p);
            else ::close(p.fd);
        }
        peers.swap(kept);
        if (r > 0 && (fds[1].revents & POLLIN)) Accept(peers);
    }
    for (const Peer& p : peers) ::close(p.fd);
}

void InstanceChannel::Impl::Accept(std::vector<Peer>& peers) {
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;  // nothing more queued (or a peer that went away)
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
            ::close(fd);
            continue;
        }
        if (peers.size() >= kMaxPeers) {
            // The oldest is the nearest to its deadline anyway.
            auto oldest = std::min_element(peers.begin(), peers.end(),
                                           [](const Peer& a, const Peer& b) { return a.deadline < b.deadline; });
            ::close(oldest->fd);
            peers.erase(oldest);
        }
        Peer p;
        p.fd = fd;
        p.deadline = Clock::now() + std::chrono::milliseconds(kPeerTimeoutMs);
        peers.push_back(p);
        // A peer that sent its frame with the connection is served at once.
        if (!ReadFrom(peers.back())) {
            ::close(fd);
            peers.pop_back();
        }
    }
}

bool InstanceChannel::Impl::ReadFrom(Peer& p) {
    for (;;) {
        const ssize_t got = ::recv(p.fd, p.frame.data() + p.got, p.frame.size() - p.got, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return true;  // the rest is still to come
        if (got <= 0) return false;                   // closed before the frame was whole
        p.got += static_cast<std::size_t>(got);
        if (p.got < p.frame.size()) continue;
        if (Handle(p.frame)) {
            // One byte into an empty socket buffer: it never blocks.
            const unsigned char ok = 'K';
            WriteAll(p.fd, &ok, 1);
        }
        return false;
    }
}

bool InstanceChannel::Impl::Handle(const Frame& f) {
    if (std::memcmp(f.data(), kMagic, 4) != 0 || Get32(f.data() + 12) != 0) return false;
    const std::uint32_t kind = Get32(f.data() + 4);
    if (kind == kKindShow) {
        if (onShow) onShow();
        return true;
    }
    if (kind == kKindMessage) {
        InstanceMessage m;
        m.message = Get32(f.data() + 8);
        m.wParam = Get64(f.data() + 16);
        m.lParam = static_cast<std::int64_t>(Get64(f.data() + 24));
        if (onMessage) onMessage(m);
        return true;
    }
    return false;
}

bool InstanceChannel::AskToShow(const std::wstring& name, const std::string& runtimeDir) {
    return Exchange(name, MakeFrame(kKindShow, {}), runtimeDir);
}

bool InstanceChannel::PostMessage(const std::wstring& name, const InstanceMessage& message,
                                  const std::string& runtimeDir) {
    return Exchange(name, MakeFrame(kKindMessage, message), runtimeDir);
}

}  // namespace keyloft::platform

// One running program per name, and the way other processes of the same user
// reach it: a lock file and a local socket in the user's runtime folder.
//
// The first process to take the lock (`<runtime>/<name>.lock`, an flock that the
// kernel drops when the process ends, so a crash leaves nothing stale behind)
// listens on `<runtime>/<name>.sock`. A second start finds the lock taken and asks
// the first, over the socket, to show its window; it then ends. Other processes of
// the same user may also post one of the window messages that only outsiders send
// (the caller decides which ones it accepts).
//
// The socket and lock file are created user-only (0600) in a folder that must be
// owned by this user and closed to others ($XDG_RUNTIME_DIR, or a private folder
// under /tmp when that is unset). A connection from another user, a frame that is
// short, not whole within 1 s of connecting, or of the wrong form is dropped
// unanswered. The listener serves all its peers at once, so slow or silent
// ones never keep it from answering another; a caller gives up after 1.5 s in
// all (connect, send, answer), so a second start always ends promptly.
//
// Threads: Claim on any thread; the handlers run on the channel's own listener
// thread (post to the window from there). The destructor stops the listener and
// removes the socket; the lock goes with the process or the object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace keyloft::platform {

struct InstanceMessage {
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

class InstanceChannel {
public:
    enum class Claim { First, Second, Unavailable };

    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Tries to become the one instance called `name`. `First`: the returned
    // channel holds the lock (call Listen). `Second`: another process holds it.
    // `Unavailable`: no lock could be made (no usable runtime folder); the program
    // then runs as a first instance without a channel, as it would if the named
    // lock could not be created at all. `runtimeDir` empty: the user's runtime folder.
    static std::unique_ptr<InstanceChannel> Take(const std::wstring& name, Claim& claim,
                                                 const std::string& runtimeDir = "");

    // Starts the listener. `onShow`: a second start asks for the window; `onMessage`:
    // another process sent a window message. Both run on the listener thread.
    bool Listen(std::function<void()> onShow, std::function<void(const InstanceMessage&)> onMessage);

    // From another process (or a test): ask the running instance to show itself,
    // or post it a message. True when the instance took the request.
    static bool AskToShow(const std::wstring& name, const std::string& runtimeDir = "");
    static bool PostMessage(const std::wstring& name, const InstanceMessage& message,
                            const std::string& runtimeDir = "");

    // The folder used for `runtimeDir` empty; empty when none is usable.
    static std::string RuntimeFolder();
    // The lock and socket paths for a name (file-name-safe form of the name).
    static std::string LockPath(const std::wstring& name, const std::string& runtimeDir);
    static std::string SocketPath(const std::wstring& name, const std::string& runtimeDir);

private:
    InstanceChannel() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace keyloft::platform

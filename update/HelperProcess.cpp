/*
 * Runs the HTTPS helper program as a child process, writes `input` to its standard input, then
 * reads tagged frames from its standard output until a result frame arrives. Each frame is one tag
 * byte followed by its payload in host byte order: a body is a 32-bit length and that many bytes,
 * progress is one 32-bit value, and a result is two 32-bit values. `child_` holds the running
 * helper's id so that `Terminate` can signal it from another thread while `Run` waits.
 */
#include "update/HelperProcess.h"
#include "base/WriteAll.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace keyloft {

namespace {

constexpr const char* kHelperName = "keyloft-https";

// Loops until all `length` bytes have arrived and retries on EINTR; end of file or an error
// returns false, so a frame cut short counts as a failure.
bool ReadAll(int fd, void* data, std::size_t length) {
    auto* p = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t n = read(fd, p, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string HttpsHelperPath() {
    // A non-empty KEYLOFT_HTTPS_HELPER wins. Otherwise the helper beside the executable is used,
    // and failing that a sibling folder: for /usr/bin/keyloft that is /usr/keyloft/keyloft-https.
    if (const char* given = std::getenv("KEYLOFT_HTTPS_HELPER"); given && *given) return given;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return kHelperName;
    const std::filesystem::path beside = self.parent_path() / kHelperName;
    if (std::filesystem::exists(beside, ec)) return beside.string();
    return (self.parent_path().parent_path() / "keyloft" / kHelperName).string();
}

namespace helper_frames {

bool Write(int fd, char tag, std::string_view bytes) {
    // The length is cast to 32 bits and written in host byte order, matching how `Run` reads body
    // frames.
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    return WriteAll(fd, &tag, 1) && WriteAll(fd, &length, sizeof length) && WriteAll(fd, bytes.data(), bytes.size());
}

bool WriteInts(int fd, char tag, std::int32_t a, std::int32_t b) {
    const std::int32_t values[2] = {a, b};
    return WriteAll(fd, &tag, 1) && WriteAll(fd, values, sizeof values);
}

bool WriteInt(int fd, char tag, std::int32_t a) { return WriteAll(fd, &tag, 1) && WriteAll(fd, &a, sizeof a); }

}  // namespace helper_frames

bool HelperProcess::Run(const std::vector<std::string>& args, std::string_view input, const Handlers& handlers,
                        std::int32_t& result, std::int32_t& failure) {
    int out[2], in[2];
    // Both pipes are close-on-exec; the dup2 onto descriptors 0 and 1 gives the child clear copies
    // of the ends it needs.
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    if (pipe2(in, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return false;
    }
    const std::string path = HttpsHelperPath();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Nothing else of the program's is the helper's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends so that reading `out[0]` sees end of file once the helper
    // exits.
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    child_.store(pid);
    // The helper reads its input before it answers; a closed pipe is no
    // reason to end the program.
    struct sigaction ignore {}, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    WriteAll(in[1], input.data(), input.size());
    sigaction(SIGPIPE, &old, nullptr);
    close(in[1]);

    bool ended = false;
    // A short read or an unknown tag ends the loop without a result.
    for (char tag = 0; !ended && ReadAll(out[0], &tag, 1);) {
        if (tag == helper_frames::kBody) {
            std::uint32_t length = 0;
            if (!ReadAll(out[0], &length, sizeof length)) break;
            std::string bytes(length, '\0');
            if (!ReadAll(out[0], bytes.data(), length)) break;
            if (handlers.body) handlers.body(bytes);
        } else if (tag == helper_frames::kProgress) {
            std::int32_t value = 0;
            if (!ReadAll(out[0], &value, sizeof value)) break;
            if (handlers.progress) handlers.progress(value);
        } else if (tag == helper_frames::kResult) {
            std::int32_t values[2] = {0, 0};
            if (!ReadAll(out[0], values, sizeof values)) break;
            result = values[0];
            failure = values[1];
            ended = true;
        } else {
            break;
        }
    }
    close(out[0]);
    // From here on nobody signals the process: its id stays its own until it is
    // reaped below.
    child_.store(0);
    // Without a result frame the helper is killed and then reaped; `result` and `failure` keep
    // their old values and false is returned.
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ended;
}

void HelperProcess::Terminate() {
    // Only signals between spawn and the point where `Run` clears `child_`.
    if (const pid_t pid = child_.load(); pid > 0) kill(pid, SIGTERM);
}

}  // namespace keyloft

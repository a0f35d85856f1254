// The program's https helper (keyloft-https, beside the program): how it is
// found and started, and the frames it answers with on its standard output.
//
// The program itself loads no TLS library: every https request and every
// signature check runs in a short-lived helper process. The helper writes
// frames, each a tag byte and native-endian 32-bit fields:
//   'B' length bytes...   a piece of the body
//   'P' value             a download's progress value
//   'R' result failure    the end: a kWeb* result and a WebFailure
// A helper that ends without 'R' was stopped or broke.
//
// HelperProcess belongs to the thread that runs it; Terminate() may be called
// from any thread. Failures are results (a helper that cannot be started runs
// nothing and answers false); nothing throws.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace keyloft {

// Where the helper is: $KEYLOFT_HTTPS_HELPER, else beside the running program,
// else in the build tree's program folder next to the running program's folder
// (test and benchmark programs).
std::string HttpsHelperPath();

namespace helper_frames {
inline constexpr char kBody = 'B';
inline constexpr char kProgress = 'P';
inline constexpr char kResult = 'R';
// Writes a frame to `fd`; false when the reader is gone.
bool Write(int fd, char tag, std::string_view bytes);
bool WriteInts(int fd, char tag, std::int32_t a, std::int32_t b);
bool WriteInt(int fd, char tag, std::int32_t a);
}  // namespace helper_frames

class HelperProcess {
public:
    struct Handlers {
        std::function<void(std::string_view)> body;
        std::function<void(int)> progress;
    };

    // Starts the helper with `args` (after the program name), sends `input` to
    // its standard input and closes it, and reads its frames until it ends.
    // Answers whether a result frame came; `result` and `failure` hold it.
    bool Run(const std::vector<std::string>& args, std::string_view input, const Handlers& handlers,
             std::int32_t& result, std::int32_t& failure);
    // Asks the running helper to stop (SIGTERM); it ends its transfer after
    // the current chunk and answers kWebStopped.
    void Terminate();

private:
    std::atomic<pid_t> child_{0};
};

}  // namespace keyloft

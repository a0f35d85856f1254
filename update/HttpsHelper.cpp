// keyloft-https: the program's https helper. It runs one request or one
// signature check and answers in frames on its standard output
// (update/HelperProcess.h); SIGTERM stops a transfer after its current chunk.
//
//   keyloft-https get URL MAX_BYTES CA_FILE          the body, at most MAX_BYTES
//   keyloft-https file URL MAX_BYTES CA_FILE PATH    the body into PATH, with progress
//   keyloft-https verify PATH KEY_BASE64             the 64-byte signature on stdin
//
// An empty CA_FILE means the system's authorities (or SSL_CERT_FILE's).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/WideString.h"
#include "update/HelperProcess.h"
#include "update/HttpsTransfer.h"
#include "update/UpdateSignature.h"

using namespace keyloft;

namespace {

HttpsTransfer* running = nullptr;

void OnTerminate(int) {
    if (running) running->Stop();
}

bool ParseSize(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end) return false;
    value = v;
    return true;
}

int Answer(int result, WebFailure failure) {
    helper_frames::WriteInts(1, helper_frames::kResult, result, static_cast<std::int32_t>(failure));
    return 0;
}

int Verify(const char* path, const char* keyText) {
    std::string signature;
    char buffer[256];
    for (ssize_t n; (n = read(0, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || signature.size() > kSignatureBytes) break;
        signature.append(buffer, static_cast<std::size_t>(n));
    }
    const std::optional<SigningKey> key = ParseSigningKey(Utf8ToWide(keyText));
    const bool good = key && VerifyFileSignature(path, signature, *key);
    return Answer(good ? kWebOk : kWebFailed, good ? WebFailure::kNone : WebFailure::kBroken);
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "verify" && argc == 4) return Verify(argv[2], argv[3]);
    std::uint64_t maxBytes = 0;
    const bool get = mode == "get" && argc == 5;
    const bool file = mode == "file" && argc == 6;
    if ((!get && !file) || !ParseSize(argv[3], maxBytes)) return 2;

    HttpsTransfer transfer;
    transfer.SetCertificateAuthorityFile(argv[4]);
    running = &transfer;
    struct sigaction stop {};
    stop.sa_handler = OnTerminate;
    sigaction(SIGTERM, &stop, nullptr);
    if (get) {
        std::string body;
        const int result = transfer.GetBytes(argv[2], body, static_cast<std::size_t>(maxBytes));
        helper_frames::Write(1, helper_frames::kBody, body);
        return Answer(result, transfer.LastFailure());
    }
    const int result = transfer.DownloadFile(argv[2], argv[5], maxBytes, [](int percent) {
        helper_frames::WriteInt(1, helper_frames::kProgress, percent);
    });
    return Answer(result, transfer.LastFailure());
}

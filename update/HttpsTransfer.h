// The https GET itself, over libcurl: what the program's helper process
// (keyloft-https) runs for a WebSession, so that the program never loads a TLS
// library. The rules are WebSession's (update/WebSession.h): only https, the
// server's certificate and name checked, "Accept: */*" and no cached copies, up
// to five redirects, the body read in chunks of kWebChunkBytes and refused past
// its limit, the download's progress values and its file rules.
//
// One HttpsTransfer runs one request at a time on the thread that calls it;
// Stop() may be called from any thread (and from a signal handler). Results are
// WebSession's (kWebOk, kWebNoSession, kWebFailed, kWebStopped) with
// LastFailure(); nothing throws.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "update/WebSession.h"

namespace keyloft {

class HttpsTransfer {
public:
    HttpsTransfer() = default;
    HttpsTransfer(const HttpsTransfer&) = delete;
    HttpsTransfer& operator=(const HttpsTransfer&) = delete;

    // The body of `url` (UTF-8 address), at most `maxBytes`; empty on failure,
    // what had arrived when stopped.
    int GetBytes(const std::string& url, std::string& body, std::size_t maxBytes);

    // `url` into the file `path`, as WebSession::WebDownloadFile does; each
    // progress value goes to `progress` once, when it changed.
    int DownloadFile(const std::string& url, const std::string& path, std::uint64_t maxBytes,
                     const std::function<void(int)>& progress);

    WebFailure LastFailure() const { return failure_; }
    void SetCertificateAuthorityFile(std::string pemPath) { caFile_ = std::move(pemPath); }
    // Ends the running transfer after the current chunk (or at once while it
    // waits for the network).
    void Stop() { running_.store(false); }

private:
    std::atomic<bool> running_{false};
    std::string caFile_;
    WebFailure failure_ = WebFailure::kNone;
};

}  // namespace keyloft

// HTTPS GET for the update check and the update download.
//
// Each request runs in the program's https helper (update/HelperProcess.h),
// a process of its own that holds the TLS library, so the program never loads
// one; what the helper does is update/HttpsTransfer.h.
//
// One WebSession belongs to the worker thread that runs the update commands;
// only Stop() may be called from another thread. What is fetched here may end
// up started as a program, so only https is spoken: an address of any other
// scheme is refused before anything is sent, and so is a redirect to one
// (libcurl's redirect protocols), with the server's certificate and name
// checked against the trusted authorities. Every request sends "Accept: */*"
// and asks every cache on the way for a fresh copy, follows up to five
// redirects and reads the body in chunks of kWebChunkBytes. A chunk is complete
// when it is full or the body ends, so a download of N bytes always takes
// ceil(N / kWebChunkBytes) reads, whatever the network delivers at a time.
// Bodies longer than a limit are refused: the server announcing more is
// refused before the body starts, a server sending more without saying so is
// cut off as soon as it passes the limit.
//
// Results: kWebOk, kWebNoSession (no transfer handle could be made, or the
// helper could not be started),
// kWebFailed (unreachable, refused, not https, an HTTP status other than 2xx,
// too long, a broken transfer, the file could not be written), kWebStopped
// (Stop() was called); LastFailure() tells the failures apart. Nothing throws.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "update/HelperProcess.h"

namespace keyloft {

inline constexpr int kWebOk = 1;
inline constexpr int kWebNoSession = 0;
inline constexpr int kWebFailed = -1;
inline constexpr int kWebStopped = -2;

inline constexpr std::size_t kWebChunkBytes = 10240;
// A text reply longer than this is refused: version texts are a few characters,
// and a server that streams without end must not exhaust our memory.
inline constexpr std::size_t kWebMaxTextBytes = 1 << 20;
// An installer or firmware tool is tens of megabytes; a download that keeps
// going far past that is not one.
inline constexpr std::uint64_t kWebMaxDownloadBytes = std::uint64_t{256} << 20;

// Why the last transfer did not succeed.
enum class WebFailure {
    kNone,         // it succeeded
    kNoSession,    // no transfer handle could be made
    kUnreachable,  // no answer: the name did not resolve, no connection, or the
                   // server could not prove who it is
    kNotHttps,     // the address or a redirect was not https
    kHttpError,    // the server answered with a status other than 2xx
    kTooLarge,     // the body was longer than allowed
    kBroken,       // the answer broke off, or the file could not be written
    kStopped,      // Stop() was called
};

// The main window's number for the download progress (wParam 0, lParam the
// percentage). It shares the number with the tray icon's callback.
inline constexpr unsigned kDownloadProgressMessage = 0x069A;

// Receives the download progress. Called on the downloading thread; the
// receiver posts the value on (kDownloadProgressMessage) and must not block.
class DownloadProgressSink {
public:
    virtual ~DownloadProgressSink() = default;
    virtual void PostDownloadProgress(int percent) = 0;
};

class WebSession {
public:
    WebSession() = default;
    WebSession(const WebSession&) = delete;
    WebSession& operator=(const WebSession&) = delete;

    // Fetches `url` and stores its body, read as UTF-8, in `text` (empty on
    // failure; what had arrived when stopped). At most kWebMaxTextBytes.
    int WebGetText(const std::wstring& url, std::wstring& text);

    // Fetches `url` and stores its body in `bytes` as it came (empty on any
    // result but kWebOk). A body longer than `maxBytes` fails as kTooLarge.
    int WebGetBytes(const std::wstring& url, std::string& bytes, std::size_t maxBytes);

    // Fetches `url` into the file `path`. An existing file at `path` is deleted
    // first; on any result but kWebOk no file is left there, so a broken or
    // stopped download can never be mistaken for an archive. Progress (when
    // `window` is given), each value only when it differs from the last: 0 at
    // the start, 2 with the transfer handle, 8 once the server answered with
    // success, 10 once the file exists, then after every chunk
    // 10 + 90 * chunks / (content length / kWebChunkBytes) when the announced
    // length is at least one chunk, and 100 when the file is complete. A body
    // longer than MaxDownloadBytes() fails as kTooLarge.
    int WebDownloadFile(const std::wstring& url, const std::wstring& path,
                        DownloadProgressSink* window);

    // Whether `signature` is the signature of the file at `path` made with the
    // key whose base64 text is `keyBase64` (update/UpdateSignature.h), checked in
    // the helper; false when it is not, or the helper could not tell.
    bool VerifyFileSignature(const std::string& path, std::string_view signature, const std::wstring& keyBase64);

    // What the last WebGetText, WebGetBytes or WebDownloadFile ran into.
    WebFailure LastFailure() const { return failure_; }

    // The longest download accepted (kWebMaxDownloadBytes unless set; 0 sets
    // that default again). Set between transfers.
    void SetMaxDownloadBytes(std::uint64_t bytes) {
        maxDownload_ = bytes == 0 ? kWebMaxDownloadBytes : bytes;
    }
    std::uint64_t MaxDownloadBytes() const { return maxDownload_; }

    // Ends the running transfer after the current chunk (or at once while it
    // waits for the network). Any thread. A transfer that starts later runs.
    void Stop();

    // Verifies https servers against the authorities in this PEM file instead
    // of the system's bundle (a site with its own authority). Set before the
    // first transfer. Empty means the file that SSL_CERT_FILE names, as every
    // OpenSSL program takes it, and without that the system's bundle.
    void SetCertificateAuthorityFile(std::string pemPath) { caFile_ = std::move(pemPath); }

private:
    int Fetch(const std::wstring& url, std::string& body, std::size_t maxBytes);
    int RunHelper(const std::vector<std::string>& args, const HelperProcess::Handlers& handlers);

    std::atomic<bool> running_{false};
    std::mutex helperLock_;
    HelperProcess* helper_ = nullptr;  // the running request's, under helperLock_
    std::string caFile_;
    std::uint64_t maxDownload_ = kWebMaxDownloadBytes;
    WebFailure failure_ = WebFailure::kNone;
};

}  // namespace keyloft

#include "update/WebSession.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "base/WideString.h"
#include "update/HelperProcess.h"

namespace keyloft {

namespace {

WebFailure FailureFrom(std::int32_t value) {
    if (value < static_cast<std::int32_t>(WebFailure::kNone) || value > static_cast<std::int32_t>(WebFailure::kStopped))
        return WebFailure::kBroken;
    return static_cast<WebFailure>(value);
}

}  // namespace

// The helper runs the request (update/HttpsTransfer.h); a helper that could not
// be started made no transfer handle, and one that ended without its result
// was stopped or broke.
int WebSession::RunHelper(const std::vector<std::string>& args, const HelperProcess::Handlers& handlers) {
    running_.store(true);
    std::int32_t result = kWebNoSession, failure = static_cast<std::int32_t>(WebFailure::kNoSession);
    HelperProcess process;
    {
        std::lock_guard lock(helperLock_);
        helper_ = &process;
    }
    // The helper runs ahead of what it reports: once stopped, nothing more of it
    // reaches the caller, and the transfer ends as stopped whatever the helper
    // managed meanwhile.
    HelperProcess::Handlers whileRunning;
    if (handlers.body)
        whileRunning.body = [&](std::string_view bytes) {
            if (running_.load()) handlers.body(bytes);
        };
    if (handlers.progress)
        whileRunning.progress = [&](int value) {
            if (running_.load()) handlers.progress(value);
        };
    const bool ended = process.Run(args, {}, whileRunning, result, failure);
    {
        std::lock_guard lock(helperLock_);
        helper_ = nullptr;
    }
    if (!running_.load()) {
        failure_ = WebFailure::kStopped;
        return kWebStopped;
    }
    if (!ended) {
        failure_ = WebFailure::kNoSession;
        return kWebNoSession;
    }
    failure_ = result == kWebOk ? WebFailure::kNone : FailureFrom(failure);
    return result;
}

void WebSession::Stop() {
    running_.store(false);
    std::lock_guard lock(helperLock_);
    if (helper_) helper_->Terminate();
}

int WebSession::Fetch(const std::wstring& url, std::string& body, std::size_t maxBytes) {
    body.clear();
    HelperProcess::Handlers handlers;
    handlers.body = [&body](std::string_view bytes) { body.append(bytes); };
    return RunHelper({"get", WideToUtf8(url), std::to_string(maxBytes), caFile_}, handlers);
}

int WebSession::WebGetText(const std::wstring& url, std::wstring& text) {
    std::string body;
    int result = Fetch(url, body, kWebMaxTextBytes);
    text = result == kWebFailed ? std::wstring() : Utf8ToWide(body);
    return result;
}

int WebSession::WebGetBytes(const std::wstring& url, std::string& bytes, std::size_t maxBytes) {
    int result = Fetch(url, bytes, maxBytes);
    if (result != kWebOk) bytes.clear();
    return result;
}

int WebSession::WebDownloadFile(const std::wstring& url, const std::wstring& path, DownloadProgressSink* window) {
    const std::string file = WideToUtf8(path);
    HelperProcess::Handlers handlers;
    if (window) handlers.progress = [window](int percent) { window->PostDownloadProgress(percent); };
    const int result =
        RunHelper({"file", WideToUtf8(url), std::to_string(maxDownload_), caFile_, file}, handlers);
    // A helper that was stopped or broke off may have left a piece behind.
    if (result != kWebOk) unlink(file.c_str());
    return result;
}

bool WebSession::VerifyFileSignature(const std::string& path, std::string_view signature,
                                     const std::wstring& keyBase64) {
    HelperProcess process;
    std::int32_t result = kWebFailed, failure = 0;
    return process.Run({"verify", path, WideToUtf8(keyBase64)}, signature, {}, result, failure) &&
           result == kWebOk;
}

}  // namespace keyloft

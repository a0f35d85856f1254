#include "update/HttpsTransfer.h"
#include "base/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>


namespace keyloft {
namespace {

constexpr const char* kUserAgent = "Keyloft-Update/1.0";
constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutSeconds = 30;
// A server that sends nothing for a minute is taken as gone; the worker thread
// that runs the transfer has other work waiting.
constexpr long kStallSeconds = 60;

bool IsHttps(const std::string& url) {
    static constexpr char kPrefix[] = "https://";
    for (std::size_t i = 0; kPrefix[i]; ++i)
        if (i >= url.size() || std::tolower(static_cast<unsigned char>(url[i])) != kPrefix[i])
            return false;
    return true;
}

// The authorities to trust: the one given, else the bundle that SSL_CERT_FILE
// names (libcurl sets its built-in bundle, which OpenSSL's own look-up of that
// variable would never override), else libcurl's default.
std::string AuthorityFile(const std::string& given) {
    if (!given.empty()) return given;
    const char* fromEnvironment = std::getenv("SSL_CERT_FILE");
    return fromEnvironment ? fromEnvironment : "";
}

WebFailure FailureOf(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return WebFailure::kUnreachable;
        // A redirect to a scheme outside CURLOPT_REDIR_PROTOCOLS_STR.
        case CURLE_UNSUPPORTED_PROTOCOL:
            return WebFailure::kNotHttps;
        case CURLE_FILESIZE_EXCEEDED:
            return WebFailure::kTooLarge;
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_HTTP_RETURNED_ERROR:
            return WebFailure::kHttpError;
        default:
            return WebFailure::kBroken;
    }
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One GET in flight: the curl handle and what the callbacks need. Bytes from
// curl are gathered into chunks of kWebChunkBytes; `onStart` runs once when the
// final response (after redirects) begins, `onChunk` for every completed chunk.
// Either can refuse, which aborts the transfer.
class Transfer {
public:
    Transfer(std::atomic<bool>& running, const std::string& caFile, std::uint64_t maxBytes)
        : running_(running), curl_(curl_easy_init()), maxBytes_(maxBytes) {
        if (!curl_) return;
        // A libcurl that cannot be held to https gets no transfer at all.
        if (curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK ||
            curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "https") != CURLE_OK) {
            curl_easy_cleanup(curl_);
            curl_ = nullptr;
            return;
        }
        headers_ = curl_slist_append(headers_, "Accept: */*");
        // We keep no cache; these make sure no proxy answers from its own.
        headers_ = curl_slist_append(headers_, "Pragma: no-cache");
        headers_ = curl_slist_append(headers_, "Cache-Control: no-cache");
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(curl_, CURLOPT_USERAGENT, kUserAgent);
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, static_cast<long>(kWebChunkBytes));
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
        const std::string authorities = AuthorityFile(caFile);
        if (!authorities.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, authorities.c_str());
        // Refuses an announced length over the limit before the body starts;
        // OnWrite cuts off a body that does not say how long it is.
        curl_easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes_));
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
        pending_.reserve(kWebChunkBytes);
    }
    ~Transfer() {
        if (curl_) curl_easy_cleanup(curl_);
        curl_slist_free_all(headers_);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool Valid() const { return curl_ != nullptr; }

    // The announced body length of the final response; 0 when none was sent.
    std::int64_t ContentLength() const {
        curl_off_t length = -1;
        if (curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
            return 0;
        return length < 0 ? 0 : static_cast<std::int64_t>(length);
    }

    // Why Run did not give kWebOk.
    WebFailure Failure() const { return failure_; }

    // Runs the GET; returns kWebOk, kWebFailed or kWebStopped.
    int Run(const std::string& url, std::function<bool()> onStart,
            std::function<bool(const char*, std::size_t)> onChunk) {
        onStart_ = std::move(onStart);
        onChunk_ = std::move(onChunk);
        // Without a scheme curl would guess one and look the text up as a host
        // name; an address from the data files must say what it is, and only
        // https is taken.
        if (!IsHttps(url)) return Fail(WebFailure::kNotHttps);
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        CURLcode rc = curl_easy_perform(curl_);
        if (stopped_) return Fail(WebFailure::kStopped);
        if (failure_ != WebFailure::kNone) return kWebFailed;
        if (rc != CURLE_OK) return Fail(FailureOf(rc));
        // An empty body never reaches the write callback.
        if (!Begin() || (!pending_.empty() && !Deliver()))
            return stopped_ ? Fail(WebFailure::kStopped) : kWebFailed;
        return kWebOk;
    }

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        size_t length = size * count;
        if (!t.Begin()) return CURL_WRITEFUNC_ERROR;
        t.received_ += length;
        if (t.received_ > t.maxBytes_) {
            t.Fail(WebFailure::kTooLarge);
            return CURL_WRITEFUNC_ERROR;
        }
        size_t used = 0;
        while (used < length) {
            size_t take = std::min(length - used, kWebChunkBytes - t.pending_.size());
            t.pending_.append(data + used, take);
            used += take;
            if (t.pending_.size() == kWebChunkBytes && !t.Deliver()) return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }

    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto& t = *static_cast<Transfer*>(self);
        if (t.running_.load()) return 0;
        t.stopped_ = true;
        return 1;
    }

    bool CheckRunning() {
        if (running_.load()) return true;
        stopped_ = true;
        return false;
    }

    bool Begin() {
        if (started_) return true;
        started_ = true;
        if (!CheckRunning()) return false;
        // An error page is not the resource: a "Not Found" body must never be
        // read as a version text or saved as an archive.
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            Fail(WebFailure::kHttpError);
            return false;
        }
        if (onStart_ && !onStart_()) {
            Fail(WebFailure::kBroken);
            return false;
        }
        return true;
    }

    bool Deliver() {
        bool ok = onChunk_(pending_.data(), pending_.size());
        pending_.clear();
        if (!ok) {
            // The receiver said no: it could not write the chunk.
            Fail(WebFailure::kBroken);
            return false;
        }
        return CheckRunning();
    }

    int Fail(WebFailure failure) {
        if (failure_ == WebFailure::kNone) failure_ = failure;
        return failure == WebFailure::kStopped ? kWebStopped : kWebFailed;
    }

    std::atomic<bool>& running_;
    CURL* curl_;
    curl_slist* headers_ = nullptr;
    std::function<bool()> onStart_;
    std::function<bool(const char*, std::size_t)> onChunk_;
    std::string pending_;
    std::uint64_t maxBytes_;
    std::uint64_t received_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    WebFailure failure_ = WebFailure::kNone;
};

// Passes each progress value on once, and only when it changed.
class ProgressPoster {
public:
    explicit ProgressPoster(const std::function<void(int)>& sink) : sink_(sink) {}
    void Post(std::int64_t value) {
        int percent = value > INT_MAX ? INT_MAX : static_cast<int>(value);
        if (!sink_ || percent == last_) return;
        last_ = percent;
        sink_(percent);
    }

private:
    const std::function<void(int)>& sink_;
    int last_ = INT_MIN;
};

}  // namespace

int HttpsTransfer::GetBytes(const std::string& url, std::string& body, std::size_t maxBytes) {
    body.clear();
    GlobalInit();
    running_.store(true);
    Transfer transfer(running_, caFile_, maxBytes);
    if (!transfer.Valid()) {
        failure_ = WebFailure::kNoSession;
        return kWebNoSession;
    }
    int result = transfer.Run(url, nullptr, [&body](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
    });
    failure_ = result == kWebOk ? WebFailure::kNone : transfer.Failure();
    if (result == kWebFailed) body.clear();
    return result;
}

int HttpsTransfer::DownloadFile(const std::string& url, const std::string& file, std::uint64_t maxBytes,
                                const std::function<void(int)>& sink) {
    ProgressPoster progress(sink);
    progress.Post(0);
    GlobalInit();
    running_.store(true);
    unlink(file.c_str());

    Transfer transfer(running_, caFile_, maxBytes);
    if (!transfer.Valid()) {
        failure_ = WebFailure::kNoSession;
        return kWebNoSession;
    }
    progress.Post(2);

    int fd = -1;
    std::int64_t expected = 0;  // the announced length; 0: unknown or under a chunk
    std::int64_t received = 0;
    auto onStart = [&] {
        progress.Post(8);
        fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        progress.Post(10);
        const std::int64_t length = transfer.ContentLength();
        if (length >= static_cast<std::int64_t>(kWebChunkBytes)) expected = length;
        return true;
    };
    auto onChunk = [&](const char* data, std::size_t length) {
        if (!WriteAll(fd, data, length)) return false;
        received += static_cast<std::int64_t>(length);
        // By the bytes, not the pieces: counting pieces, a last piece shorter
        // than the others took the bar past 100 %.
        if (expected > 0) progress.Post(std::min<std::int64_t>(100, 10 + (90 * received) / expected));
        return true;
    };
    int result = transfer.Run(url, onStart, onChunk);
    failure_ = result == kWebOk ? WebFailure::kNone : transfer.Failure();
    if (fd >= 0 && close(fd) != 0 && result == kWebOk) {
        result = kWebFailed;
        failure_ = WebFailure::kBroken;
    }
    if (result != kWebOk) {
        if (fd >= 0) unlink(file.c_str());
        return result;
    }
    progress.Post(100);
    return kWebOk;
}

}  // namespace keyloft

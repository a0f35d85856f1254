#include "update/UpdateService.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "base/WideString.h"
#include "platform/system/Shell.h"
#include "update/ArchiveUnpacker.h"
#include "update/UpdateSignature.h"
#include "update/VersionText.h"

namespace keyloft {
namespace {

namespace fs = std::filesystem;

// Language texts of the confirmations, the resource on the server, the name
// stem of archive and program ("<stem><version>.zip" holds "<stem><version>.exe"),
// the commands, and the caption of the failures told to the user.
struct TargetInfo {
    const wchar_t* resource;
    const wchar_t* stem;
    int textId;
    int captionId;
    int checkCommand;
    int installCommand;
    int failureCaptionId;
};

const TargetInfo& Info(UpdateTarget target) {
    static const TargetInfo kSoftware{L"version", L"Keyboard-Software-", 193, 194,
                                      kCheckSoftwareVersion, kInstallSoftwareUpdate, 156};
    static const TargetInfo kFirmware{L"version", L"FirmwareUpdateTool-", 191, 192,
                                      kCheckFirmwareVersion, kInstallFirmwareTool, 157};
    static const TargetInfo kReceiver{L"dongle_version", L"DongleFirmwareUpdateTool-", 195, 196,
                                      kCheckReceiverVersion, kInstallReceiverTool, 196};
    switch (target) {
        case UpdateTarget::kSoftware: return kSoftware;
        case UpdateTarget::kFirmware: return kFirmware;
        case UpdateTarget::kReceiver: break;
    }
    return kReceiver;
}

const std::wstring& AddressOf(const UpdateSettings& settings, UpdateTarget target) {
    switch (target) {
        case UpdateTarget::kSoftware: return settings.softwareAddress;
        case UpdateTarget::kFirmware: return settings.firmwareAddress;
        case UpdateTarget::kReceiver: break;
    }
    return settings.receiverAddress;
}

fs::path FsPath(const std::wstring& path) { return fs::path(WideToUtf8(path)); }

std::size_t Index(UpdateTarget target) { return static_cast<std::size_t>(target); }

constexpr std::size_t kMaxSignatureReply = 4096;

// The names of what the work directory held when its program was handed over
// to be started, one a line; kept with them for kHandOverKeep.
constexpr const char* kHandOverRecord = ".handed-over";
constexpr auto kHandOverKeep = std::chrono::hours(24);

UpgradeButton ButtonOf(UpdateTarget target) {
    return target == UpdateTarget::kSoftware ? UpgradeButton::kSoftware : UpgradeButton::kFirmware;
}

// The work directory goes once nothing is left in it (removing a directory
// that still holds something fails, which is the point).
void RemoveIfEmpty(const fs::path& directory) {
    std::error_code ec;
    fs::remove(directory, ec);
}

// What the user is told when a version text could not be had (0: nothing, the
// transfer was stopped because the program is ending).
int VersionFailureText(WebFailure failure) {
    switch (failure) {
        case WebFailure::kStopped: return 0;
        case WebFailure::kNotHttps: return kTextNotHttps;
        case WebFailure::kNoSession:
        case WebFailure::kUnreachable: return kTextServerUnreachable;
        default: return kTextNoVersion;
    }
}

int DownloadFailureText(WebFailure failure) {
    switch (failure) {
        case WebFailure::kStopped: return 0;
        case WebFailure::kNotHttps: return kTextNotHttps;
        case WebFailure::kTooLarge: return kTextTooLarge;
        default: return kTextDownloadFailed;
    }
}

}  // namespace

UpdateService::UpdateService(UpdateHost& host, ReleaseNumberSource& releases)
    : host_(host), releases_(releases) {}

void UpdateService::SetSettings(const UpdateSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

UpdateSettings UpdateService::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::wstring UpdateService::LatestVersion(UpdateTarget target) const {
    std::lock_guard lock(mutex_);
    return const_cast<UpdateService*>(this)->Latest(target);
}

std::wstring& UpdateService::Latest(UpdateTarget target) {
    switch (target) {
        case UpdateTarget::kSoftware: return latestSoftware_;
        case UpdateTarget::kFirmware: return latestFirmware_;
        case UpdateTarget::kReceiver: break;
    }
    return latestReceiver_;
}

void UpdateService::AskedByUser(int command) {
    if (command < kCheckSoftwareVersion || command > kInstallReceiverTool) return;
    std::lock_guard lock(mutex_);
    asked_[command - kCheckSoftwareVersion] = true;
}

bool UpdateService::TakeAsked(int command) {
    std::lock_guard lock(mutex_);
    bool& asked = asked_[command - kCheckSoftwareVersion];
    return std::exchange(asked, false);
}

bool UpdateService::ServerAnswered(UpdateTarget target) const {
    std::lock_guard lock(mutex_);
    return answered_[Index(target)];
}

void UpdateService::Tell(UpdateTarget target, int textId) {
    if (textId != 0) host_.ShowMessageBox(textId, Info(target).failureCaptionId, kMessageBoxOneButton);
}

std::wstring UpdateService::WorkDirectory() const {
    std::wstring data = Settings().dataDirectory;
    if (data.empty()) return {};
    if (data.back() != L'/') data += L'/';
    return data + L"temp/";
}

bool UpdateService::RunCommand(int command) {
    switch (command) {
        case kCheckSoftwareVersion: CheckSoftwareVersion(); return true;
        case kCheckFirmwareVersion: CheckFirmwareVersion(); return true;
        case kCheckReceiverVersion: CheckReceiverVersion(); return true;
        case kInstallSoftwareUpdate: InstallSoftwareUpdate(); return true;
        case kInstallFirmwareTool: InstallFirmwareTool(); return true;
        case kInstallReceiverTool: InstallReceiverTool(); return true;
        default: return false;
    }
}

std::wstring UpdateService::FetchVersion(UpdateTarget target, bool asked) {
    std::wstring address;
    {
        std::lock_guard lock(mutex_);
        // The device versions belong to the model that is connected now; an
        // old reply must not linger when the new one fails.
        if (target != UpdateTarget::kSoftware) Latest(target).clear();
        answered_[Index(target)] = false;
        address = AddressOf(settings_, target);
    }
    if (address.empty()) {
        if (asked) Tell(target, kTextServerUnreachable);
        return {};
    }
    std::wstring reply;
    // A stopped transfer may hold half a reply: only a complete one counts.
    if (session_.WebGetText(address + Info(target).resource, reply) != kWebOk) {
        if (asked) Tell(target, VersionFailureText(session_.LastFailure()));
        return {};
    }
    std::wstring version = UsableVersionText(reply);
    if (version.empty()) {
        if (asked) Tell(target, kTextNoVersion);
        return {};
    }
    std::lock_guard lock(mutex_);
    Latest(target) = version;
    answered_[Index(target)] = true;
    return version;
}

void UpdateService::CheckSoftwareVersion() {
    RemoveLeftovers();
    const bool asked = TakeAsked(kCheckSoftwareVersion);
    std::wstring latest = FetchVersion(UpdateTarget::kSoftware, asked);
    if (latest.empty()) return;
    if (CompareVersions(Settings().softwareVersion, latest) >= 1) {
        host_.SetUpgradeStatus(UpgradeButton::kSoftware, 1);
        if (asked) AskedByUser(kInstallSoftwareUpdate);
        host_.QueueCommand(kInstallSoftwareUpdate);
    } else if (asked) {
        host_.ShowMessageBox(kTextLatestVersion, Info(UpdateTarget::kSoftware).failureCaptionId,
                             kMessageBoxOneButton);
    }
}

void UpdateService::CheckFirmwareVersion() { CheckDeviceVersion(UpdateTarget::kFirmware); }
void UpdateService::CheckReceiverVersion() { CheckDeviceVersion(UpdateTarget::kReceiver); }

void UpdateService::CheckDeviceVersion(UpdateTarget target) {
    RemoveLeftovers();
    const bool asked = TakeAsked(Info(target).checkCommand);
    std::wstring latest = FetchVersion(target, asked);
    if (latest.empty()) return;
    int release = target == UpdateTarget::kFirmware ? releases_.FirmwareRevision()
                                                     : releases_.ReceiverRevision();
    if (release < 0) return;
    if (ReleaseAsDecimal(release) < LeadingDecimal(latest)) {
        host_.SetUpgradeStatus(UpgradeButton::kFirmware, 1);
        if (asked) AskedByUser(Info(target).installCommand);
        host_.QueueCommand(Info(target).installCommand);
    }
}

void UpdateService::InstallSoftwareUpdate() { Install(UpdateTarget::kSoftware); }
void UpdateService::InstallFirmwareTool() { Install(UpdateTarget::kFirmware); }
void UpdateService::InstallReceiverTool() { Install(UpdateTarget::kReceiver); }

void UpdateService::Install(UpdateTarget target) {
    const TargetInfo& info = Info(target);
    const bool asked = TakeAsked(info.installCommand);
    // The tools are fetched for the version the server names now; the program
    // update uses what its check found.
    if (target != UpdateTarget::kSoftware && FetchVersion(target, asked).empty()) return;
    const std::wstring version = LatestVersion(target);
    const std::wstring work = WorkDirectory();
    if (version.empty() || work.empty()) return;

    const UpdateSettings settings = Settings();
    const std::wstring archiveName = info.stem + version + L".zip";
    const std::wstring programName = info.stem + version + L".exe";
    const std::wstring url = AddressOf(settings, target) + L"//" + archiveName;
    const std::wstring archive = work + archiveName;
    const std::wstring program = work + programName;

    std::error_code ec;
    fs::create_directories(FsPath(work), ec);
    fs::remove(FsPath(archive), ec);
    session_.SetMaxDownloadBytes(settings.maxDownloadBytes);
    if (!Download(target, url, archive, asked)) return;
    if (!settings.signingKey.empty() && !Verified(target, url, archive, settings.signingKey, asked))
        return;
    // A program of the same name left by an earlier download (perhaps one that
    // was never verified) must not pass for this archive's.
    fs::remove(FsPath(program), ec);
    if (UnpackArchive(archive, work)) fs::remove(FsPath(archive), ec);

    // Asking to start a program that the archive did not hold, and then ending,
    // would leave the user with neither.
    if (!fs::is_regular_file(fs::symlink_status(FsPath(program), ec))) {
        if (asked) Tell(target, kTextNoProgram);
        return;
    }
    platform::MarkExecutable(program);
    if (host_.ShowMessageBox(info.textId, info.captionId, kMessageBoxTwoButtons) ==
        kMessageBoxDeclined)
        return;
    // The started program may still be running from the work directory when
    // the next check looks there.
    RecordHandOver(work);
    if (!host_.OpenProgram(program)) {
        fs::remove(FsPath(work) / kHandOverRecord, ec);
        return;
    }
    host_.EndProcess(0);
}

// Passes the download's percentages on to the host, and makes sure a cancel
// that came before the transfer began still stops it: the transfer's own stop
// flag is armed only as it begins, after the first percentage.
class UpdateService::CancellableProgress final : public DownloadProgressSink {
public:
    explicit CancellableProgress(UpdateService& service) : service_(service) {}
    void PostDownloadProgress(int percent) override {
        if (service_.cancelled_.load()) {
            service_.session_.Stop();
            return;
        }
        service_.host_.PostDownloadProgress(percent);
    }

private:
    UpdateService& service_;
};

void UpdateService::CancelDownload() {
    std::lock_guard lock(cancelMutex_);
    if (!downloading_) return;
    cancelled_.store(true);
    session_.Stop();
}

bool UpdateService::Downloading() const {
    std::lock_guard lock(cancelMutex_);
    return downloading_;
}

bool UpdateService::Download(UpdateTarget target, const std::wstring& url,
                             const std::wstring& archive, bool asked) {
    {
        std::lock_guard lock(cancelMutex_);
        cancelled_.store(false);
        downloading_ = true;
    }
    host_.DownloadStarted(ButtonOf(target));
    CancellableProgress progress(*this);
    const int result = session_.WebDownloadFile(url, archive, &progress);
    bool cancelled = false;
    {
        std::lock_guard lock(cancelMutex_);
        downloading_ = false;
        cancelled = cancelled_.load();
    }
    std::error_code ec;
    const bool complete = result == kWebOk && fs::exists(FsPath(archive), ec);
    if (cancelled || !complete) {
        // A cancel that came as the last chunk arrived still counts.
        fs::remove(FsPath(archive), ec);
        RemoveIfEmpty(FsPath(WorkDirectory()));
    }
    host_.DownloadEnded();
    if (cancelled) return false;
    if (complete) return true;
    if (asked) Tell(target, DownloadFailureText(session_.LastFailure()));
    return false;
}

void UpdateService::RecordHandOver(const std::wstring& work) {
    const fs::path dir = FsPath(work);
    std::error_code ec;
    std::ofstream record(dir / kHandOverRecord, std::ios::trunc);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != kHandOverRecord) record << it->path().filename().string() << '\n';
}

void UpdateService::RemoveLeftovers() {
    const std::wstring work = WorkDirectory();
    if (work.empty()) return;
    const fs::path dir = FsPath(work);
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return;
    // What was handed over stays while its program may still run.
    std::set<std::string> keep;
    const fs::path record = dir / kHandOverRecord;
    const auto written = fs::last_write_time(record, ec);
    if (!ec && fs::file_time_type::clock::now() - written < kHandOverKeep) {
        keep.insert(kHandOverRecord);
        std::ifstream in(record);
        for (std::string name; std::getline(in, name);)
            if (!name.empty()) keep.insert(name);
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (keep.count(it->path().filename().string())) continue;
        // Links are removed, never followed.
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
    RemoveIfEmpty(dir);
}

bool UpdateService::Verified(UpdateTarget target, const std::wstring& url,
                             const std::wstring& archive, const std::wstring& signingKey,
                             bool asked) {
    // A key that cannot be read verifies nothing; the archive is refused
    // rather than taken unchecked.
    const std::optional<SigningKey> key = ParseSigningKey(signingKey);
    std::string signature;
    int textId = kTextNotVerified;
    bool ok = false;
    if (key) {
        // Fetched with room to spare: a redirect's own page must not count as
        // an oversized signature. The length is checked in the verification.
        if (session_.WebGetBytes(url + L".sig", signature, kMaxSignatureReply) == kWebOk) {
            ok = session_.VerifyFileSignature(WideToUtf8(archive), signature, signingKey);
        } else {
            const WebFailure failure = session_.LastFailure();
            // No signature on the server (or something far longer than one) is
            // a refusal; a transfer that broke off is a failed download.
            if (failure != WebFailure::kHttpError && failure != WebFailure::kTooLarge)
                textId = asked ? DownloadFailureText(failure) : 0;
        }
    }
    if (ok) return true;
    std::error_code ec;
    fs::remove(FsPath(archive), ec);
    Tell(target, textId);
    return false;
}

}  // namespace keyloft

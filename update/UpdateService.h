// The update commands of the worker thread: the version checks of the program,
// the keyboard firmware and the receiver firmware, and the downloads that fetch,
// unpack and start an installer or firmware update tool.
//
// The server addresses, the program's version and the data directory are
// settings given by the controller (from config.xml and the model's layout).
// Version resources are the address followed directly by "version" or
// "dongle_version"; archives are fetched from address + "//" + archive name and
// kept under <data directory>/temp/. Only https is fetched (WebSession).
//
// When the settings name a signing key, an archive is unpacked only after its
// signature (archive address + ".sig", see UpdateSignature.h) verified against
// that key; otherwise the archive is deleted and the user is told, even when
// nobody asked for the update. A key that cannot be read refuses every archive
// rather than letting them through unchecked.
//
// Owned by the main controller. The commands run on its worker thread, one after
// another; SetSettings, AskedByUser, the Latest* readers and StopTransfer may be
// called from any thread. A check or install that runs by itself fails silently:
// nothing is offered, and a failed download leaves no archive. One that the user
// asked for (AskedByUser) tells its failure in a one-button message box, so a
// server that could not be reached is never reported as "nothing newer".
//
// The user may cancel a running download (CancelDownload): nothing of it is
// kept and nothing is told. What a failed, refused or declined download left in
// the work directory is removed at the next version check; only the files of a
// program that was handed over to be started stay, for a day, since that
// program may still be running from there.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "update/UpdateHost.h"
#include "update/WebSession.h"

namespace keyloft {

enum UpdateCommand : int {
    kCheckSoftwareVersion = 15,
    kCheckFirmwareVersion = 16,
    kCheckReceiverVersion = 17,
    kInstallSoftwareUpdate = 18,
    kInstallFirmwareTool = 19,
    kInstallReceiverTool = 20,
};

// What can be updated: the program itself, the keyboard's firmware, the
// receiver's firmware.
enum class UpdateTarget { kSoftware, kFirmware, kReceiver };

struct UpdateSettings {
    std::wstring dataDirectory;    // the program's per-user data folder
    std::wstring softwareVersion;  // this program's version text
    std::wstring softwareAddress;  // config.xml software/upgrade url
    std::wstring firmwareAddress;  // layout firmware url
    std::wstring receiverAddress;  // layout firmware dongle_url
    // The longest archive accepted (config.xml software/upgrade max_bytes).
    std::uint64_t maxDownloadBytes = kWebMaxDownloadBytes;
    // The Ed25519 public key archives must be signed with, in base64
    // (config.xml software/upgrade signing_key); empty: no signature needed.
    std::wstring signingKey;
};

// Language texts ("KB.DIALOG") of the failures told to the user.
enum UpdateFailureText : int {
    kTextServerUnreachable = 900,  // no answer from the update server
    kTextNoVersion = 901,          // the server answered, but with no usable version
    kTextDownloadFailed = 902,     // the archive could not be downloaded
    kTextNotVerified = 903,        // the archive's signature is missing or wrong
    kTextNotHttps = 904,           // the address or a redirect was not https
    kTextTooLarge = 905,           // the archive was longer than allowed
    kTextNoProgram = 906,          // the archive did not hold the expected program
};
// The message of the software button when the server answered with nothing newer.
inline constexpr int kTextLatestVersion = 175;

class UpdateService {
public:
    UpdateService(UpdateHost& host, ReleaseNumberSource& releases);

    void SetSettings(const UpdateSettings& settings);
    UpdateSettings Settings() const;

    // Runs one of the UpdateCommand values; false for any other number.
    bool RunCommand(int command);

    // The next run of `command` (an UpdateCommand value) was asked for by the
    // user: its failures are told, and a software check that finds nothing
    // newer says so (text 175). A check asked for passes this on to the
    // install it queues.
    void AskedByUser(int command);

    // Whether the last version check of `target` got a usable version from
    // the server (false before the first check).
    bool ServerAnswered(UpdateTarget target) const;

    void CheckSoftwareVersion();
    void CheckFirmwareVersion();
    void CheckReceiverVersion();
    void InstallSoftwareUpdate();
    void InstallFirmwareTool();
    void InstallReceiverTool();

    // The last usable version text from the server (empty when none).
    std::wstring LatestVersion(UpdateTarget target) const;

    // <data directory>/temp/: where archives are downloaded and unpacked.
    std::wstring WorkDirectory() const;

    // Ends a running check or download after its current chunk.
    void StopTransfer() { session_.Stop(); }
    WebSession& Session() { return session_; }

    // The user's cancel of the running archive download: it ends after its
    // current chunk, its file is removed, nothing is unpacked or told. Nothing
    // happens when no download runs. Any thread.
    void CancelDownload();
    // Whether an archive download runs now (between DownloadStarted and
    // DownloadEnded of the host).
    bool Downloading() const;

    // Removes what earlier downloads left in the work directory (see above).
    // The version checks run it first.
    void RemoveLeftovers();

private:
    std::wstring FetchVersion(UpdateTarget target, bool asked);
    void CheckDeviceVersion(UpdateTarget target);
    void Install(UpdateTarget target);
    bool Download(UpdateTarget target, const std::wstring& url, const std::wstring& archive,
                  bool asked);
    bool Verified(UpdateTarget target, const std::wstring& url, const std::wstring& archive,
                  const std::wstring& signingKey, bool asked);
    std::wstring& Latest(UpdateTarget target);
    bool TakeAsked(int command);
    void Tell(UpdateTarget target, int textId);
    void RecordHandOver(const std::wstring& work);
    class CancellableProgress;

    UpdateHost& host_;
    ReleaseNumberSource& releases_;
    WebSession session_;
    mutable std::mutex mutex_;  // settings_ and the latest versions
    UpdateSettings settings_;
    std::wstring latestSoftware_;
    std::wstring latestFirmware_;
    std::wstring latestReceiver_;
    bool answered_[3] = {};                               // by UpdateTarget
    bool asked_[kInstallReceiverTool - kCheckSoftwareVersion + 1] = {};  // by command
    // The running download and its cancel: `downloading_` changes and the
    // cancel's stop are made under `cancelMutex_`, so a late cancel can never
    // stop the transfer that follows.
    mutable std::mutex cancelMutex_;
    bool downloading_ = false;
    std::atomic<bool> cancelled_{false};
};

}  // namespace keyloft

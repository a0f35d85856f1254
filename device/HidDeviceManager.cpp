/*
 * Implements the manager: OpenAll enumerates through the backend, keeps one row per path, opens
 * interfaces of registered models, keeps vendor-defined command collections as entries (or one as
 * the auxiliary handle) and probes each with a status query to set its online flag. Sends and
 * reads then pick the active entry (the cached one, else the first online cable and then receiver
 * entry of the selected type) and put 64-byte packets behind report id 0. Two locks share the
 * state: rescanMutex_ is exclusive for opening, closing and backend changes and shared for the
 * rest, and stateMutex_ guards the small fields; where both are held, rescanMutex_ is taken first.
 * Sends and reads go out only while the opened flag, which only SetOpened raises, is 1.
 */
#include "device/HidDeviceManager.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "base/Clock.h"
#include "device/HidInterfaceName.h"

namespace keyloft {

namespace {

// Pauses and time-outs in milliseconds. Each send retries a failed write once after kRetryPauseMs,
// except WritePacket, which waits kPacketRetryPauseMs.
constexpr int kRetryPauseMs = 10;
constexpr int kPacketRetryPauseMs = 32;
constexpr int kReplyPauseMs = 100;
// SendCommand sleeps kReplyPauseMs after the write and then reads for up to kReplyTimeoutMs, so a
// command with a reply takes at least 100 ms even when the reply arrives at once.
constexpr int kReplyTimeoutMs = 500;
// Used for OpenAll's status read, QueryCommand and the default ReadAnyReply.
constexpr int kShortReadTimeoutMs = 10;
constexpr int kFeaturePauseMs = 16;
// Longer paths are cut to their first 1023 bytes when stored in an entry; opening always uses the
// full enumerated path.
constexpr std::size_t kMaxPathBytes = 1023;  // the entry's path field holds 1024 with terminator

// The vendor-defined collections that carry commands; every other collection of
// the keyboard (boot keyboard, consumer control) is opened, found unsuitable and closed.
bool IsCommandUsage(std::uint16_t page, std::uint16_t usage) {
    // Page and usage must pair exactly: 0xFF01 with usage 2 does not count.
    return (page == 0xFF02 && usage == 2) || (page == 0xFF01 && usage == 1);
}

// hidapi lists one row per top-level collection, so one hidraw node can appear
// several times with the same path. Opening it once per row would make two entries
// (two handles, two status queries) for one interface. Each path keeps one row, in
// the place of its first: the first of its rows with a command usage, else its first.
std::vector<HidInterfaceInfo> OnePerPath(std::vector<HidInterfaceInfo> rows) {
    std::vector<HidInterfaceInfo> out;
    std::unordered_map<std::string, std::size_t> position;
    for (HidInterfaceInfo& row : rows) {
        // emplace leaves the map untouched for a path already seen, so it->second is the out index
        // of that path's first row.
        auto [it, added] = position.emplace(row.path, out.size());
        if (added) {
            out.push_back(std::move(row));
            continue;
        }
        HidInterfaceInfo& kept = out[it->second];
        // Only a command row replaces a non-command kept row, so the first command row wins. Rows
        // (p, keyboard), (p, 0xFF01/1), (p, 0xFF02/2), (q, x) give [(p, 0xFF01/1), (q, x)], with p
        // still in first place.
        if (!IsCommandUsage(kept.usagePage, kept.usage) && IsCommandUsage(row.usagePage, row.usage)) {
            kept = std::move(row);
        }
    }
    return out;
}

}  // namespace

HidDeviceManager& HidDeviceManager::Instance() {
    // Thread-safe one-time initialisation; destroyed at exit (closing every handle
    // and releasing the library).
    static HidDeviceManager manager(DefaultHidBackend());
    return manager;
}

HidDeviceManager::HidDeviceManager(HidBackend& backend) : backend_(&backend) {
    // The result gates OpenAll and AnyModelInterfacePresent, and Shutdown runs only when Init
    // succeeded.
    libraryReady_ = backend_->Init();
}

HidDeviceManager::~HidDeviceManager() {
    // Waits for any send or read still holding the manager shared before handles are closed.
    std::unique_lock rescan(rescanMutex_);
    CloseAllLocked();
    if (libraryReady_) backend_->Shutdown();
}

void HidDeviceManager::UseBackend(HidBackend* backend) {
    std::unique_lock rescan(rescanMutex_);
    // Models and the selected type survive; CloseAllLocked drops the opened flag to 0, so sends
    // stay refused until SetOpened(1) and a new OpenAll.
    CloseAllLocked();
    if (libraryReady_) backend_->Shutdown();
    // nullptr falls back to the serialised hidapi instance, not to DefaultHidBackend().
    backend_ = backend ? backend : &HidapiBackendInstance();
    libraryReady_ = backend_->Init();
}

HidBackend& HidDeviceManager::Backend() {
    std::shared_lock rescan(rescanMutex_);
    return *backend_;
}

bool HidDeviceManager::LibraryReady() {
    std::shared_lock rescan(rescanMutex_);
    return libraryReady_;
}

void HidDeviceManager::AddDeviceModel(int vendorId, int productId, int release,
                                      const std::wstring& productName, int deviceType, int mode,
                                      const std::wstring& interfacePattern) {
    std::lock_guard state(stateMutex_);
    // Duplicates are kept. OpenAll takes deviceType and mode from the first registered model with
    // matching ids.
    models_.push_back({vendorId, productId, release, productName, deviceType, mode, interfacePattern});
}

std::vector<DeviceModel> HidDeviceManager::Models() {
    std::lock_guard state(stateMutex_);
    return models_;
}

void HidDeviceManager::ClearDeviceModels() {
    std::lock_guard state(stateMutex_);
    models_.clear();
}

void HidDeviceManager::OpenAll() {
    // Exclusive for the whole scan, so no send or read runs while handles are opened and probed.
    // Models() below takes only stateMutex_, which is not yet held here.
    std::unique_lock rescan(rescanMutex_);
    // With no usable library, entries and the unopened count stay as they were.
    if (!libraryReady_) return;
    std::vector<DeviceModel> models = Models();
    int unopened = 0;
    for (const HidInterfaceInfo& info : OnePerPath(backend_->Enumerate())) {
        // Product strings are never read, so only models without a product name match.
        const DeviceModel* model = nullptr;
        bool candidate = false;
        for (const DeviceModel& m : models) {
            if (m.vendorId != info.vendorId || m.productId != info.productId) continue;
            if (!model) model = &m;
            if (m.productName.empty()) candidate = true;
        }
        // An interface whose matching models all name a product is skipped without being opened.
        if (!candidate) continue;

        HidHandle* handle = backend_->Open(info.path);
        if (!handle) {
            // Only command interfaces count as unopened; a failed keyboard or consumer collection
            // is not counted.
            if (IsCommandUsage(info.usagePage, info.usage)) ++unopened;
            continue;
        }
        if (!IsCommandUsage(info.usagePage, info.usage)) {
            backend_->Close(handle);
            continue;
        }
        const std::string name =
            HidInterfaceName(info.vendorId, info.productId, info.interfaceNumber, info.path);
        // This interface is kept as the auxiliary handle instead of an entry and is never probed.
        if (name.find("&MI_03") != std::string::npos) {
            // The auxiliary interface is held open but never used; a second one
            // replaces the first, which is closed rather than leaked.
            if (auxiliary_) backend_->Close(auxiliary_);
            auxiliary_ = handle;
            continue;
        }

        auto entry = std::make_unique<DeviceEntry>();
        // The index equals the entry's position in entries_, because entries are only appended and
        // are cleared all at once; FindEntry returns that position.
        entry->index = static_cast<int>(entries_.size());
        entry->vendorId = info.vendorId;
        entry->productId = info.productId;
        entry->path = info.path.substr(0, std::min(info.path.size(), kMaxPathBytes));
        entry->device = handle;
        entry->releaseNumber = info.release;
        entry->deviceType = model->deviceType;
        entry->mode = model->mode;
        entry->interfaceName = name;

        // Status query in framing A: does the keyboard answer on this interface?
        std::uint8_t report[kReportSize] = {0, 0xAA, 0x55, 0xCC, 0x33, 0x0E};
        // More than one byte written means more than the report id went out; otherwise no read is
        // tried and online stays 0. The initializer zero-fills bytes 6 to 64 of the query.
        if (backend_->Write(handle, report, kReportSize) > 1) {
            SleepMs(kShortReadTimeoutMs);
            // The reply lands at the start of the buffer without its report id, so
            // byte 6 is the link byte; a read that timed out leaves byte 6 at 0.
            backend_->ReadTimeout(handle, report, kPacketSize, kShortReadTimeoutMs);
            entry->online = report[6] != 0 ? 1 : 0;
        }
        std::lock_guard state(stateMutex_);
        entries_.push_back(std::move(entry));
    }
    std::lock_guard state(stateMutex_);
    // The count replaces the previous scan's, even when entries accumulate because CloseAll was
    // skipped.
    unopened_ = unopened;
}

int HidDeviceManager::UnopenedInterfaces() {
    std::lock_guard state(stateMutex_);
    return unopened_;
}

void HidDeviceManager::CloseAll() {
    std::unique_lock rescan(rescanMutex_);
    // While the opened flag is not 1, entries are kept; UseBackend and the destructor close them
    // regardless through CloseAllLocked.
    if (Opened() != 1) return;
    CloseAllLocked();
}

// Caller holds rescanMutex_ exclusively. Clearing active_ matters because it points into an entry
// that was just destroyed.
void HidDeviceManager::CloseAllLocked() {
    std::lock_guard state(stateMutex_);
    opened_ = 0;
    for (auto& entry : entries_) backend_->Close(entry->device);
    entries_.clear();
    if (auxiliary_) backend_->Close(auxiliary_);
    auxiliary_ = nullptr;
    active_ = nullptr;
}

// OpenAll never sets this flag; sends and ReadAnyReply need it to be 1.
void HidDeviceManager::SetOpened(int opened) {
    std::lock_guard state(stateMutex_);
    opened_ = opened;
}

int HidDeviceManager::Opened() {
    std::lock_guard state(stateMutex_);
    return opened_;
}

void HidDeviceManager::SetSelectedType(int deviceType) {
    std::shared_lock rescan(rescanMutex_);
    std::lock_guard state(stateMutex_);
    selectedType_ = deviceType;
    // Dropping the cache makes the next send pick an entry of the new type.
    active_ = nullptr;
}

int HidDeviceManager::SelectedType() {
    std::lock_guard state(stateMutex_);
    return selectedType_;
}

bool HidDeviceManager::GetEntries(std::vector<DeviceEntry>& out) {
    std::shared_lock rescan(rescanMutex_);
    std::lock_guard state(stateMutex_);
    if (entries_.empty()) return false;
    for (const auto& entry : entries_) {
        if (selectedType_ == 0 || entry->deviceType == selectedType_) out.push_back(*entry);
    }
    return true;
}

int HidDeviceManager::GetActiveMode() {
    std::shared_lock rescan(rescanMutex_);
    std::lock_guard state(stateMutex_);
    // Same search order as ActiveEntryLocked but without the cache: cable before receiver, and
    // Bluetooth never.
    for (int mode : {kModeCable, kModeReceiver}) {
        for (const auto& entry : entries_) {
            if (entry->deviceType == selectedType_ && entry->mode == mode && entry->online) return mode;
        }
    }
    return -1;
}

int HidDeviceManager::FindEntry(int vendorId, int productId, const std::wstring& productName,
                                int mode) {
    std::shared_lock rescan(rescanMutex_);
    std::lock_guard state(stateMutex_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const DeviceEntry& entry = *entries_[i];
        if (entry.vendorId != vendorId || entry.productId != productId || entry.mode != mode ||
            !entry.online) {
            continue;
        }
        // An empty name accepts the entry. Product strings are never filled, so any non-empty name
        // gives -1.
        if (productName.empty() || entry.productString == productName) return static_cast<int>(i);
        return -1;  // only the first qualifying entry is looked at
    }
    return -1;
}

// Caller holds stateMutex_. Once set, the cache is not rechecked until SetSelectedType or
// CloseAllLocked clears it. Bluetooth entries (mode 1) are never chosen.
DeviceEntry* HidDeviceManager::ActiveEntryLocked() {
    if (active_) return active_;
    for (int mode : {kModeCable, kModeReceiver}) {
        for (const auto& entry : entries_) {
            if (entry->deviceType == selectedType_ && entry->mode == mode && entry->online) {
                active_ = entry.get();
                return active_;
            }
        }
    }
    return nullptr;
}

HidHandle* HidDeviceManager::GetActiveInterface() {
    std::shared_lock rescan(rescanMutex_);
    std::lock_guard state(stateMutex_);
    DeviceEntry* entry = ActiveEntryLocked();
    return entry ? entry->device : nullptr;
}

bool HidDeviceManager::HasAuxiliaryInterface() {
    std::shared_lock rescan(rescanMutex_);
    std::lock_guard state(stateMutex_);
    return auxiliary_ != nullptr;
}

int HidDeviceManager::WriteOnce(HidHandle* handle, const std::uint8_t* report) {
    // Always writes the full 65 bytes, so `report` must hold at least that many.
    return backend_->Write(handle, report, kReportSize);
}

int HidDeviceManager::ReadOnce(HidHandle* handle, std::uint8_t* packet, int timeoutMs) {
    // Reads at most 64 bytes, the payload without its report id, into `packet`.
    return backend_->ReadTimeout(handle, packet, kPacketSize, timeoutMs);
}

// Every send below holds the rescan lock shared for its whole length, pauses
// included, so a rescan on the worker cannot close the handle under it.

#define KEYLOFT_ACTIVE_OR_FAIL(handle)                         \
    std::shared_lock rescan(rescanMutex_);                     \
    HidHandle* handle = nullptr;                               \
    {                                                          \
        std::lock_guard state(stateMutex_);                    \
        if (opened_ != 1) return false;                        \
        DeviceEntry* entry = ActiveEntryLocked();              \
        if (!entry) return false;                              \
        handle = entry->device;                                \
    }

bool HidDeviceManager::WriteReport(ReportSpan report) {
    KEYLOFT_ACTIVE_OR_FAIL(handle);
    // The report goes out exactly as given, report id included. Success is any positive byte count
    // from the first write or its one retry.
    int written = WriteOnce(handle, report.data());
    if (written < 1) {
        SleepMs(kRetryPauseMs);
        written = WriteOnce(handle, report.data());
    }
    return written >= 1;
}

bool HidDeviceManager::WritePacket(ConstPacketSpan packet) {
    KEYLOFT_ACTIVE_OR_FAIL(handle);
    std::uint8_t report[kReportSize];
    report[0] = 0;
    // The payload is copied behind report id 0; `packet` itself is left untouched, unlike in
    // SendCommand.
    std::memcpy(report + 1, packet.data(), kPacketSize);
    if (WriteOnce(handle, report) >= 1) return true;
    SleepMs(kPacketRetryPauseMs);
    return WriteOnce(handle, report) >= 1;
}

bool HidDeviceManager::SendCommand(PacketSpan packet, bool expectReply) {
    KEYLOFT_ACTIVE_OR_FAIL(handle);
    std::uint8_t report[kReportSize];
    report[0] = 0;
    std::memcpy(report + 1, packet.data(), kPacketSize);
    if (WriteOnce(handle, report) < 1) {
        SleepMs(kRetryPauseMs);
        if (WriteOnce(handle, report) < 1) return false;
    }
    if (!expectReply) return true;
    SleepMs(kReplyPauseMs);
    // The reply overwrites `packet`. One that arrives after 500 ms stays queued for the next read,
    // as the backend's contract says.
    return ReadOnce(handle, packet.data(), kReplyTimeoutMs) > 0;
}

bool HidDeviceManager::QueryCommand(PacketSpan packet) {
    KEYLOFT_ACTIVE_OR_FAIL(handle);
    std::uint8_t report[kReportSize];
    report[0] = 0;
    std::memcpy(report + 1, packet.data(), kPacketSize);
    if (WriteOnce(handle, report) < 1) {
        SleepMs(kRetryPauseMs);
        WriteOnce(handle, report);  // the read below tells whether anything came of it
    }
    return ReadOnce(handle, packet.data(), kShortReadTimeoutMs) > 0;
}

bool HidDeviceManager::ReadAnyReply(PacketSpan buffer) { return ReadAnyReply(buffer, kShortReadTimeoutMs); }

// Unlike OpenAll, this matches any model with the ids, ignoring product names, usages and repeated
// paths. It touches no entry, so a shared lock is enough.
bool HidDeviceManager::AnyModelInterfacePresent() {
    std::shared_lock rescan(rescanMutex_);
    if (!libraryReady_) return false;
    const std::vector<DeviceModel> models = Models();
    for (const HidInterfaceInfo& info : backend_->Enumerate())
        for (const DeviceModel& m : models)
            if (m.vendorId == info.vendorId && m.productId == info.productId) return true;
    return false;
}

bool HidDeviceManager::ReadAnyReply(PacketSpan buffer, int timeoutMs) {
    std::shared_lock rescan(rescanMutex_);
    HidHandle* active = nullptr;
    std::vector<DeviceEntry*> entries;
    {
        std::lock_guard state(stateMutex_);
        if (opened_ != 1) return false;
        // With an active entry, only that entry is read, and its online flag is not updated.
        if (DeviceEntry* entry = ActiveEntryLocked()) {
            active = entry->device;
        } else {
            // Pointers are copied under stateMutex_ and read without it; the shared rescan lock
            // keeps the entries alive in the meantime.
            for (auto& e : entries_) entries.push_back(e.get());
        }
    }
    if (active) return ReadOnce(active, buffer.data(), timeoutMs) > 0;
    for (DeviceEntry* entry : entries) {
        if (ReadOnce(entry->device, buffer.data(), timeoutMs) <= 0) continue;
        // The first four bytes equal those of OpenAll's status query and mark a status reply whose
        // byte 6 is the link byte.
        if (buffer[0] == 0xAA && buffer[1] == 0x55 && buffer[2] == 0xCC && buffer[3] == 0x33) {
            std::lock_guard state(stateMutex_);
            entry->online = buffer[6] != 0 ? 1 : 0;
        }
        // Any non-empty read ends the loop, status or not; later entries wait for the next call.
        return true;
    }
    return false;
}

bool HidDeviceManager::SendFeatureReport(ReportSpan report) {
    KEYLOFT_ACTIVE_OR_FAIL(handle);
    SleepMs(kFeaturePauseMs);
    // The backend's byte count is dropped.
    backend_->SendFeatureReport(handle, report.data(), kReportSize);
    return false;
}

bool HidDeviceManager::ExchangeFeatureBlock(std::span<std::uint8_t, kFeatureBlockSize> buffer) {
    KEYLOFT_ACTIVE_OR_FAIL(handle);
    // Only buffer[0..7] go out, with buffer[0] as the report id.
    backend_->SendFeatureReport(handle, buffer.data(), 8);
    std::uint8_t work[8] = {};
    for (int pass = 0; pass < 4; ++pass) {
        // work is refilled on each pass because GetFeatureReport overwrites it with the reply,
        // report id first.
        work[0] = 0x07;
        work[1] = 0xFB;
        work[2] = 0x01;
        SleepMs(kFeaturePauseMs);
        if (backend_->GetFeatureReport(handle, work, sizeof work) > 0) {
            // Pass p fills buffer[7p..7p+6]. Pass 0 overwrites the bytes just sent except byte 7,
            // and pass 3 ends at byte 27, the block's last. A failed pass leaves its seven bytes
            // as they were.
            std::memcpy(buffer.data() + 7 * pass, work + 1, 7);
        }
    }
    // True whatever the four reads returned.
    return true;
}

#undef KEYLOFT_ACTIVE_OR_FAIL

// Caller holds both locks. The online flag is ignored, so an offline entry still gives its release
// number.
bool HidDeviceManager::RevisionOfMode(int mode, int& revision) {
    for (const auto& entry : entries_) {
        if (entry->deviceType == selectedType_ && entry->mode == mode) {
            revision = entry->releaseNumber;
            return true;
        }
    }
    return false;
}

bool HidDeviceManager::GetFirmwareRevision(int& revision) {
    std::shared_lock rescan(rescanMutex_);
    std::lock_guard state(stateMutex_);
    if (opened_ != 1) return false;
    // Cable first, then Bluetooth, then receiver: the first mode with an entry of the selected
    // type wins.
    return RevisionOfMode(kModeCable, revision) || RevisionOfMode(kModeBluetooth, revision) ||
           RevisionOfMode(kModeReceiver, revision);
}

bool HidDeviceManager::GetReceiverRevision(int& revision) {
    std::shared_lock rescan(rescanMutex_);
    std::lock_guard state(stateMutex_);
    if (opened_ != 1) return false;
    return RevisionOfMode(kModeReceiver, revision);
}

}  // namespace keyloft

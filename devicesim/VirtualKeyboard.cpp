/*
 * Simulates a keyboard and its HID nodes behind the HidBackend calls, with a small firmware model
 * that checks and applies each report. Plug adds four interfaces per link from the shapes below;
 * Enumerate lists one row per top-level collection, and Open gives each file its own input queue.
 * Write and SendFeatureReport record a report and pass it through AdmitLocked (framing, pacing,
 * arming). Only then may the family handlers change the state, and a refused report still counts
 * as written. Replies wait on their interface with a ready time until a read, open, close or push
 * delivers them. One mutex guards all state; ReadTimeout releases it while it waits.
 */
#include "devicesim/VirtualKeyboard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/Clock.h"

namespace keyloft::devicesim {

namespace {

constexpr std::uint16_t kOtherVendorId = 0x0F0F;  // an unrelated mouse, always present
constexpr std::uint16_t kOtherProductId = 0x0001;

struct Collection {
    std::uint16_t usagePage;
    std::uint16_t usage;
};
// Each collection becomes its own enumeration row, all sharing the node's path.
struct InterfaceShape {
    int number;
    std::vector<Collection> collections;  // top-level collections, one enumeration row each
};
// What every link of the keyboard shows: standard collections the manager must
// filter out, the command interface and the auxiliary one.
const InterfaceShape kShapes[] = {
    {0, {{0x0001, 0x06}}},                  // boot keyboard
    {1, {{0x000C, 0x01}, {0x0001, 0x80}}},  // consumer and system control
    {2, {{0xFF02, 0x02}, {0xFF01, 0x01}}},  // commands, two vendor collections
    {3, {{0xFF01, 0x01}}},                  // auxiliary
};
// Only this node is found by FindLinkInterfaceLocked for pushed status reports; writes to any node
// of a link are still recorded and handled.
constexpr int kCommandInterface = 2;
// hidraw keeps at most this many reports per open file; later ones are dropped.
constexpr std::size_t kInputQueueLimit = 64;

// Callers pass the packet after the report id byte.
bool IsFamily3Header(const std::uint8_t* p) { return p[0] == 0xAA && p[1] == 0x55 && p[2] == 0xCC; }
bool IsReceiverPacket(const std::uint8_t* p) {
    return p[0] == 0xBB && p[1] == 0xAA && p[2] == 0x99 && p[3] == 0x88;
}

// Atomic because SetRefusalObserver takes no keyboard's mutex; null means no observer.
std::atomic<RefusalObserver> g_refusalObserver{nullptr};

// What the firmware asks of one report arriving on a link of `mode`: the pause it
// needs since the previous packet, the pause it needs before the next one, whether
// it is a colour chunk (taken only once armed) and whether its framing belongs to
// another link. Output reports are whole reports of id 0 (checked by the caller).
struct PacketRules {
    std::int64_t beforeMs = 0;
    std::int64_t afterMs = 0;
    bool colour = false;
    bool wrongFraming = false;
};

// Feature reports only need 16 ms before them, plus 100 ms after the family 2 restore. Output
// reports are sorted by their framing: the AA 55 CC header, the BB AA 99 88 receiver packet, or
// family 1's raw commands. A report of none of these gets no rules. The caller guarantees at least
// 65 bytes for output reports.
PacketRules RulesOf(int family, int mode, ReportKind kind, const std::uint8_t* r, std::size_t length) {
    PacketRules rules;
    if (kind != ReportKind::Out) {
        rules.beforeMs = 16;  // before every feature report, either way
        if (kind == ReportKind::FeatureSet && family == 2 && length >= 3 && r[0] == 0x07 &&
            r[1] == 0xF0 && r[2] == 0xAA) {
            rules.afterMs = 100;  // cable restore
        }
        return rules;
    }
    const std::uint8_t* p = r + 1;
    const bool receiver = mode == 2;
    // Any family's report with this header lands here, so the status query sent to every family is
    // paced by the same rules.
    if (IsFamily3Header(p)) {
        const bool a = p[3] == 0x33;  // no command of framing B is 0x33
        const int code = a ? p[4] : p[3];
        // Framing A belongs to the cable and framing B to the receiver, except that the receiver
        // still takes framing A's status query (0x0E) and light box settings.
        if (a && receiver) {
            // Opening sends the status query in framing A to every interface, and
            // the light box's settings always go in framing A.
            const bool lightBox = code == 0x07 && (p[5] & p[6] & p[7] & p[8] & p[9] & 0x80) != 0;
            rules.wrongFraming = code != 0x0E && !lightBox;
        } else if (!a && !receiver) {
            rules.wrongFraming = true;
        }
        // Covers [first, first + count); for example in(0xE0, 21) is 0xE0 to 0xF4.
        auto in = [code](int first, int count) { return code >= first && code < first + count; };
        if (code == 0x04) {
            rules.beforeMs = 16;
            rules.afterMs = 200;
        } else if (a ? in(0x00, 3) : in(0x20, 8)) {
            rules.afterMs = code == (a ? 0x02 : 0x27) ? 20 + 170 : 20;
        } else if (a ? in(0xF6, 6) : in(0xE0, 21)) {
            rules.beforeMs = 3;
            rules.colour = true;
        } else if (a ? in(0xF0, 6) : in(0xC0, 21)) {
            rules.colour = true;
            // C0 and C1 alone are the eight-colour frame, sent back to back; a live
            // frame needs its millisecond between chunks from there on.
            if (!a && code >= 0xC2) rules.beforeMs = rules.afterMs = 1;
        } else if (code == 0x08 || code == 0x0F) {
            rules.afterMs = 100;
        }
        return rules;
    }
    if (IsReceiverPacket(p)) {
        rules.wrongFraming = !receiver;
        // sixAA tests bytes 4 to 9, empty tests bytes 4 to 63. The receiver restore is a sixAA
        // packet, which needs 1600 ms after it, then an empty one, which needs 100 ms after it.
        const bool sixAA = std::all_of(p + 4, p + 10, [](std::uint8_t b) { return b == 0xAA; });
        const bool empty = std::all_of(p + 4, p + 64, [](std::uint8_t b) { return b == 0; });
        rules.afterMs = sixAA ? 1600 : empty ? 100 : 0;  // inside and after the receiver restore
        return rules;
    }
    // Family 1 raw commands: 0x8D needs 10 ms since the previous packet, and the FF FE AA FF
    // restore needs 100 ms after it.
    if (family == 1) {
        if (r[1] == 0x8D) rules.beforeMs = 10;
        if (r[1] == 0xFF && r[2] == 0xFE && r[3] == 0xAA && r[4] == 0xFF) rules.afterMs = 100;
    }
    return rules;
}

// armed and lastColourFrame are left alone too, so colour chunks after a restore still pass the
// arming check.
void ClearContent(KeyboardState& s) {
    // What a restore wipes; the counters of what was received stay.
    s.keyAssignments.clear();
    s.keyFunctionBlocks.clear();
    s.lighting = {};
    s.lightBox = {};
    s.perKeyColours.fill(0);
    s.perKeyChunks = 0;
    s.sleepTime = 0;
    s.keyResponseTime = 0;
    s.fnSwitch = -1;
}

// A family 2 restore empties the slots; what was received stays countable.
void RestoreFamily2(Family2State& f) {
    f.slotTable.fill(0);
    f.longSlots.clear();
    f.simpleSlots.clear();
    ++f.restores;
}

}  // namespace

// info describes the first collection; collections lists every row Enumerate reports for the node.
// inFlight stays sorted by readyAt.
struct VirtualKeyboard::Interface {
    HidInterfaceInfo info;  // usage page and usage of the first collection
    std::vector<Collection> collections;
    int mode = -1;  // -1 for the unrelated device
    // The link byte copied into byte 6 of status replies.
    int link = 0;
    // A vanished node stays in interfaces_, so old handles still point at it; calls through them
    // fail and count as vanished uses.
    bool present = true;
    bool openable = true;
    std::deque<Pending> inFlight;  // reports on their way, by the time they arrive
};

// The HidHandle pointers given out are these objects, cast; input holds at most kInputQueueLimit
// reports.
struct VirtualKeyboard::Handle {
    Interface* itf;
    std::deque<std::array<std::uint8_t, 64>> input;  // this open file's own queue
};

// ---- setups ---------------------------------------------------------------

KeyboardSetup KeyboardSetup::Cable() {
    KeyboardSetup s;
    s.links = {LinkSetup{0, kK1CablePid, 0x0105, kLinkCable, true}};
    return s;
}

KeyboardSetup KeyboardSetup::Receiver() {
    KeyboardSetup s;
    s.links = {LinkSetup{2, kK1ReceiverPid, 0x0203, kLinkReceiver, true}};
    return s;
}

// The same receiver link, but its status replies carry kLinkNone as the link byte.
KeyboardSetup KeyboardSetup::ReceiverUnlinked() {
    KeyboardSetup s = Receiver();
    s.links[0].link = kLinkNone;
    return s;
}

// Cable (mode 0) then receiver (mode 2), giving nodes hidraw1 to hidraw4 and hidraw5 to hidraw8
// after the unrelated hidraw0.
KeyboardSetup KeyboardSetup::CableAndReceiver() {
    KeyboardSetup s = Cable();
    s.links.push_back(Receiver().links[0]);
    return s;
}

KeyboardSetup KeyboardSetup::Family1() {
    KeyboardSetup s;
    s.family = 1;
    s.links = {LinkSetup{0, kK0CablePid, 0x0101, kLinkCable, true}};
    return s;
}

KeyboardSetup KeyboardSetup::Family2() {
    KeyboardSetup s;
    s.family = 2;
    s.links = {LinkSetup{0, kK2CablePid, 0x0102, kLinkCable, true}};
    return s;
}

KeyboardSetup KeyboardSetup::Family2Receiver() {
    KeyboardSetup s;
    s.family = 2;
    s.links = {LinkSetup{2, kK2ReceiverPid, 0x0202, kLinkReceiver, true}};
    return s;
}

KeyboardSetup KeyboardSetup::Nothing() { return KeyboardSetup{}; }

// Only the three names the environment variable accepts; any other returns nullopt and the caller
// keeps the real library.
std::optional<KeyboardSetup> KeyboardSetup::FromName(const std::string& name) {
    if (name == "cable") return Cable();
    if (name == "receiver") return Receiver();
    if (name == "receiver-unlinked") return ReceiverUnlinked();
    return std::nullopt;
}

const char* ReportKindName(ReportKind kind) {
    switch (kind) {
        case ReportKind::Out: return "out";
        case ReportKind::FeatureSet: return "fset";
        case ReportKind::FeatureGet: return "fget";
    }
    return "?";
}

const char* RefusalReasonName(RefusalReason reason) {
    switch (reason) {
        case RefusalReason::WrongFraming: return "wrong framing";
        case RefusalReason::NotArmed: return "not armed";
        case RefusalReason::InsidePause: return "inside a pause";
    }
    return "?";
}

std::string DescribeRefusal(const Refusal& r) {
    std::string out = std::string(RefusalReasonName(r.reason));
    // For example "inside a pause (4 ms early) at 1234 ms on mode 0: 00 aa 55 cc".
    if (r.reason == RefusalReason::InsidePause) out += " (" + std::to_string(r.earlyByMs) + " ms early)";
    out += " at " + std::to_string(r.timeMs) + " ms on mode " + std::to_string(r.mode) + ": " + HexBytes(r.bytes);
    return out;
}

void SetRefusalObserver(RefusalObserver observer) { g_refusalObserver.store(observer); }

// trimZeros drops trailing zero bytes only, so {00 0e 00 00} gives "00 0e". buf holds a space, two
// digits and the terminator.
std::string HexBytes(std::span<const std::uint8_t> bytes, bool trimZeros) {
    std::size_t n = bytes.size();
    if (trimZeros) {
        while (n > 0 && bytes[n - 1] == 0) --n;
    }
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", bytes[i]);
        out += buf;
    }
    return out;
}

// ---- construction -----------------------------------------------------------

VirtualKeyboard::VirtualKeyboard(KeyboardSetup setup) : setup_(std::move(setup)) {
    // Log lines give their times relative to this.
    startMs_ = NowMs();
    BuildInterfaces();
}

VirtualKeyboard::~VirtualKeyboard() = default;

void VirtualKeyboard::BuildInterfaces() {
    auto other = std::make_unique<Interface>();
    // Always first, so it is hidraw0 with mode -1, a mode none of the setups' links use.
    other->info = {"/virtual/hidraw0", kOtherVendorId, kOtherProductId, 0x0100, 0x0001, 0x0002, 0};
    other->collections = {{0x0001, 0x0002}};
    interfaces_.push_back(std::move(other));
    for (const LinkSetup& link : setup_.links) Plug(link);
}

void VirtualKeyboard::Plug(LinkSetup link) {
    std::lock_guard lock(mutex_);
    for (auto& itf : interfaces_) {
        // A re-plug of the same device gets fresh nodes, as the kernel gives it.
        if (itf->info.vendorId == kVendorId && itf->info.productId == link.productId) itf->present = false;
    }
    for (const InterfaceShape& shape : kShapes) {
        auto itf = std::make_unique<Interface>();
        // The path number is the node's index, so paths never repeat within one keyboard.
        itf->info.path = "/virtual/hidraw" + std::to_string(interfaces_.size());
        itf->info.vendorId = kVendorId;
        itf->info.productId = link.productId;
        itf->info.release = link.release;
        itf->info.usagePage = shape.collections.front().usagePage;
        itf->info.usage = shape.collections.front().usage;
        itf->info.interfaceNumber = shape.number;
        itf->collections = shape.collections;
        itf->mode = link.mode;
        itf->link = link.link;
        itf->openable = link.openable;
        interfaces_.push_back(std::move(itf));
    }
}

// Every node of the mode goes absent, earlier re-plugs included. Replies still in flight stay
// there, but reads on absent nodes fail, so no one gets them.
void VirtualKeyboard::Unplug(int mode) {
    std::lock_guard lock(mutex_);
    for (auto& itf : interfaces_) {
        if (itf->mode == mode) itf->present = false;
    }
}

// ---- faults and read-back ---------------------------------------------------

void VirtualKeyboard::SetSilent(bool silent) {
    std::lock_guard lock(mutex_);
    setup_.answersStatus = !silent;
}

void VirtualKeyboard::SetReplyDelay(int ms) {
    std::lock_guard lock(mutex_);
    setup_.replyDelayMs = ms;
}

void VirtualKeyboard::SetWriteFault(WriteFault fault) {
    std::lock_guard lock(mutex_);
    writeFault_ = fault;
    // The count restarts, so acceptFirst counts from this call.
    writesSinceFault_ = 0;
}

void VirtualKeyboard::ClearWriteFault() {
    std::lock_guard lock(mutex_);
    writeFault_.reset();
}

void VirtualKeyboard::SetLink(int mode, int linkByte) {
    std::lock_guard lock(mutex_);
    for (auto& itf : interfaces_) {
        if (itf->mode == mode) itf->link = linkByte;
    }
}

void VirtualKeyboard::SetBattery(int level) {
    std::lock_guard lock(mutex_);
    setup_.battery = level;
}

void VirtualKeyboard::SetOpenable(int mode, bool openable) {
    std::lock_guard lock(mutex_);
    for (auto& itf : interfaces_) {
        if (itf->mode == mode) itf->openable = openable;
    }
}

// The report is due at once, ignoring answersStatus and replyDelayMs, and is delivered now, so
// only files open at this moment receive it.
void VirtualKeyboard::PushStatusReport(int mode) {
    std::lock_guard lock(mutex_);
    if (Interface* itf = FindLinkInterfaceLocked(mode)) {
        ArriveLocked(*itf, NowMs(), StatusReplyLocked(*itf));
        DeliverLocked(*itf);
    }
}

std::vector<Refusal> VirtualKeyboard::Refusals() {
    std::lock_guard lock(mutex_);
    return refusals_;
}

void VirtualKeyboard::ExpectRefusals(bool expected) {
    std::lock_guard lock(mutex_);
    refusalsExpected_ = expected;
}

std::vector<ReceivedReport> VirtualKeyboard::Reports() {
    std::lock_guard lock(mutex_);
    return reports_;
}

void VirtualKeyboard::ClearReports() {
    std::lock_guard lock(mutex_);
    reports_.clear();
}

KeyboardState VirtualKeyboard::State() {
    std::lock_guard lock(mutex_);
    return state_;
}

int VirtualKeyboard::StaleHandleUses() {
    std::lock_guard lock(mutex_);
    return staleHandleUses_;
}

int VirtualKeyboard::VanishedInterfaceUses() {
    std::lock_guard lock(mutex_);
    return vanishedUses_;
}

void VirtualKeyboard::SetRecording(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
}

int VirtualKeyboard::OpenHandleCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(handles_.size());
}

// Returns the reports from index `first` on, so a caller can save a count and later take only what
// came after; a start past the end gives an empty list.
std::vector<ReceivedReport> VirtualKeyboard::ReportsAfter(std::size_t first) {
    std::lock_guard lock(mutex_);
    if (first >= reports_.size()) return {};
    return std::vector<ReceivedReport>(reports_.begin() + static_cast<std::ptrdiff_t>(first), reports_.end());
}

bool VirtualKeyboard::OpenLog(const std::string& path) {
    std::lock_guard lock(mutex_);
    log_.reset(std::fopen(path.c_str(), "a"));
    return log_ != nullptr;
}

// Returns the first present command node (interface 2) of the mode; after a re-plug the older
// nodes are absent, so this is the newest one.
VirtualKeyboard::Interface* VirtualKeyboard::FindLinkInterfaceLocked(int mode) {
    for (auto& itf : interfaces_) {
        if (itf->present && itf->mode == mode && itf->info.interfaceNumber == kCommandInterface) {
            return itf.get();
        }
    }
    return nullptr;
}

// Each call, passing or not, advances the count. With acceptFirst 2 and refuseCount 3, writes 0
// and 1 pass, writes 2 to 4 fail and write 5 on passes. A negative refuseCount refuses every write
// after the first ones.
bool VirtualKeyboard::AcceptWriteLocked() {
    if (!writeFault_) return true;
    const int n = writesSinceFault_++;
    if (n < writeFault_->acceptFirst) return true;
    if (writeFault_->refuseCount < 0) return false;
    return n >= writeFault_->acceptFirst + writeFault_->refuseCount;
}

void VirtualKeyboard::RecordLocked(int mode, ReportKind kind, const std::uint8_t* data,
                                   std::size_t length) {
    // Nothing is copied unless recording or a log is on.
    if (!recording_ && !log_) return;
    ReceivedReport r;
    r.timeMs = NowMs();
    r.mode = mode;
    r.kind = kind;
    r.bytes.assign(data, data + length);
    if (log_) {
        // One line per report: milliseconds since construction, mode, kind name, then each byte in
        // hex; flushed per line.
        std::fprintf(log_.get(), "%lld %d %s", static_cast<long long>(r.timeMs - startMs_), mode,
                     ReportKindName(kind));
        for (std::uint8_t b : r.bytes) std::fprintf(log_.get(), " %02x", b);
        std::fputc('\n', log_.get());
        std::fflush(log_.get());
    }
    if (recording_) reports_.push_back(std::move(r));
}

void VirtualKeyboard::QueueReplyLocked(Interface& itf, const std::array<std::uint8_t, 64>& reply) {
    // A silent keyboard drops the reply; the request itself was already recorded and applied.
    if (!setup_.answersStatus) return;
    ArriveLocked(itf, NowMs() + setup_.replyDelayMs, reply);
}

// upper_bound puts a new entry after any with the same time: readyAt 10 goes into 5, 10, 20 after
// the existing 10.
void VirtualKeyboard::ArriveLocked(Interface& itf, std::int64_t readyAt,
                                   const std::array<std::uint8_t, 64>& bytes) {
    // Kept in the order of arrival; equal times keep the order they were sent in.
    auto at = std::upper_bound(itf.inFlight.begin(), itf.inFlight.end(), readyAt,
                               [](std::int64_t t, const Pending& p) { return t < p.readyAt; });
    itf.inFlight.insert(at, Pending{readyAt, bytes});
}

// Every report due by now is popped in order. Each goes to every handle on this node whose queue
// has room, so a full queue loses only that report.
void VirtualKeyboard::DeliverLocked(Interface& itf) {
    // hidraw hands an arriving report to every file open on the node at that
    // moment; with none open it is gone.
    const std::int64_t now = NowMs();
    while (!itf.inFlight.empty() && itf.inFlight.front().readyAt <= now) {
        for (auto& handle : handles_) {
            if (handle->itf == &itf && handle->input.size() < kInputQueueLimit) {
                handle->input.push_back(itf.inFlight.front().bytes);
            }
        }
        itf.inFlight.pop_front();
    }
}

// Delivers first so a due reply can be read. Copies at most 64 bytes, cut to `length`, and returns
// 0 when nothing is queued, which ReadTimeout takes as no data.
int VirtualKeyboard::TakeInputLocked(Handle& handle, std::uint8_t* data, std::size_t length) {
    DeliverLocked(*handle.itf);
    if (handle.input.empty()) return 0;
    const std::size_t n = std::min<std::size_t>(length, 64);
    std::memcpy(data, handle.input.front().data(), n);
    handle.input.pop_front();
    return static_cast<int>(n);
}

void VirtualKeyboard::RefuseLocked(Interface& itf, RefusalReason reason, std::int64_t earlyBy,
                                   const std::uint8_t* data, std::size_t length) {
    Refusal r;
    r.timeMs = NowMs();
    r.mode = itf.mode;
    r.reason = reason;
    r.earlyByMs = earlyBy;
    r.bytes.assign(data, data + length);
    // The observer is called only for unexpected refusals, with the keyboard's mutex held; every
    // refusal is kept in refusals_ either way.
    if (!refusalsExpected_) {
        if (RefusalObserver observer = g_refusalObserver.load()) observer(r);
    }
    refusals_.push_back(std::move(r));
}

// Checks framing, then pacing, then arming. Only an admitted report updates the pace, so a refused
// one does not push the next pause back. Example: after a key assignment (afterMs 200) admitted at
// 1000 ms, a report at 1150 ms is refused 50 ms early.
bool VirtualKeyboard::AdmitLocked(Interface& itf, ReportKind kind, const std::uint8_t* data,
                                  std::size_t length) {
    const PacketRules rules = RulesOf(setup_.family, itf.mode, kind, data, length);
    if (rules.wrongFraming) {
        RefuseLocked(itf, RefusalReason::WrongFraming, 0, data, length);
        return false;
    }
    const std::int64_t now = NowMs();
    // Pacing is per mode, so all nodes of one link share it.
    Pace& pace = pace_[itf.mode];
    if (pace.any) {
        // The gap needed is the larger of the previous report's after-pause and this report's
        // before-pause.
        const std::int64_t needed = std::max(pace.afterMs, rules.beforeMs);
        const std::int64_t since = now - pace.lastAt;
        if (since < needed) {
            RefuseLocked(itf, RefusalReason::InsidePause, needed - since, data, length);
            return false;
        }
    }
    // Arming is checked only for family 3, and nothing in this file sets armed back to false.
    if (rules.colour && setup_.family == 3 && !state_.armed) {
        RefuseLocked(itf, RefusalReason::NotArmed, 0, data, length);
        return false;
    }
    pace = Pace{now, rules.afterMs, true};
    return true;
}

// Byte 4 is 0x0E, byte 5 the battery level and byte 6 the node's link byte, both cut to 8 bits.
std::array<std::uint8_t, 64> VirtualKeyboard::StatusReplyLocked(const Interface& itf) const {
    std::array<std::uint8_t, 64> reply{};
    if (setup_.family == 3) {
        reply[0] = 0xAA;
        reply[1] = 0x55;
        reply[2] = 0xCC;
        reply[3] = 0x33;
    }
    // The older families answer without the AA 55 CC 33 header: the status poll
    // ignores them, but their link byte still marks the interface online on open.
    reply[4] = 0x0E;
    reply[5] = static_cast<std::uint8_t>(setup_.battery);
    reply[6] = static_cast<std::uint8_t>(itf.link);
    return reply;
}

// With a VirtualClock the wait moves time forward and returns at once, so tests do not sleep;
// otherwise the thread sleeps. Zero or negative waits, such as a reply already due, return at
// once.
void VirtualKeyboard::WaitMs(std::int64_t ms) {
    if (ms <= 0) return;
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(&GetClock())) {
        virtualClock->Advance(ms);  // a read waiting is not a pause of the protocol
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// ---- the HID library side ---------------------------------------------------

bool VirtualKeyboard::Init() {
    std::lock_guard lock(mutex_);
    // libraryAvailable false leaves the library uninitialised: Enumerate then returns nothing and
    // Open returns null.
    initialised_ = setup_.libraryAvailable;
    return initialised_;
}

void VirtualKeyboard::Shutdown() {
    std::lock_guard lock(mutex_);
    initialised_ = false;
}

std::vector<HidInterfaceInfo> VirtualKeyboard::Enumerate() {
    std::lock_guard lock(mutex_);
    std::vector<HidInterfaceInfo> out;
    if (!initialised_) return out;
    for (const auto& itf : interfaces_) {
        if (!itf->present) continue;
        // One row per collection, so the command node with its two vendor collections appears
        // twice, under the same path.
        for (const Collection& c : itf->collections) {
            out.push_back(itf->info);
            out.back().usagePage = c.usagePage;
            out.back().usage = c.usage;
        }
    }
    return out;
}

HidHandle* VirtualKeyboard::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (!initialised_) return nullptr;
    for (auto& itf : interfaces_) {
        if (itf->present && itf->info.path == path) {
            // The search stops at the first present node with this path; if that node is not
            // openable, Open fails.
            if (!itf->openable) return nullptr;
            DeliverLocked(*itf);  // what arrived before the open is not the new file's
            // Each open gets an empty queue of its own, even when the path is already open.
            handles_.push_back(std::make_unique<Handle>(Handle{itf.get(), {}}));
            return reinterpret_cast<HidHandle*>(handles_.back().get());
        }
    }
    return nullptr;
}

void VirtualKeyboard::Close(HidHandle* handle) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(handles_.begin(), handles_.end(),
                           [&](const auto& h) { return reinterpret_cast<HidHandle*>(h.get()) == handle; });
    // Reports due at this moment are handed out before the handle goes, so files still open on the
    // node get theirs.
    if (it != handles_.end()) {
        DeliverLocked(*(*it)->itf);
        handles_.erase(it);  // with its queue
    } else {
        ++staleHandleUses_;  // closed twice, or never opened
    }
}

// Declares h, found and itf in the calling method and returns -1 from it for an unknown handle or
// one whose node has vanished; each case bumps its own counter.
#define KEYLOFT_SIM_INTERFACE(itf, handle)                                     \
    Handle* h = reinterpret_cast<Handle*>(handle);                             \
    auto found = std::find_if(handles_.begin(), handles_.end(),                \
                              [&](const auto& x) { return x.get() == h; });    \
    if (found == handles_.end()) {                                             \
        ++staleHandleUses_;                                                    \
        return -1;                                                             \
    }                                                                          \
    if (!h->itf->present) {                                                    \
        ++vanishedUses_;                                                       \
        return -1;                                                             \
    }                                                                          \
    Interface& itf = *h->itf

int VirtualKeyboard::Write(HidHandle* handle, const std::uint8_t* data, std::size_t length) {
    std::lock_guard lock(mutex_);
    KEYLOFT_SIM_INTERFACE(itf, handle);
    // An empty write or an injected fault fails before recording, so it leaves no trace among the
    // reports.
    if (length == 0 || !AcceptWriteLocked()) return -1;
    RecordLocked(itf.mode, ReportKind::Out, data, length);
    // The keyboard takes whole reports of id 0; a refused one was still written.
    if (length >= 1 + 64 && data[0] == 0 && AdmitLocked(itf, ReportKind::Out, data, length)) {
        HandleOutputLocked(itf, data, length);
    }
    // A report that was refused or never reached the firmware still returns its full length.
    return static_cast<int>(length);
}

int VirtualKeyboard::ReadTimeout(HidHandle* handle, std::uint8_t* data, std::size_t length,
                                 int timeoutMs) {
    std::int64_t wait = 0;
    {
        std::lock_guard lock(mutex_);
        KEYLOFT_SIM_INTERFACE(itf, handle);
        // A report already queued or now due is returned without waiting.
        if (const int n = TakeInputLocked(*h, data, length)) return n;
        wait = timeoutMs;
        // Waits only until the first in-flight report is due, if that comes before the timeout.
        // For example, a timeout of 500 ms with a reply due in 30 ms waits 30 ms.
        if (!itf.inFlight.empty()) wait = std::min<std::int64_t>(wait, itf.inFlight.front().readyAt - NowMs());
    }
    // The mutex is free during the wait so other threads can write; the handle is checked again
    // afterwards since it may have been closed meanwhile.
    WaitMs(wait);
    std::lock_guard lock(mutex_);
    KEYLOFT_SIM_INTERFACE(itf, handle);
    (void)itf;
    return TakeInputLocked(*h, data, length);
}

int VirtualKeyboard::SendFeatureReport(HidHandle* handle, const std::uint8_t* data,
                                       std::size_t length) {
    std::lock_guard lock(mutex_);
    KEYLOFT_SIM_INTERFACE(itf, handle);
    if (length == 0 || !AcceptWriteLocked()) return -1;
    RecordLocked(itf.mode, ReportKind::FeatureSet, data, length);
    if (AdmitLocked(itf, ReportKind::FeatureSet, data, length)) HandleFeatureLocked(itf, data, length);
    return static_cast<int>(length);
}

int VirtualKeyboard::GetFeatureReport(HidHandle* handle, std::uint8_t* data, std::size_t length) {
    std::lock_guard lock(mutex_);
    KEYLOFT_SIM_INTERFACE(itf, handle);
    if (length == 0) return -1;
    RecordLocked(itf.mode, ReportKind::FeatureGet, data, length);
    if (!AdmitLocked(itf, ReportKind::FeatureGet, data, length)) return -1;
    // Only family 2's 0x07 read with room for 8 bytes gets an answer, and not while silent; the
    // read is still recorded and paced either way.
    if (setup_.family != 2 || data[0] != 0x07 || length < 8 || !setup_.answersStatus) return -1;
    // The slot table comes back in four 7-byte blocks, one per request.
    const int pass = family2TablePass_;
    family2TablePass_ = (family2TablePass_ + 1) % 4;
    std::memcpy(data + 1, state_.family2.slotTable.data() + 7 * pass, 7);
    return 8;
}

#undef KEYLOFT_SIM_INTERFACE

// ---- the firmware -----------------------------------------------------------

void VirtualKeyboard::HandleOutputLocked(Interface& itf, const std::uint8_t* report,
                                         std::size_t length) {
    if (length < 1 + 64 || report[0] != 0) return;  // the keyboard takes whole reports of id 0
    const std::uint8_t* packet = report + 1;
    switch (setup_.family) {
        case 3:
            HandleFamily3Locked(itf, packet);
            break;
        case 1:
            HandleFamily1Locked(itf, report, length);
            break;
        case 2:
            // Family 2 answers only the framing-A status query; other AA 55 CC packets are
            // ignored.
            if (IsFamily3Header(packet) && packet[3] == 0x33 && packet[4] == 0x0E) {
                ++state_.statusQueries;
                QueueReplyLocked(itf, StatusReplyLocked(itf));
            } else if (IsReceiverPacket(packet)) {
                HandleFamily2PacketLocked(itf, packet);
            }
            break;
    }
}

void VirtualKeyboard::HandleFamily3Locked(Interface& itf, const std::uint8_t* p) {
    if (!IsFamily3Header(p)) return;
    // Framing A carries 0x33 where framing B has its command; no command is 0x33.
    const bool a = p[3] == 0x33;
    const int framing = a ? 0 : 1;
    const std::uint8_t code = a ? p[4] : p[3];
    const std::uint8_t* arg = a ? p + 5 : p + 4;
    // Payload per chunk: 54 bytes in framing A, 16 in framing B.
    const std::size_t chunkBytes = a ? 54 : 16;

    auto inRange = [code](int first, int count) { return code >= first && code < first + count; };

    // Key function block chunks.
    if ((a && inRange(0x00, 3)) || (!a && inRange(0x20, 8))) {
        const int first = a ? 0x00 : 0x20;
        const int count = a ? 3 : 8;
        const int index = code - first;
        if (index == 0) {
            blockBuffer_.assign(chunkBytes * count, 0);
            blockFraming_ = framing;
            blockNext_ = 0;
        }
        if (blockFraming_ != framing || index != blockNext_) return;  // out of order: dropped
        std::memcpy(blockBuffer_.data() + chunkBytes * index, arg, chunkBytes);
        if (++blockNext_ == count) {
            KeyFunctionBlock block;
            block.layer = blockBuffer_[0];
            block.keyCode = blockBuffer_[1];
            block.repeat = blockBuffer_[2];
            block.eventCount = blockBuffer_[3];
            block.bytes = blockBuffer_;
            state_.keyFunctionBlocks[{block.layer, block.keyCode}] = std::move(block);
            // After a block is stored, stray chunks are dropped until the next chunk 0.
            blockFraming_ = -1;
        }
        return;
    }
    // Live and eight-colour frames.
    if ((a && inRange(0xF0, 6)) || (!a && inRange(0xC0, 21))) {
        const int count = a ? 6 : 21;
        const int index = code - (a ? 0xF0 : 0xC0);
        ColourFrame& frame = state_.lastColourFrame;
        if (index == 0) {
            // Reuse the buffer: a colour stream sends a frame every 16 ms.
            frame.framing = framing;
            frame.chunks = 0;
            frame.complete = false;
            frame.data.clear();
        }
        // A finished frame takes no more chunks until the next chunk 0 starts over.
        if (frame.framing != framing || index != frame.chunks || frame.complete) return;
        frame.data.insert(frame.data.end(), arg, arg + chunkBytes);
        if (++frame.chunks == count) {
            frame.complete = true;
            ++state_.completeLiveFrames;
        }
        return;
    }
    // Per-key colour table.
    if ((a && inRange(0xF6, 6)) || (!a && inRange(0xE0, 21))) {
        // Unlike blocks, order is not checked. Each chunk writes at its own offset, cut at the
        // table's end; framing A chunk 2, for example, lands at byte 108.
        const int index = code - (a ? 0xF6 : 0xE0);
        if (index == 0) {
            state_.perKeyColours.fill(0);
            state_.perKeyChunks = 0;
        }
        const std::size_t offset = chunkBytes * index;
        const std::size_t n = std::min(chunkBytes, state_.perKeyColours.size() - std::min(offset, state_.perKeyColours.size()));
        std::memcpy(state_.perKeyColours.data() + offset, arg, n);
        ++state_.perKeyChunks;
        return;
    }

    switch (code) {
        case 0x04:
            state_.keyAssignments[{arg[0], arg[1]}] = arg[2];
            break;
        case 0x07: {
            // The same top-bit test as in RulesOf decides between the light box and the main
            // lighting.
            const bool lightBox = (arg[0] & arg[1] & arg[2] & arg[3] & arg[4] & 0x80) != 0;
            LightingState& target = lightBox ? state_.lightBox : state_.lighting;
            // Only the low seven bits are kept, so the light box marker bit is dropped.
            target.mode = arg[0] & 0x7F;
            target.brightness = arg[1] & 0x7F;
            target.speed = arg[2] & 0x7F;
            target.direction = arg[3] & 0x7F;
            target.colorIndex = arg[4] & 0x7F;
            ++target.received;
            break;
        }
        case 0x08:
            ClearContent(state_);
            ++state_.restores;
            break;
        case 0x09: {
            ++state_.arms;
            state_.armed = true;
            // The reply is the framing A header and 0x09 with zeros after it, queued like a status
            // reply, so the delay and silence settings apply.
            std::array<std::uint8_t, 64> reply{0xAA, 0x55, 0xCC, 0x33, 0x09};
            QueueReplyLocked(itf, reply);
            break;
        }
        case 0x0A: ++state_.applies; break;
        case 0x0B: ++state_.customModes; break;
        case 0x0C: state_.sleepTime = arg[0]; break;
        case 0x0D: state_.keyResponseTime = arg[0]; break;
        case 0x0E:
            ++state_.statusQueries;
            QueueReplyLocked(itf, StatusReplyLocked(itf));
            break;
        case 0x0F:
            state_.keyAssignments.clear();
            state_.keyFunctionBlocks.clear();
            ++state_.keyResets;
            break;
        case 0x10: state_.fnSwitch = arg[0]; break;
        default: break;  // unknown commands are ignored, as the firmware does
    }
}

// Layout: r[1] command, r[2] length, r[3..4] little-endian offset, data from r[5]. For example 8D
// 03 10 00 a b c writes a, b, c to keyTable[16..18].
void VirtualKeyboard::HandleFamily1Locked(Interface& itf, const std::uint8_t* r, std::size_t length) {
    // The header is checked at r + 1, so its fourth byte (0x33) is r[4] and the command (0x0E) is
    // r[5].
    if (IsFamily3Header(r + 1)) {  // the status query every family is sent
        if (r[4] == 0x33 && r[5] == 0x0E) {
            ++state_.statusQueries;
            QueueReplyLocked(itf, StatusReplyLocked(itf));
        }
        return;
    }
    Family1State& f = state_.family1;
    const std::size_t len = r[2];
    const std::size_t offset = r[3] | (r[4] << 8);
    switch (r[1]) {
        case 0x8D:
            // Bounded by the stated length, the report's end and the table's size, whichever comes
            // first.
            for (std::size_t i = 0; i < len && 5 + i < length && offset + i < f.keyTable.size(); ++i) {
                f.keyTable[offset + i] = r[5 + i];
            }
            break;
        case 0x8E: {
            // The slot number is r[5] and its data starts at r[6]; the slot is made if new and
            // grows to fit offset + n.
            std::vector<std::uint8_t>& slot = f.slots[r[5]];
            // The caller only passes reports of 65 bytes or more, so length - 6 is positive.
            const std::size_t n = std::min(len, length - 6);
            if (slot.size() < offset + n) slot.resize(offset + n);
            std::memcpy(slot.data() + offset, r + 6, n);
            break;
        }
        case 0x88:
        case 0x89:
            f.lighting.emplace_back(r, r + length);
            break;
        case 0xFF:
            if (r[2] == 0xFE && r[3] == 0xAA && r[4] == 0xFF) {
                f.keyTable.fill(0);
                f.slots.clear();
                ++f.restores;
            }
            break;
        default: break;
    }
}

// A restore takes two packets: six 0xAA bytes set it pending, and a later all-zero packet performs
// it. An all-zero packet with nothing pending does nothing, and other packets leave a pending
// restore in place.
void VirtualKeyboard::HandleFamily2PacketLocked(Interface& itf, const std::uint8_t* p) {
    Family2State& f = state_.family2;
    const bool sixAA = std::all_of(p + 4, p + 10, [](std::uint8_t b) { return b == 0xAA; });
    const bool empty = std::all_of(p + 4, p + 64, [](std::uint8_t b) { return b == 0; });
    if (sixAA) {
        family2RestorePending_ = true;
    } else if (empty) {
        if (family2RestorePending_) {
RestoreFamily2(f);
        }
        family2RestorePending_ = false;
    } else if (p[4] == 0xAA) {
        f.lighting.emplace_back(p, p + 64);
    }
}

void VirtualKeyboard::HandleFeatureLocked(Interface& itf, const std::uint8_t* d, std::size_t length) {
    if (setup_.family != 2 || length < 8) return;
    Family2State& f = state_.family2;
    family2TablePass_ = 0;
    // The full-upload start only counts, and returns before the 0x07 commands.
    if (d[0] == 0xAA && d[1] == 0x55 && d[2] == 0xCC && d[3] == 0x0F) {
        ++f.fullUploadStarts;
        return;
    }
    if (d[0] != 0x07) return;
    switch (d[1]) {
        case 0xF0:
            if (d[2] == 0xAA) {
// Over feature reports a single report restores, unlike the two-packet restore over output
// reports.
RestoreFamily2(f);
            }
            break;
        case 0xF1:
            // 168 bytes are 28 reports of 6 bytes: this one and 27 of command 0x00.
            family2Buffer_.assign(168, 0);
            std::memcpy(family2Buffer_.data(), d + 2, 6);
            family2Reports_ = 1;
            break;
        case 0x00:
            // Setting family2Reports_ to -1 after the 28th report makes stray 0x00 reports be
            // ignored until the next 0xF1.
            if (family2Reports_ >= 1 && family2Reports_ < 28) {
                std::memcpy(family2Buffer_.data() + 6 * family2Reports_, d + 2, 6);
                if (++family2Reports_ == 28) {
                    const int slot = family2Buffer_[1];
                    // Byte 1 of the buffer is the slot and byte 2 its table entry, kept only for
                    // slots 1 to 13; the whole buffer is stored under any slot number.
                    if (slot >= 1 && slot <= 13) f.slotTable[slot] = family2Buffer_[2];
                    f.longSlots[slot] = family2Buffer_;
                    family2Reports_ = -1;
                }
            }
            break;
        case 0xF7:
            f.lighting.emplace_back(d, d + std::min<std::size_t>(length, 12));
            break;
        case 0xFA: {
            const int slot = d[3];
            // Slots 1 to 10 go to table entries 14 to 23, after the 13 long slots.
            if (slot >= 1 && slot <= 10) f.slotTable[13 + slot] = d[4];
            f.simpleSlots[slot] = {d[4], d[6]};
            break;
        }
        default: break;  // 0xFB 0x01 only rewinds the table read (above)
    }
}

}  // namespace keyloft::devicesim

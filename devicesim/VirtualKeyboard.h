// The virtual keyboard: a stand-in for the keyboard's firmware and for the HID
// library, used by tests and by the demo mode (KEYLOFT_SIMULATOR).
//
// A VirtualKeyboard is a HidBackend. It is built from a plain setup (which family,
// which links are plugged, ids, battery) so a test constructs it in a known state,
// changes one thing to make a fault, lets the program's code talk to it through
// HidDeviceManager, and reads back what the keyboard received: every report with
// its virtual time and link mode, and the decoded state (key table, key function
// blocks, lighting, per-key colours, colour frames, settings).
//
// Ids are the configuration's: vendor 0x35C1; the own keyboard (family 3, type
// 301) cable 0x4011, Bluetooth LE 0x4013, receiver 0x4012; the family 1 model
// 0x2101, the family 2 model 0x3201 and its receiver 0x3202 (which the shipped
// device list does not carry). Each plugged link shows four interfaces, as the
// real keyboard does: MI_00 boot keyboard (0x0001/0x06) and MI_01 consumer and
// system control (0x000C/0x01, 0x0001/0x80), which the manager must filter out by
// usage, MI_02 the command interface (0xFF02/0x02, and a second vendor collection
// 0xFF01/0x01) and MI_03 the auxiliary one (0xFF01/0x01). An interface with two
// top-level collections is enumerated twice with the same path, as hidapi does.
// An unrelated device (a mouse of another vendor) is always present as well.
//
// It is as strict as the firmware, and refuses (drops, and records in Refusals())
// what the protocol forbids:
//   - framing A through the receiver (except the status query every interface is
//     sent while opening, and the light box's settings, which always go in A),
//     framing B on the cable, and family 2's receiver packets (BB AA 99 88) on
//     the cable;
//   - a per-key colour table or live colour chunk before command 0x09 armed them;
//   - a packet that arrives, on the virtual clock, before the pause its
//     predecessor needs after it, or the pause it needs before it, has passed:
//     200 ms after a single key assignment (0x04) and 16 ms before one, 20 ms
//     after a key-function chunk and 170 more after the last, 16 ms before every
//     feature report, 10 ms before a family 1 key-table report, 3 ms before a
//     per-key colour chunk, 1 ms around framing-B live colour chunks from the
//     third on (the eight-colour frame, C0 and C1 alone, has no pause), 100 ms
//     after a restore or key reset, 1600 ms inside family 2's receiver restore.
// A refused output report still counts as written, as on the wire. Each refusal
// also goes to the process-wide refusal observer (tests install one that fails
// the running test) unless the keyboard was told to expect refusals.
//
// Each open handle has its own input queue, as a hidraw file does: a report
// reaches every handle open on its interface when it arrives, and a handle's
// queue goes with it on Close. A report that arrives while no handle is open is lost.
//
// Threads: every method may be called from any thread (one internal lock). Time
// comes from keyloft::NowMs; a read that waits advances a VirtualClock without
// recording a pause, or really waits on the system clock.
#pragma once

#include <array>
#include <cstdio>
#include <deque>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/HidBackend.h"

namespace keyloft::devicesim {

inline constexpr std::uint16_t kVendorId = 0x35C1;
inline constexpr std::uint16_t kK1CablePid = 0x4011;
inline constexpr std::uint16_t kK1ReceiverPid = 0x4012;
inline constexpr std::uint16_t kK1BluetoothPid = 0x4013;
inline constexpr std::uint16_t kK0CablePid = 0x2101;
inline constexpr std::uint16_t kK2CablePid = 0x3201;
inline constexpr std::uint16_t kK2ReceiverPid = 0x3202;
inline constexpr int kK1DeviceType = 301;
inline constexpr int kK0DeviceType = 101;
inline constexpr int kK2DeviceType = 201;

// Link bytes of the status reply.
inline constexpr int kLinkNone = 0;
inline constexpr int kLinkReceiver = 1;
inline constexpr int kLinkCable = 3;

// One plugged link of the keyboard (a cable or a receiver).
struct LinkSetup {
    int mode = 0;               // 0 cable, 1 Bluetooth LE, 2 receiver
    std::uint16_t productId = kK1CablePid;
    std::uint16_t release = 0x0105;
    int link = kLinkCable;      // link byte its status replies carry
    bool openable = true;       // false: exists but cannot be opened (permission)
};

struct KeyboardSetup {
    int family = 3;
    std::vector<LinkSetup> links;
    int battery = 80;           // byte 5 of status replies (may be above 100)
    bool libraryAvailable = true;  // false: Init fails, as when the HID library is unusable
    bool answersStatus = true;     // false: silent, no replies at all
    int replyDelayMs = 0;          // replies become readable this long after the request

    // The own keyboard by cable (link 3).
    static KeyboardSetup Cable();
    // The own keyboard through its receiver (link 1).
    static KeyboardSetup Receiver();
    // The receiver with no keyboard linked to it (link 0).
    static KeyboardSetup ReceiverUnlinked();
    // Cable and receiver both plugged and linked.
    static KeyboardSetup CableAndReceiver();
    // The family 1 model (0x2101) and the family 2 model (0x3201), by cable.
    static KeyboardSetup Family1();
    static KeyboardSetup Family2();
    // The family 2 model through its receiver (link 1).
    static KeyboardSetup Family2Receiver();
    // Nothing of ours plugged (only the unrelated device).
    static KeyboardSetup Nothing();
    // "cable", "receiver", "receiver-unlinked"; nullopt for anything else.
    static std::optional<KeyboardSetup> FromName(const std::string& name);
};

enum class ReportKind { Out, FeatureSet, FeatureGet };
const char* ReportKindName(ReportKind kind);  // "out", "fset", "fget"

// Bytes as lower-case hex separated by single spaces; with `trimZeros` the trailing
// zero bytes are left out (so a table row shows what the packet carries).
std::string HexBytes(std::span<const std::uint8_t> bytes, bool trimZeros = true);

// Why the keyboard dropped a report.
enum class RefusalReason {
    WrongFraming,   // framing A through the receiver, B or BB AA 99 88 on the cable
    NotArmed,       // colour table or live colour chunk before command 0x09
    InsidePause,    // arrived before the pause the protocol needs had passed
};
const char* RefusalReasonName(RefusalReason reason);  // "wrong framing", ...

struct Refusal {
    std::int64_t timeMs = 0;   // keyloft::NowMs() when it arrived
    int mode = 0;              // link mode of the interface it came in on
    RefusalReason reason = RefusalReason::WrongFraming;
    std::int64_t earlyByMs = 0;       // InsidePause: how much longer it had to wait
    std::vector<std::uint8_t> bytes;  // report id first
};
// One line: reason, time, mode and the bytes without trailing zeros.
std::string DescribeRefusal(const Refusal& refusal);

// Called for every refusal of every keyboard that does not expect refusals, on the
// thread that sent the report, with the keyboard's lock held (it must not call
// back into the keyboard). nullptr: nobody is told. Tests install one that fails
// the running test.
using RefusalObserver = void (*)(const Refusal& refusal);
void SetRefusalObserver(RefusalObserver observer);

struct ReceivedReport {
    std::int64_t timeMs = 0;   // keyloft::NowMs() when it arrived
    int mode = 0;              // link mode of the interface it came in on
    ReportKind kind = ReportKind::Out;
    std::vector<std::uint8_t> bytes;  // report id first
};

// Lighting settings as the keyboard stored them (command 0x07 arguments).
struct LightingState {
    int mode = 0;        // argument 0 (mode - 1 as the program sends it)
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    int colorIndex = 0;
    int received = 0;    // how many 0x07 packets set this
};

// One key's long function as assembled from its chunks.
struct KeyFunctionBlock {
    int layer = 0;                      // block byte 0 (layer + 1 as sent)
    int keyCode = 0;                    // block byte 1
    int repeat = 0;                     // block byte 2
    int eventCount = 0;                 // block byte 3
    std::vector<std::uint8_t> bytes;    // the whole received block (162 or 128 bytes)
};

// The most recent run of colour chunks (live or eight-colour frame).
struct ColourFrame {
    int framing = 0;                    // 0 = A, 1 = B
    int chunks = 0;                     // consecutive chunks received from the first code
    bool complete = false;              // all 6 (A) or 21 (B) arrived
    std::vector<std::uint8_t> data;     // chunk data in order
};

struct Family1State {
    std::array<std::uint8_t, 360> keyTable{};
    std::map<int, std::vector<std::uint8_t>> slots;  // 0x8E slot streams
    std::vector<std::vector<std::uint8_t>> lighting; // 0x88 / 0x89 reports, in order
    int restores = 0;                                // FF FE AA FF reports
};

struct Family2State {
    std::array<std::uint8_t, 28> slotTable{};        // what 0xFB 0x01 reads back
    std::map<int, std::vector<std::uint8_t>> longSlots;  // slot -> 168-byte buffer
    std::map<int, std::pair<int, int>> simpleSlots;      // slot -> (key code, value)
    std::vector<std::vector<std::uint8_t>> lighting; // F7 features and receiver packets
    int fullUploadStarts = 0;                        // AA 55 CC 0F blocks
    int restores = 0;                                // cable F0 AA, or receiver pair
};

// Everything the keyboard keeps from what it was sent.
struct KeyboardState {
    // family 3
    std::map<std::pair<int, int>, int> keyAssignments;   // (layer + 1, key code) -> value
    std::map<std::pair<int, int>, KeyFunctionBlock> keyFunctionBlocks;
    LightingState lighting;
    LightingState lightBox;      // 0x07 with bit 0x80 set in every argument
    std::array<std::uint8_t, 600> perKeyColours{};
    int perKeyChunks = 0;        // chunks of the last per-key colour upload
    ColourFrame lastColourFrame;
    int completeLiveFrames = 0;
    int sleepTime = 0;
    int keyResponseTime = 0;
    int fnSwitch = -1;
    int keyResets = 0;           // 0x0F
    int restores = 0;            // 0x08
    int arms = 0;                // 0x09
    int applies = 0;             // 0x0A
    int customModes = 0;         // 0x0B
    int statusQueries = 0;       // 0x0E
    bool armed = false;          // 0x09 received: colour tables and streams are taken
    Family1State family1;
    Family2State family2;
};

// Which writes to refuse: the first `acceptFirst` writes from now are taken, then
// `refuseCount` are refused (-1: every one after that).
struct WriteFault {
    int acceptFirst = 0;
    int refuseCount = -1;
};

class VirtualKeyboard final : public HidBackend {
public:
    explicit VirtualKeyboard(KeyboardSetup setup);
    ~VirtualKeyboard() override;

    // HidBackend
    bool Init() override;
    void Shutdown() override;
    std::vector<HidInterfaceInfo> Enumerate() override;
    HidHandle* Open(const std::string& path) override;
    void Close(HidHandle* handle) override;
    int Write(HidHandle* handle, const std::uint8_t* data, std::size_t length) override;
    int ReadTimeout(HidHandle* handle, std::uint8_t* data, std::size_t length,
                    int timeoutMs) override;
    int SendFeatureReport(HidHandle* handle, const std::uint8_t* data, std::size_t length) override;
    int GetFeatureReport(HidHandle* handle, std::uint8_t* data, std::size_t length) override;

    // Faults and changes, effective at once.
    void Unplug(int mode);                 // the link's interfaces vanish; open handles fail
    void Plug(LinkSetup link);             // adds a link (replacing one of the same product id)
    void SetSilent(bool silent);           // no replies at all
    void SetReplyDelay(int ms);            // late replies
    void SetWriteFault(WriteFault fault);  // refused writes
    void ClearWriteFault();
    void SetLink(int mode, int linkByte);  // link change seen in later status replies
    void SetBattery(int level);            // may be above 100
    void SetOpenable(int mode, bool openable);
    // Puts a status report in the interface's input queue as if the keyboard sent it
    // unasked (what a link change looks like to ReadAnyReply).
    void PushStatusReport(int mode);

    // Whether received reports are kept for Reports() (on by default). Off, the
    // keyboard allocates nothing per report: for benchmarks of the sending side.
    void SetRecording(bool on);

    // Read back.
    std::vector<ReceivedReport> Reports();
    // Every report the keyboard dropped, in order.
    std::vector<Refusal> Refusals();
    // A test that provokes refusals says so: they are recorded but not passed to
    // the refusal observer.
    void ExpectRefusals(bool expected = true);
    void ClearReports();
    KeyboardState State();
    // Handles opened and not yet closed (to see that filtered interfaces were closed).
    int OpenHandleCount();
    // Calls made with a handle that was already closed (or never opened). The real
    // library would touch freed memory there; the manager must never do it.
    int StaleHandleUses();
    // Writes, reads and feature calls made on a handle whose interface was
    // unplugged since (each fails, as on a vanished hidraw node). A program that
    // keeps sending to a keyboard that is gone shows here.
    int VanishedInterfaceUses();
    // The reports from position `first` on: take Reports().size() before an
    // operation to see only what that operation sent.
    std::vector<ReceivedReport> ReportsAfter(std::size_t first);
    const KeyboardSetup& Setup() const { return setup_; }

    // Appends every received report to `path` (KEYLOFT_SIMULATOR_LOG format:
    // "<ms since start> <mode> <out|fset|fget> <hex bytes>"). False if it cannot be opened.
    bool OpenLog(const std::string& path);

private:
    struct Interface;
    struct Pending {
        std::int64_t readyAt;
        std::array<std::uint8_t, 64> bytes;
    };
    struct Handle;
    // When the last accepted packet of a link arrived and how long it needs after it.
    struct Pace {
        std::int64_t lastAt = 0;
        std::int64_t afterMs = 0;
        bool any = false;
    };

    void BuildInterfaces();
    Interface* FindLinkInterfaceLocked(int mode);
    bool AcceptWriteLocked();
    void RecordLocked(int mode, ReportKind kind, const std::uint8_t* data, std::size_t length);
    void QueueReplyLocked(Interface& itf, const std::array<std::uint8_t, 64>& reply);
    void ArriveLocked(Interface& itf, std::int64_t readyAt, const std::array<std::uint8_t, 64>& bytes);
    void DeliverLocked(Interface& itf);
    int TakeInputLocked(Handle& handle, std::uint8_t* data, std::size_t length);
    bool AdmitLocked(Interface& itf, ReportKind kind, const std::uint8_t* data, std::size_t length);
    void RefuseLocked(Interface& itf, RefusalReason reason, std::int64_t earlyBy,
                      const std::uint8_t* data, std::size_t length);
    std::array<std::uint8_t, 64> StatusReplyLocked(const Interface& itf) const;
    void HandleOutputLocked(Interface& itf, const std::uint8_t* report, std::size_t length);
    void HandleFamily3Locked(Interface& itf, const std::uint8_t* packet);
    void HandleFamily1Locked(Interface& itf, const std::uint8_t* report, std::size_t length);
    void HandleFamily2PacketLocked(Interface& itf, const std::uint8_t* packet);
    void HandleFeatureLocked(Interface& itf, const std::uint8_t* data, std::size_t length);
    static void WaitMs(std::int64_t ms);

    mutable std::mutex mutex_;
    KeyboardSetup setup_;
    std::int64_t startMs_ = 0;
    bool initialised_ = false;
    std::vector<std::unique_ptr<Interface>> interfaces_;
    std::vector<std::unique_ptr<Handle>> handles_;
    std::vector<ReceivedReport> reports_;
    std::vector<Refusal> refusals_;
    bool refusalsExpected_ = false;
    std::map<int, Pace> pace_;  // by link mode
    KeyboardState state_;
    std::optional<WriteFault> writeFault_;
    int writesSinceFault_ = 0;
    bool recording_ = true;
    int staleHandleUses_ = 0;
    int vanishedUses_ = 0;
    // chunk assembly
    std::vector<std::uint8_t> blockBuffer_;
    int blockFraming_ = -1;
    int blockNext_ = 0;
    std::vector<std::uint8_t> family2Buffer_;
    int family2Reports_ = -1;
    int family2TablePass_ = 0;
    bool family2RestorePending_ = false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> log_{nullptr, &std::fclose};
};

}  // namespace keyloft::devicesim

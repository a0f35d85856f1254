// The virtual keyboard refuses what the firmware would drop, and says so: the
// framing of the other link, colour tables and streams before command 0x09 armed
// them, and packets inside the pauses the protocol requires. Also what it shares
// with hidraw: one input queue per open handle, and nodes listed once per
// top-level collection.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "../device/DeviceRig.h"
#include "device/ChunkedTransfer.h"
#include "device/DeviceCommands.h"

namespace keyloft::testing {
namespace {

using devicesim::RefusalReason;
using devicesim::ReportKind;

// Sent pairs a report with the path it goes by: an output report or a feature set.
struct Sent {
    ReportKind kind = ReportKind::Out;
    Report bytes{};
};

// A and B build the same command in the two framings. The Framing rows pair them with the cable
// and receiver setups.
Sent A(std::uint8_t code, std::initializer_list<std::uint8_t> args = {}) {
    return {ReportKind::Out, ToReport(MakeCommand(Framing::A, code, args))};
}
Sent B(std::uint8_t code, std::initializer_list<std::uint8_t> args = {}) {
    return {ReportKind::Out, ToReport(MakeCommand(Framing::B, code, args))};
}
Sent ReceiverPacket(std::initializer_list<std::uint8_t> args) {
    return {ReportKind::Out, ToReport(MakeFamily2ReceiverPacket(args))};
}
Sent Feature(std::uint8_t sub, std::initializer_list<std::uint8_t> args = {}) {
    return {ReportKind::FeatureSet, MakeFamily2Feature(sub, args)};
}
Sent Family1(std::uint8_t code, std::initializer_list<std::uint8_t> args = {}) {
    return {ReportKind::Out, MakeFamily1Report(code, args)};
}

// An empty `refused` means no refusal is expected. `earlyByMs` is how far short of the required
// pause the second report came.
struct StrictCase {
    const char* name;
    KeyboardSetup setup;
    int deviceType;
    bool arm;                  // command 0x09 first
    std::optional<Sent> first; // sent `gapMs` before the report under test
    std::int64_t gapMs;
    Sent second;
    std::optional<RefusalReason> refused;
    std::int64_t earlyByMs = 0;
};

class Strictness : public ::testing::TestWithParam<StrictCase> {};

TEST_P(Strictness, RefusesWhatTheFirmwareDrops) {
    const StrictCase& c = GetParam();
    Rig rig(c.setup);
    const int selector = rig.Rescan(c.deviceType);
    ASSERT_GE(selector, 0);
    // ExpectRefusals stops FailOnRefusal's observer from failing this test over refusals that it
    // provokes on purpose.
    rig.kb.ExpectRefusals();
    if (c.arm) {
        bool armed = true;
        ASSERT_TRUE(SendArmIfNeeded(rig.hid, FramingForSelector(selector), armed));
    }
    // After 1000 ms any pause left over from opening or arming has passed, so only `gapMs`
    // separates the two reports.
    rig.clock.Advance(1000);  // whatever opening and arming need after them
    // Straight to the keyboard, so that no pause of the manager's own comes between.
    HidHandle* handle = rig.hid.GetActiveInterface();
    auto send = [&](const Sent& s) {
        return s.kind == ReportKind::Out ? rig.kb.Write(handle, s.bytes.data(), s.bytes.size())
                                         : rig.kb.SendFeatureReport(handle, s.bytes.data(), s.bytes.size());
    };
    if (c.first) {
        ASSERT_GT(send(*c.first), 0);
    }
    rig.clock.Advance(c.gapMs);
    // Refusal does not show in the write result, since the firmware would drop the report
    // silently. It shows only in the keyboard's Refusals list.
    EXPECT_GT(send(c.second), 0) << "a refused report is still written";

    const auto refusals = rig.kb.Refusals();
    if (!c.refused) {
        EXPECT_TRUE(refusals.empty()) << (refusals.empty() ? "" : devicesim::DescribeRefusal(refusals.front()));
        return;
    }
    // Exactly one refusal is expected. It must name the reason, how early the report came, the
    // mode equal to the selector in use, and the bytes of the second report.
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].reason, *c.refused) << devicesim::DescribeRefusal(refusals[0]);
    EXPECT_EQ(refusals[0].earlyByMs, c.earlyByMs);
    EXPECT_EQ(refusals[0].mode, selector);
    EXPECT_EQ(devicesim::HexBytes(refusals[0].bytes), devicesim::HexBytes(c.second.bytes));
}

const int k1 = devicesim::kK1DeviceType;
const int k0 = devicesim::kK0DeviceType;
const int k2 = devicesim::kK2DeviceType;
const KeyboardSetup kCable = KeyboardSetup::Cable();
const KeyboardSetup kReceiver = KeyboardSetup::Receiver();
constexpr auto kFraming = RefusalReason::WrongFraming;
constexpr auto kNotArmed = RefusalReason::NotArmed;
constexpr auto kPause = RefusalReason::InsidePause;

// The cable takes framing A and the receiver takes B. Framing A is also accepted on the receiver
// for the status query and the light box. The two 0x07 rows differ only in their first argument
// byte, and only the light box row passes.
INSTANTIATE_TEST_SUITE_P(
    Framing, Strictness,
    ::testing::Values(
        StrictCase{"AOnReceiver", kReceiver, k1, false, {}, 0, A(0x0C, {2}), kFraming},
        StrictCase{"BOnCable", kCable, k1, false, {}, 0, B(0x0C, {2}), kFraming},
        StrictCase{"BOnReceiver", kReceiver, k1, false, {}, 0, B(0x0C, {2}), {}},
        // Opening queries every interface in framing A; the light box is always A.
        StrictCase{"StatusQueryAOnReceiver", kReceiver, k1, false, {}, 0, A(0x0E), {}},
        StrictCase{"LightBoxAOnReceiver", kReceiver, k1, false, {}, 0, A(0x07, {0x81, 0x82, 0x80, 0x80, 0x83}), {}},
        StrictCase{"LightingAOnReceiver", kReceiver, k1, false, {}, 0, A(0x07, {0x01, 0x82, 0x80, 0x80, 0x83}), kFraming},
        StrictCase{"ReceiverPacketOnCable", KeyboardSetup::Family2(), k2, false, {}, 0, ReceiverPacket({0xAA, 2, 1}), kFraming},
        StrictCase{"ReceiverPacketOnReceiver", KeyboardSetup::Family2Receiver(), k2, false, {}, 0, ReceiverPacket({0xAA, 2, 1}), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Per-key tables and live frames are refused in both framings unless SendArmIfNeeded ran first.
// The two Armed rows show the same reports passing after it.
INSTANTIATE_TEST_SUITE_P(
    Arming, Strictness,
    ::testing::Values(
        StrictCase{"PerKeyTableA", kCable, k1, false, {}, 0, A(0xF6, {1, 2, 3}), kNotArmed},
        StrictCase{"PerKeyTableB", kReceiver, k1, false, {}, 0, B(0xE0, {1, 2, 3}), kNotArmed},
        StrictCase{"LiveFrameA", kCable, k1, false, {}, 0, A(0xF0, {1, 2, 3}), kNotArmed},
        StrictCase{"LiveFrameB", kReceiver, k1, false, {}, 0, B(0xC0, {1, 2, 3}), kNotArmed},
        StrictCase{"PerKeyTableArmed", kCable, k1, true, {}, 0, A(0xF6, {1, 2, 3}), {}},
        StrictCase{"LiveFrameArmed", kReceiver, k1, true, {}, 0, B(0xC0, {1, 2, 3}), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused and kept pairs bracket each required pause. A 199 ms gap after a key assignment is
// refused as 200 - 199 = 1 ms early, and 200 ms is kept. The same pattern gives 190 ms after a key
// function block and 3 ms before a per-key chunk. The pauses before a report work the same way: a
// 15 ms gap refused as 1 ms early means 16 ms.
INSTANTIATE_TEST_SUITE_P(
    Pauses, Strictness,
    ::testing::Values(
        StrictCase{"AfterKeyAssignment", kCable, k1, false, A(0x04, {1, 4, 5}), 199, A(0x0C, {2}), kPause, 1},
        StrictCase{"AfterKeyAssignmentKept", kCable, k1, false, A(0x04, {1, 4, 5}), 200, A(0x0C, {2}), {}},
        StrictCase{"BeforeKeyAssignment", kReceiver, k1, false, B(0x0C, {2}), 15, B(0x04, {1, 4, 5}), kPause, 1},
        StrictCase{"BetweenKeyFunctionChunks", kCable, k1, false, A(0x00), 19, A(0x01), kPause, 1},
        StrictCase{"AfterKeyFunctionBlock", kReceiver, k1, false, B(0x27), 189, B(0x0C, {2}), kPause, 1},
        StrictCase{"AfterKeyFunctionBlockKept", kReceiver, k1, false, B(0x27), 190, B(0x0C, {2}), {}},
        StrictCase{"AfterRestore", kCable, k1, false, A(0x08), 99, A(0x0C, {2}), kPause, 1},
        StrictCase{"AfterKeyReset", kReceiver, k1, false, B(0x0F), 99, B(0x04, {1, 4, 5}), kPause, 1},
        StrictCase{"BeforePerKeyChunk", kCable, k1, true, A(0xF6), 2, A(0xF7), kPause, 1},
        StrictCase{"PerKeyChunkKept", kCable, k1, true, A(0xF6), 3, A(0xF7), {}},
        StrictCase{"BetweenLiveChunksB", kReceiver, k1, true, B(0xC2), 0, B(0xC3), kPause, 1},
        StrictCase{"EightColourFrameB", kReceiver, k1, true, B(0xC0), 0, B(0xC1), {}},
        StrictCase{"LiveChunksA", kCable, k1, true, A(0xF0), 0, A(0xF1), {}},
        StrictCase{"BeforeFeatureReport", KeyboardSetup::Family2(), k2, false, A(0x0C, {2}), 15, Feature(0xF7, {1}), kPause, 1},
        StrictCase{"AfterCableRestoreFamily2", KeyboardSetup::Family2(), k2, false, Feature(0xF0, {0xAA}), 99, A(0x0C, {2}), kPause, 1},
        StrictCase{"InsideReceiverRestore", KeyboardSetup::Family2Receiver(), k2, false,
                   ReceiverPacket({0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}), 1599, ReceiverPacket({}), kPause, 1},
        StrictCase{"BeforeFamily1KeyTable", KeyboardSetup::Family1(), k0, false, Family1(0x88, {0, 5}), 9,
                   Family1(0x8D, {60, 0, 0}), kPause, 1},
        StrictCase{"AfterFamily1Restore", KeyboardSetup::Family1(), k0, false, Family1(0xFF, {0xFE, 0xAA, 0xFF}), 99,
                   Family1(0x88, {0, 5}), kPause, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused report changes nothing the keyboard keeps.
TEST(Strictness, RefusedReportsLeaveTheStateAlone) {
    // Framing A on the receiver link gets the sleep command refused, and the unarmed framing B
    // colour table gets refused too. The 22 refusals include that one sleep command.
    Rig rig(KeyboardSetup::Receiver());
    rig.Rescan();
    rig.kb.ExpectRefusals();
    CommandPacket wrong = MakeCommand(Framing::A, cmd::kSleepTime, {3});
    // SendCommand still returns true, because a refused report is written all the same and the
    // manager cannot tell.
    EXPECT_TRUE(rig.hid.SendCommand(wrong.span(), false));
    std::vector<std::uint8_t> table(600, 0x42);
    EXPECT_TRUE(SendPerKeyColourTable(rig.hid, Framing::B, table));
    const devicesim::KeyboardState s = rig.kb.State();
    EXPECT_EQ(s.sleepTime, 0);
    EXPECT_EQ(s.perKeyChunks, 0);
    EXPECT_EQ(s.perKeyColours[0], 0);
    EXPECT_EQ(rig.kb.Refusals().size(), 22u);
}

// hidraw gives each open file its own queue: a report reaches every handle open
// when it arrives, a handle's queue goes with it, and with no handle open the
// report is gone.
TEST(VirtualKeyboardInput, EachOpenHandleHasItsOwnQueue) {
    VirtualClock clock;
    ScopedClock scoped(clock);
    devicesim::VirtualKeyboard kb(KeyboardSetup::Cable());
    ASSERT_TRUE(kb.Init());
    std::string path;
    for (const HidInterfaceInfo& i : kb.Enumerate()) {
        // The test picks the interface listed with usage page 0xFF02. If none is listed the path
        // stays empty, and the next assert stops the test.
        if (i.usagePage == 0xFF02) path = i.path;
    }
    ASSERT_FALSE(path.empty());
    const Report query = ToReport(MakeStatusQuery(Framing::A));
    std::uint8_t reply[kPacketSize];

    HidHandle* first = kb.Open(path);
    HidHandle* second = kb.Open(path);
    ASSERT_GT(kb.Write(first, query.data(), query.size()), 0);
    // Both handles were open when the reply arrived, so each gets its own 64-byte copy with a zero
    // time-out.
    EXPECT_EQ(kb.ReadTimeout(second, reply, sizeof reply, 0), 64) << "the reply reaches every open handle";
    EXPECT_EQ(kb.ReadTimeout(first, reply, sizeof reply, 0), 64);
    EXPECT_EQ(reply[6], devicesim::kLinkCable);
    EXPECT_EQ(kb.ReadTimeout(first, reply, sizeof reply, 0), 0) << "once per handle";

    // An unread reply goes with its handle.
    kb.Write(first, query.data(), query.size());
    kb.Close(first);
    kb.Close(second);
    HidHandle* again = kb.Open(path);
    // The reply queued on `first` went away when that handle closed, so a fresh handle reads
    // nothing within 10 ms.
    EXPECT_EQ(kb.ReadTimeout(again, reply, sizeof reply, 10), 0);

    // A late reply that arrives while nothing is open is lost.
    kb.SetReplyDelay(30);
    kb.Write(again, query.data(), query.size());
    kb.Close(again);
    clock.Advance(40);
    HidHandle* later = kb.Open(path);
    EXPECT_EQ(kb.ReadTimeout(later, reply, sizeof reply, 50), 0);
    kb.Close(later);
    // StaleHandleUses counts calls made with closed handles. It is zero here because every read
    // above used a handle that was still open.
    EXPECT_EQ(kb.StaleHandleUses(), 0);
}

// Interfaces with two top-level collections are listed twice with one path.
TEST(VirtualKeyboardEnumeration, ListsOneRowPerCollection) {
    devicesim::VirtualKeyboard kb(KeyboardSetup::Cable());
    ASSERT_TRUE(kb.Init());
    std::map<std::string, std::vector<std::pair<int, int>>> byPath;
    for (const HidInterfaceInfo& i : kb.Enumerate()) {
        if (i.vendorId == devicesim::kVendorId) byPath[i.path].push_back({i.usagePage, i.usage});
    }
    // There are four vendor paths, and the interface on usage page 0xFF02 is listed twice under
    // one path, once per top-level collection.
    ASSERT_EQ(byPath.size(), 4u);
    std::vector<std::pair<int, int>> command;
    for (const auto& [path, rows] : byPath) {
        if (rows.front().first == 0xFF02) command = rows;
    }
    EXPECT_EQ(command, (std::vector<std::pair<int, int>>{{0xFF02, 2}, {0xFF01, 1}}));
}

}  // namespace
}  // namespace keyloft::testing

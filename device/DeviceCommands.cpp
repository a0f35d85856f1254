/*
 * Builds the keyboard's status, setting and restore packets and sends them through
 * HidDeviceManager, updating the LinkState the caller passes in. RunStatusPoll feeds an optional
 * unasked read and the periodic query through ApplyStatusReply, and calls the relink callback as
 * soon as a reply changes the link. The settings share SendSetting's one-byte argument form. The
 * restore functions block for fixed pauses between writes.
 */
#include "device/DeviceCommands.h"

#include <algorithm>
#include <cstring>

#include "base/Clock.h"

namespace keyloft {

namespace {
constexpr int kRestorePauseMs = 100;
constexpr int kFamily2ReceiverRestorePauseMs = 1600;
constexpr int kFamily1ReportPauseMs = 10;

// A reply byte of 101 or more, e.g. 0x65, yields -1, so the battery control is left unchanged.
int BatteryOf(std::span<const std::uint8_t> reply) { return reply[5] <= 100 ? reply[5] : -1; }

bool SendSetting(HidDeviceManager& hid, Framing framing, std::uint8_t command, int value) {
    // The value is narrowed to a single argument byte, so 3 goes out as 0x03.
    CommandPacket p = MakeCommand(framing, command, {static_cast<std::uint8_t>(value)});
    return hid.SendCommand(p.span(), false);
}
}  // namespace

CommandPacket MakeStatusQuery(Framing framing) { return MakeCommand(framing, cmd::kStatus); }

StatusOutcome ApplyStatusReply(std::span<const std::uint8_t, kPacketSize> reply, bool fromQuery,
                               LinkState& link) {
    StatusOutcome out;
    if (!HasStatusHeader(reply)) return out;
    const bool wasConnected = link.connected;
    const int wasSelector = link.selector;
    const int linkByte = reply[6];
    // Only a queried reply may set `connected`; an unasked report can only clear it, through link
    // byte 0.
    if (fromQuery) {
        link.connected = linkByte == 1 || linkByte == 3;
    } else if (linkByte == 0) {
        link.connected = false;
    }
    // Other link bytes leave the selector as it is. For example, a cable link (selector 0) that
    // gets an unasked byte 1 keeps `connected`, moves to selector 2, and so reports relink.
    if (linkByte == 1) link.selector = 2;
    if (linkByte == 3) link.selector = 0;
    // Battery and later link bytes from a later step overwrite those from an earlier one.
    if (linkByte != 0) out.battery = BatteryOf(reply);
    out.relink = link.connected != wasConnected || link.selector != wasSelector;
    return out;
}

StatusOutcome RunStatusPoll(HidDeviceManager& hid, int deviceType, LinkState& link,
                            const RelinkFunction& relink, int unaskedReadMs) {
    StatusOutcome result;
    // Each step's change is acted on before the next step runs.
    auto take = [&](const StatusOutcome& o) {
        if (o.battery >= 0) result.battery = o.battery;
        if (!o.relink) return;
        result.relink = true;
        if (relink) relink(link);
    };
    if (IsFamily3Type(deviceType)) {
        CommandPacket unasked;
        if (hid.ReadAnyReply(unasked.span(), unaskedReadMs)) take(ApplyStatusReply(unasked.span(), false, link));
    }
    const std::int64_t now = NowMs();
    // Seeding with now delays the first query by a full 5000 ms instead of sending it on the first
    // pass.
    if (link.lastQueryMs < 0) link.lastQueryMs = now;  // the count starts at the first pass
    if (now - link.lastQueryMs >= kStatusQueryIntervalMs) {
        link.lastQueryMs = now;
        // The framing is read only now, so a relink run by the unasked step above has already
        // moved the selector.
        CommandPacket p = MakeStatusQuery(FramingForSelector(link.selector));
        // With a reply requested, the answer is read back into `p`, so `p.span()` is the reply
        // here.
        if (hid.SendCommand(p.span(), true)) take(ApplyStatusReply(p.span(), true, link));
    }
    return result;
}

int QueryBattery(HidDeviceManager& hid, int deviceType, Framing framing) {
    if (!IsFamily3Type(deviceType)) return -1;
    CommandPacket p = MakeStatusQuery(framing);
    // A failed query and a reply with byte 5 above 100 both give -1.
    if (!hid.QueryCommand(p.span())) return -1;
    return BatteryOf(p.bytes);
}

bool SendSleepTime(HidDeviceManager& hid, Framing framing, int value) {
    return SendSetting(hid, framing, cmd::kSleepTime, value);
}

bool SendKeyResponseTime(HidDeviceManager& hid, Framing framing, int value) {
    return SendSetting(hid, framing, cmd::kKeyResponseTime, value);
}

bool SendFnSwitch(HidDeviceManager& hid, Framing framing, int on) {
    return SendSetting(hid, framing, cmd::kFnSwitch, on);
}

bool RestoreDefaultsFamily3(HidDeviceManager& hid, Framing framing) {
    CommandPacket p = MakeCommand(framing, cmd::kRestoreDefaults);
    const bool sent = hid.SendCommand(p.span(), false);
    // The pause runs even when the send failed; only the send's result is returned.
    SleepMs(kRestorePauseMs);
    return sent;
}

bool RestoreDefaultsFamily2(HidDeviceManager& hid, int selector) {
    if (selector == 0) {
        // The feature transport never reports an outcome; what can be told is
        // whether there was an interface to send to.
        const bool reachable = hid.Opened() == 1 && hid.GetActiveInterface() != nullptr;
        hid.SendFeatureReport(MakeFamily2Feature(0xF0, {0xAA}));
        SleepMs(kRestorePauseMs);
        return reachable;
    }
    const CommandPacket start = MakeFamily2ReceiverPacket({0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA});
    // The closing packet is still written after a failed first write, and both writes must
    // succeed.
    const bool first = hid.WritePacket(start.span());
    SleepMs(kFamily2ReceiverRestorePauseMs);
    const CommandPacket end = MakeFamily2ReceiverPacket();
    const bool second = hid.WritePacket(end.span());
    return first && second;
}

bool FinishRestoreFamily1(HidDeviceManager& hid) {
    SleepMs(kRestorePauseMs);
    return hid.WriteReport(MakeFamily1Report(0xFF, {0xFE, 0xAA, 0xFF}));
}

bool SendFamily1KeyTable(HidDeviceManager& hid, std::span<const std::uint8_t> table) {
    bool all = true;
    // Offsets 0, 60, 120 and 180 go out little-endian in bytes 3 and 4, so 180 gives B4 00. A
    // 200-byte table fills 20 bytes of the last report and leaves the rest zero.
    for (int j = 0; j < 4; ++j) {
        const std::size_t offset = 60 * static_cast<std::size_t>(j);
        Report r{};
        r[1] = 0x8D;
        r[2] = j == 3 ? 40 : 60;
        r[3] = static_cast<std::uint8_t>(offset & 0xFF);
        r[4] = static_cast<std::uint8_t>(offset >> 8);
        if (offset < table.size()) {
            std::copy_n(table.begin() + offset, std::min<std::size_t>(60, table.size() - offset),
                        r.begin() + 5);
        }
        SleepMs(kFamily1ReportPauseMs);
        // The write comes first, so a failure does not skip the remaining reports.
        all = hid.WriteReport(r) && all;
    }
    return all;
}

}  // namespace keyloft

// Family 2: feature reports with report id 7 into the keyboard's 13 long slots
// and 10 simple remap slots.
#include "base/Clock.h"
#include "device/CommandPacket.h"
#include "device/HidDeviceManager.h"
#include "keys/KeyFunction.h"
#include "keys/KeyUpload.h"
#include "keys/KeyUploadInternal.h"
#include "keys/LongFunction.h"
#include "store/ProfileStore.h"

#include <array>

namespace keyloft {
namespace {

// The slot counts bound both the slot table read from the keyboard and the slot numbers a full
// upload hands out.
constexpr int kLongSlots = 13;
constexpr int kSimpleSlots = 10;
constexpr int kBeforeKeyPauseMs = 16;

// Index 0 is unused so that a slot's number indexes its array directly; a value of 0 means the
// slot holds no key.
struct SlotTable {
    std::array<int, kLongSlots + 1> longKey{};      // [1..13]
    std::array<int, kSimpleSlots + 1> simpleKey{};  // [1..10]
};

SlotTable ReadSlotTable(HidDeviceManager& hid) {
    std::array<std::uint8_t, kFeatureBlockSize> block{};
    SlotTable t;
    // When the exchange fails, the table stays all zeros, so every slot looks free.
    if (!ReadFamily2SlotTable(hid, block)) return t;
    for (int s = 1; s <= kLongSlots; ++s) t.longKey[s] = block[s];
    for (int s = 1; s <= kSimpleSlots; ++s) t.simpleKey[s] = block[kLongSlots + s];
    return t;
}

// Prefers the slot already holding the key, then the first free one, and falls back to slot 1:
// with slots {5, 0, 9}, key 9 gets 3 and key 7 gets 2.
template <std::size_t N>
int SlotFor(const std::array<int, N>& keys, int key) {
    for (std::size_t s = 1; s < N; ++s)
        if (keys[s] == key) return static_cast<int>(s);
    for (std::size_t s = 1; s < N; ++s)
        if (keys[s] == 0) return static_cast<int>(s);
    return 1;
}

// Returns 0 when no slot holds the key, so the result works as a condition.
template <std::size_t N>
int SlotHolding(const std::array<int, N>& keys, int key) {
    for (std::size_t s = 1; s < N; ++s)
        if (keys[s] == key) return static_cast<int>(s);
    return 0;
}

void WriteSimple(HidDeviceManager& hid, int slot, const KeyAssignment& row) {
    // A row with a value below 1 frees the slot by writing key 0 and value 0 into it.
    if (row.macro_value > 0 && (row.macro_type == kKindDefault || IsLongKind(row.macro_type))) return;
    const bool freed = row.macro_value < 1;
    const Report r = MakeFamily2Feature(
        0xFA, {0x01, static_cast<std::uint8_t>(slot),
               static_cast<std::uint8_t>(freed ? 0 : row.key_code), 0x01,
               static_cast<std::uint8_t>(freed ? 0 : row.macro_value & 0xFF), 0x01});
    hid.SendFeatureReport(r);
}

void WriteLongSlot(HidDeviceManager& hid, int slot, const Family2Slot& c) {
    // 28 reports of 6 bytes send the first 168 bytes of the slot buffer; only the first report is
    // marked 0xF1.
    for (int n = 0; n < 28; ++n) {
        Report r{};
        r[0] = kFamily2ReportId;
        r[1] = n == 0 ? 0xF1 : 0x00;
        for (int i = 0; i < 6; ++i) r[2 + i] = c[6 * n + i];
        hid.SendFeatureReport(r);  // pauses 16 ms before each report itself
    }
}

Family2Slot LongSlotBuffer(ProfileStore& store, int slot, const KeyAssignment& row) {
    const LongFunctionData d = ReadLongFunction(store, row);
    // A macro that no longer exists leaves key and repeat 0.
    const int key = d.macroFound ? row.key_code : 0;
    return BuildFamily2Slot(slot, key, d.repeat & 0xFF, EncodeStrokes(d.strokes));
}

}  // namespace

bool ReadFamily2SlotTable(HidDeviceManager& hid, std::array<std::uint8_t, kFeatureBlockSize>& block) {
    block.fill(0);
    block[0] = kFamily2ReportId;
    block[1] = 0xFB;
    block[2] = 0x01;
    return hid.ExchangeFeatureBlock(block);
}

bool UploadFamily2(HidDeviceManager& hid, ProfileStore& store, KeyState& state) {
    if (state.Stopping()) return false;
    // The flag is cleared first so that the next task 6 is a full upload again.
    if (state.singleKey) {
        state.singleKey = false;
        // A key keeps the slot it already has on the keyboard, so the single-key write reads the
        // slot table first.
        const SlotTable table = ReadSlotTable(hid);
        KeyAssignment row;
        if (!store.GetKeyAssignment(state.profile, state.layer, state.selectedKey, row)) {
            row = KeyAssignment{};
            row.key_code = state.selectedKey;
        }
        if (row.macro_type == kKindKey) {
            WriteSimple(hid, SlotFor(table.simpleKey, row.key_code), row);
        } else if (IsLongKind(row.macro_type)) {
            const int slot = SlotFor(table.longKey, row.key_code);
            WriteLongSlot(hid, slot, LongSlotBuffer(store, slot, row));
        } else {
            // Anything else takes the key out of the slots that hold it.
            if (int slot = SlotHolding(table.longKey, row.key_code)) {
                WriteLongSlot(hid, slot, BuildFamily2Slot(slot, row.key_code, 0, {}));
            }
            if (int slot = SlotHolding(table.simpleKey, row.key_code)) WriteSimple(hid, slot, row);
        }
        // Feature reports give no outcome, so a single-key write always answers true.
        return true;
    }

    // The answer to this opening exchange is not checked.
    std::array<std::uint8_t, kFeatureBlockSize> start{0xAA, 0x55, 0xCC, 0x0F};
    hid.ExchangeFeatureBlock(start);
    std::vector<KeyAssignment> rows;
    store.LoadKeyAssignments(state.profile, state.layer, rows);
    // A full upload numbers slots from 1 in row order and ignores what the keyboard held; default
    // rows take no slot.
    int nextLong = 1, nextSimple = 1;
    for (const KeyAssignment& row : rows) {
        if (row.macro_type == kKindDefault) continue;
        if (state.Stopping()) return false;
        // The keyboard has 13 long and 10 simple slots; a slot number past them
        // would land outside its table, so further keys of a kind stay unwritten.
        if (IsLongKind(row.macro_type)) {
            if (nextLong > kLongSlots) continue;
            SleepMs(kBeforeKeyPauseMs);
            const int slot = nextLong++;
            WriteLongSlot(hid, slot, LongSlotBuffer(store, slot, row));
        } else {
            if (nextSimple > kSimpleSlots) continue;
            SleepMs(kBeforeKeyPauseMs);
            WriteSimple(hid, nextSimple++, row);
        }
    }
    return true;
}

}  // namespace keyloft

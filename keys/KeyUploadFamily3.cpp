// Family 3: command 0x04 for single keys, key function blocks for long ones.
#include "base/Clock.h"
#include "device/ChunkedTransfer.h"
#include "device/CommandPacket.h"
#include "keys/KeyFunction.h"
#include "keys/KeyUpload.h"
#include "keys/KeyUploadInternal.h"
#include "keys/LongFunction.h"
#include "store/ProfileStore.h"

namespace keyloft {
namespace {

constexpr int kResetPauseMs = 100;
constexpr int kSingleKeyLeadMs = 100;
constexpr int kBeforeKeyPauseMs = 16;
constexpr int kAfterShortPauseMs = 200;

bool ShortUpload(HidDeviceManager& hid, Framing framing, int layer, const KeyAssignment& row) {
    const bool hasValue = row.macro_value > 0;
    // Default, macro and shortcut rows carry their meaning elsewhere; their
    // value is no key code and must not reach the key table.
    if (hasValue && (row.macro_type == kKindDefault || IsLongKind(row.macro_type))) return true;
    CommandPacket p = MakeCommand(framing, cmd::kKeyAssignment,
                                  {static_cast<std::uint8_t>(layer + 1),
                                   static_cast<std::uint8_t>(row.key_code),
                                   static_cast<std::uint8_t>(hasValue ? row.macro_value & 0xFF : 0)});
    if (!hid.SendCommand(p.span(), false)) return false;
    SleepMs(kAfterShortPauseMs);
    return true;
}

bool LongUpload(HidDeviceManager& hid, ProfileStore& store, Framing framing, int layer,
                const KeyAssignment& row) {
    const LongFunctionData d = ReadLongFunction(store, row);
    const LongBlock block = BuildLongBlock(layer, row.key_code, d.repeat & 0xFF, EncodeStrokes(d.strokes));
    // The block itself goes on past a failed chunk; the upload stops after it.
    return SendKeyFunctionBlock(hid, framing, block);
}

bool UploadRow(HidDeviceManager& hid, ProfileStore& store, Framing framing, int layer,
               const KeyAssignment& row) {
    return IsLongKind(row.macro_type) ? LongUpload(hid, store, framing, layer, row)
                                      : ShortUpload(hid, framing, layer, row);
}

}  // namespace

bool UploadFamily3(HidDeviceManager& hid, ProfileStore& store, KeyState& state, bool all) {
    const Framing framing = FramingForSelector(state.selector);
    if (!all) {
        state.singleKey = false;
        SleepMs(kSingleKeyLeadMs);
        if (state.Stopping()) return false;
        KeyAssignment row;
        if (!store.GetKeyAssignment(state.profile, state.layer, state.selectedKey, row)) {
            row = KeyAssignment{};  // no row: the key's own function, sent as value 0
            row.key_code = state.selectedKey;
        }
        return UploadRow(hid, store, framing, state.layer, row);
    }
    state.singleKey = false;
    if (state.Stopping()) return false;
    CommandPacket reset = MakeCommand(framing, cmd::kKeyReset);
    if (!hid.SendCommand(reset.span(), false)) return false;
    SleepMs(kResetPauseMs);
    for (int layer = kFnLayerNormal; layer <= kFnLayerFn; ++layer) {
        std::vector<KeyAssignment> rows;
        store.LoadKeyAssignments(state.profile, layer, rows);
        for (const KeyAssignment& row : rows) {
            if (row.macro_type == kKindDefault) continue;
            SleepMs(kBeforeKeyPauseMs);
            if (state.Stopping() || !UploadRow(hid, store, framing, layer, row)) return false;
        }
    }
    return true;
}

bool ClearDeletedMacro(HidDeviceManager& hid, ProfileStore& store, KeyState& state) {
    if (FamilyOfDeviceType(state.deviceType) != KeyboardFamily::Family3) return true;
    const Framing framing = FramingForSelector(state.selector);
    bool sending = true;
    // Only the current profile is in the keyboard: resetting keys of other
    // profiles would wipe whatever the current profile has on those keys.
    for (int layer = kFnLayerNormal; layer <= kFnLayerFn && sending; ++layer) {
        std::vector<KeyAssignment> rows;
        store.LoadKeyAssignments(state.profile, layer, rows);
        for (const KeyAssignment& row : rows) {
            if (row.macro_type != kKindMacro || row.macro_value != state.deletedMacroId) continue;
            SleepMs(kBeforeKeyPauseMs);
            CommandPacket p = MakeCommand(framing, cmd::kKeyAssignment,
                                          {static_cast<std::uint8_t>(layer + 1),
                                           static_cast<std::uint8_t>(row.key_code), 0});
            if (state.Stopping() || !hid.SendCommand(p.span(), false)) {
                sending = false;
                break;
            }
            // The keyboard needs 200 ms after every key assignment; with only the
            // 16 ms before the next one it drops every reset but the first.
            SleepMs(kAfterShortPauseMs);
        }
    }
    // The macro is gone whatever reached the keyboard: its keys fall back to
    // their own function in the store, and the next full upload says so.
    store.DeleteMacroFromKeys(state.deletedMacroId);
    return sending;
}

}  // namespace keyloft

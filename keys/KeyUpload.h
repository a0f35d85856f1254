// Writing the stored key functions into the keyboard: device tasks 6, 7 and 8.
//
// The worker thread runs these one at a time. They read the rows again from the
// store and send them in the family's protocol: family 3 command 0x04 packets
// and key function blocks (framing A or B by the selector), family 1 slot
// streams and the key table, family 2 feature-report slots. Every protocol
// pause goes through keyloft::SleepMs. An upload stops at the first send that
// fails even after the transport's retry (the interface is gone: the keyboard was
// unplugged or its link dropped) and answers false, so the caller can send the
// profile again once the keyboard is back; it also stops, answering false,
// before the next packet once `state.stop` is set. A family 1 slot write that
// fails ends the slot writes, but the key table still goes out. Family 2's
// feature reports report no outcome, so its uploads stop only for `stop`.
// Worker thread only.
#pragma once

#include <array>
#include <cstdint>

#include "base/DeviceTask.h"
#include "device/HidDeviceManager.h"
#include "keys/KeyState.h"

namespace keyloft {

class ProfileStore;

// Family 2: asks the keyboard for its slot table (feature report 7, FB 01) into
// `block`: bytes 1 to 13 name the keys of the long slots, 14 to 23 those of the
// simple slots. False when the exchange failed; `block` is then no table.
bool ReadFamily2SlotTable(HidDeviceManager& hid, std::array<std::uint8_t, kFeatureBlockSize>& block);



// Task 6: one key when the single-key flag is set, else all keys (family 3
// both layers; families 1 and 2 the current layer). Nothing for other types.
// True when everything was sent.
bool UploadKeyFunctions(HidDeviceManager& hid, ProfileStore& store, KeyState& state);
// Task 8: reset and upload both layers (family 3 only).
bool UploadAllKeyFunctions(HidDeviceManager& hid, ProfileStore& store, KeyState& state);
// Task 7 (family 3): resets on the keyboard the keys of the current profile that
// play the deleted macro, then removes every key row that plays it (also when
// the resets could not all be sent). The caller reloads the current profile
// afterwards.
bool ClearDeletedMacro(HidDeviceManager& hid, ProfileStore& store, KeyState& state);

}  // namespace keyloft

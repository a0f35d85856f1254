/*
 * Picks each device family's key upload and reads the data of a long function row for them. The
 * family uploads call ReadLongFunction for every macro or shortcut row they send;
 * UploadKeyFunctions routes task 6 and UploadAllKeyFunctions task 8.
 */
#include "keys/KeyUpload.h"

#include "device/CommandPacket.h"
#include "keys/KeyFunction.h"
#include "keys/KeyUploadInternal.h"
#include "store/ProfileStore.h"

namespace keyloft {

LongFunctionData ReadLongFunction(ProfileStore& store, const KeyAssignment& row) {
    LongFunctionData d;
    // A shortcut plays once, and its strokes come straight from the row's value.
    if (row.macro_type == kKindShortcut) {
        d.repeat = 1;
        d.strokes = ShortcutStrokes(row.macro_value);
        return d;
    }
    MacroRecord macro;
    d.macroFound = store.GetMacro(row.macro_value, macro);
    d.repeat = d.macroFound ? macro.play_times : 0;
    std::vector<MacroStep> steps;
    store.LoadMacroSteps(row.macro_value, steps);
    std::vector<StepView> views;
    views.reserve(steps.size());
    for (const MacroStep& s : steps) views.push_back({s.type, s.value, s.delay_time});
    d.strokes = MacroStrokes(views);
    return d;
}

bool UploadKeyFunctions(HidDeviceManager& hid, ProfileStore& store, KeyState& state) {
    switch (FamilyOfDeviceType(state.deviceType)) {
        // Only family 3 gets the single-key choice from here; families 1 and 2 read and clear the
        // flag themselves.
        case KeyboardFamily::Family3: return UploadFamily3(hid, store, state, !state.singleKey);
        case KeyboardFamily::Family2: return UploadFamily2(hid, store, state);
        case KeyboardFamily::Family1: return UploadFamily1(hid, store, state);
        case KeyboardFamily::None: return true;
    }
    return true;
}

bool UploadAllKeyFunctions(HidDeviceManager& hid, ProfileStore& store, KeyState& state) {
    if (FamilyOfDeviceType(state.deviceType) != KeyboardFamily::Family3) return true;
    return UploadFamily3(hid, store, state, true);
}

}  // namespace keyloft

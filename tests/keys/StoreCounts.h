// What a profile store holds, counted through the store: the import tests and the
// import fuzz target compare these before and after an import.
#pragma once

#include <ostream>
#include <vector>

#include "store/ProfileStore.h"

namespace keyloft::test {

struct StoreCounts {
    int profiles = 0, macros = 0, steps = 0, keys = 0;
    bool operator==(const StoreCounts&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const StoreCounts& c) {
    return o << "{profiles " << c.profiles << ", macros " << c.macros << ", steps " << c.steps << ", keys "
             << c.keys << "}";
}

inline StoreCounts CountAll(ProfileStore& store) {
    StoreCounts c;
    std::vector<ProfileRecord> profiles;
    c.profiles = store.LoadProfiles(profiles);
    for (const ProfileRecord& p : profiles) {
        std::vector<KeyAssignment> keys;
        c.keys += store.LoadProfileKeyAssignments(p.profile, keys);
    }
    std::vector<MacroRecord> macros;
    c.macros = store.LoadMacros(macros);
    for (const MacroRecord& m : macros) {
        std::vector<MacroStep> steps;
        c.steps += store.LoadMacroSteps(m.macro_id, steps);
    }
    return c;
}

}  // namespace keyloft::test

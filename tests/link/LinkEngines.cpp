// Built from every engine library taken whole (see CMakeLists.txt): that it
// links at all is most of the test. Running it starts every module's static
// initialisers in one process, and checks that the one number reader that
// shares its name with no other gives the update check's reading.
#include <cstdint>
#include <cstdio>

#include "config/ValueParsing.h"
#include "update/VersionText.h"

int main() {
    int failures = 0;
    if (keyloft::LeadingDecimal(L"1.0.9") != 1 || keyloft::LeadingDecimal(L"99999999999999999999") != INT64_MAX) {
        std::puts("LeadingDecimal does not read as the update check needs");
        ++failures;
    }
    if (keyloft::ParseDecimal(L" -7x") != -7) {
        std::puts("ParseDecimal does not read as the settings need");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

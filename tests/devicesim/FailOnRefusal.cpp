// Linked into every test program that talks to the virtual keyboard: a report the
// keyboard refuses (wrong framing for the link, a colour table before it was
// armed, a packet inside a required pause) fails the running test, unless the test
// said it expects refusals (VirtualKeyboard::ExpectRefusals). The real keyboard
// would drop such a report silently, so a test that passed over it would prove
// nothing about the keyboard.
#include <gtest/gtest.h>

#include "devicesim/VirtualKeyboard.h"

namespace {

void FailTheRunningTest(const keyloft::devicesim::Refusal& refusal) {
    ADD_FAILURE() << "the virtual keyboard refused a report: "
                  << keyloft::devicesim::DescribeRefusal(refusal);
}

const bool g_installed = [] {
    keyloft::devicesim::SetRefusalObserver(&FailTheRunningTest);
    return true;
}();

}  // namespace

// The suppressions of the test programs (SanitizerSettings.cpp), handed to a
// program a test starts: a started program is not linked with them, but under
// a sanitizer build it meets the same libraries.
#pragma once

#include <filesystem>

namespace keyloft::testing {

// Writes the leak and thread suppressions into `folder` and adds them to
// LSAN_OPTIONS and TSAN_OPTIONS of this process, keeping the options already
// set. Call in the child between fork and exec.
void PassSanitizerSettings(const std::filesystem::path& folder);

}  // namespace keyloft::testing

// Commands to the virtual keyboard of a running program (demo mode), so that a
// script can plug, unplug and relink it while the program runs, as a user does
// with the real keyboard.
//
// KEYLOFT_SIMULATOR_CONTROL=<path> makes InstallSimulatorFromEnvironment create a
// FIFO at that path (if nothing is there yet) and read lines from it on a
// thread of its own for the rest of the process:
//   unplug <mode>            the link's interfaces vanish (0 cable, 2 receiver)
//   plug cable|receiver      the link comes back (linked)
//   link <mode> <byte>       later status replies carry this link byte
//   push <mode>              the keyboard sends an unasked status report
// Unknown lines are ignored. Any thread may write; lines are applied in order.
#pragma once

#include <string>

namespace keyloft::devicesim {

class VirtualKeyboard;

// Applies one command line to `keyboard`; false when it is not a command.
bool ApplySimulatorCommand(VirtualKeyboard& keyboard, const std::string& line);

// Starts the reader of the FIFO at `path` for `keyboard` (which must live until the
// process ends). False when the FIFO cannot be made or opened.
bool StartSimulatorControl(VirtualKeyboard& keyboard, const std::string& path);

}  // namespace keyloft::devicesim

// The kind of desktop session the program runs in.
//
// Under Wayland the program runs through XWayland (the X11 platform): its own
// windows work as on X11, but what X11 lets a program do to others does not
// reach native Wayland programs: their keys are not seen by a keyboard grab,
// their windows look black to a screen capture, and typed text does not reach
// them. The pages that rely on these say so.
//
// Any thread.
#pragma once

namespace keyloft::platform {

// True in a Wayland session ($WAYLAND_DISPLAY set, or $XDG_SESSION_TYPE is
// "wayland").
bool SessionIsWayland();

}  // namespace keyloft::platform

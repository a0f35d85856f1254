/*
 * Decides Wayland from the environment: a non-empty $WAYLAND_DISPLAY, or $XDG_SESSION_TYPE equal
 * to "wayland".
 */
#include "platform/system/Session.h"

#include <cstdlib>
#include <cstring>

namespace keyloft::platform {

bool SessionIsWayland() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display && *display) return true;
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return type && std::strcmp(type, "wayland") == 0;
}

}  // namespace keyloft::platform

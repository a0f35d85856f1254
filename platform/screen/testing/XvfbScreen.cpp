/*
 * Starts a private Xvfb server as a child process, learns the display number it picked through a
 * pipe handed to it with -displayfd, and opens one Xlib connection to it lazily through Connect,
 * which AddMonitor and ShowBlocks share. ShowBlocks makes a single full-screen window the first
 * time and reuses it afterwards, painting each block in the visual's own pixel format. The
 * destructor closes the connection before it terminates and reaps the server.
 */
#include "platform/screen/testing/XvfbScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if KEYLOFT_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace keyloft::testing {

namespace {

// The pixel value of an 8-bit channel on a screen channel of `mask`: the nearest
// of the levels the mask has.
unsigned long ChannelPixel(std::uint32_t value, unsigned long mask) {
    // With no bits in the mask the channel contributes nothing to the pixel.
    if (!mask) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const unsigned long top = mask >> shift;
    // Rounds to the nearest level: a 16-bit red mask 0xF800 gives shift 11 and top 31, so 0x80
    // becomes (128*31+127)/255 = 16, placed at bit 11.
    return (value * top + 127) / 255 << shift;
}

}  // namespace

XvfbScreen::XvfbScreen(int width, int height, int depth) {
    int fds[2];
    // On failure pid_ stays -1 and display_ stays empty, so Display() reports no server.
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // The child inherits the pipe's write end, and Xvfb writes its display number there; _exit
        // keeps the forked copy from running the parent's exit handlers if exec fails.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-ac", "+extension", "MIT-SHM", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent drops its write end so that the read below sees end-of-file once the server's
    // copy closes or the server dies.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    // Xvfb writes the display number it chose once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Each poll waits up to 10 s for the next byte; reading stops at newline, end-of-file or
    // timeout, so "99\n" yields ":99".
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    // When no number arrived, display_ stays empty and Connect fails, but pid_ is still set so the
    // destructor still stops the process.
    if (!number.empty()) display_ = ":" + number;
}

XvfbScreen::~XvfbScreen() {
    // The connection is closed while the server is still running.
    if (connection_) XCloseDisplay(static_cast<::Display*>(connection_));
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool XvfbScreen::Connect() {
    if (connection_) return true;
    if (display_.empty()) return false;
    connection_ = XOpenDisplay(display_.c_str());
    return connection_ != nullptr;
}

bool XvfbScreen::AddMonitor(const std::string& name, int x, int y, int w, int h, bool primary) {
#if KEYLOFT_HAVE_XRANDR
    if (!Connect()) return false;
    auto* d = static_cast<::Display*>(connection_);
    int event, error, major = 0, minor = 0;
    // Monitor requests need RandR 1.5, so a 1.x server older than that is refused.
    if (!XRRQueryExtension(d, &event, &error) || !XRRQueryVersion(d, &major, &minor) ||
        (major == 1 && minor < 5))
        return false;
    XRRMonitorInfo* monitor = XRRAllocateMonitor(d, 0);
    if (!monitor) return false;
    monitor->name = XInternAtom(d, name.c_str(), False);
    monitor->primary = primary ? True : False;
    monitor->x = x;
    monitor->y = y;
    monitor->width = w;
    monitor->height = h;
    // The physical size in millimetres is taken as a quarter of the pixel size, so 1920 pixels
    // become 480 mm.
    monitor->mwidth = w / 4;
    monitor->mheight = h / 4;
    XRRSetMonitor(d, RootWindow(d, DefaultScreen(d)), monitor);
    XRRFreeMonitors(monitor);
    // The sync makes the server process the new monitor before the caller reads the monitor list.
    XSync(d, False);
    return true;
#else
    (void)name, (void)x, (void)y, (void)w, (void)h, (void)primary;
    return false;
#endif
}

bool XvfbScreen::ShowBlocks(int columns, int rows, const std::function<int(int)>& edgeX,
                            const std::function<int(int)>& edgeY,
                            const std::function<std::uint32_t(int, int)>& colour) {
    if (!Connect()) return false;
    auto* d = static_cast<::Display*>(connection_);
    if (!window_) {
        const int screen = DefaultScreen(d);
        XSetWindowAttributes attributes{};
        // Override-redirect keeps a window manager from moving or decorating the window.
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(d, screen);
        window_ = XCreateWindow(d, RootWindow(d, screen), 0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen),
                                0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        XSelectInput(d, window_, ExposureMask);
        XMapRaised(d, window_);
        XEvent event;
        // Drawing before the first Expose could be lost on a window that is not yet mapped.
        do XNextEvent(d, &event);
        while (event.type != Expose);
    }
    // A TrueColor pixel is the channels placed by the visual's masks, so 0xRRGGBB
    // is only right as it stands at depth 24.
    const Visual* visual = DefaultVisual(d, DefaultScreen(d));
    GC gc = XCreateGC(d, window_, 0, nullptr);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const std::uint32_t rgb = colour(c, r);
            XSetForeground(d, gc,
                           ChannelPixel(rgb >> 16 & 0xFF, visual->red_mask) |
                               ChannelPixel(rgb >> 8 & 0xFF, visual->green_mask) |
                               ChannelPixel(rgb & 0xFF, visual->blue_mask));
            // Edges are asked for indices up to columns and rows inclusive; edges 0, 640, 1280
            // give two blocks 640 pixels wide.
            XFillRectangle(d, window_, gc, edgeX(c), edgeY(r), edgeX(c + 1) - edgeX(c), edgeY(r + 1) - edgeY(r));
        }
    }
    XFreeGC(d, gc);
    // The sync is what lets the call return only once the server has drawn the blocks.
    XSync(d, False);
    return true;
}

}  // namespace keyloft::testing

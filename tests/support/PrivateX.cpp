/*
 * Implements the X test plumbing. Xdotool runs xdotool through the shell on a chosen display, and
 * PointerTo turns a window's client point into a mousemove action. ScreenReader grabs the whole
 * screen through an X11 capture and indexes its pixels. PrivateXTest keeps one Xvfb and an
 * optional window-manager process in static state shared by a suite. StartServer must run before
 * any SetUp, since SetUp skips when Display() is empty, and StopServer ends the window manager
 * before deleting the server.
 */
#include "support/PrivateX.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/draw/Image.h"
#include "platform/screen/testing/XvfbScreen.h"

namespace keyloft::testing {

::testing::AssertionResult Xdotool(const std::string& display, const std::string& actions) {
    // A non-empty $KEYLOFT_XDOTOOL replaces the plain xdotool name.
    const char* tool = std::getenv("KEYLOFT_XDOTOOL");
    // An empty display omits the DISPLAY prefix, so the inherited environment decides. For
    // example, ":5" with "key a" gives "DISPLAY=:5 xdotool key a >/dev/null 2>&1", and output is
    // discarded so only the exit status counts.
    const std::string command = (display.empty() ? std::string() : "DISPLAY=" + display + " ") +
                                (tool && *tool ? tool : "xdotool") + " " + actions + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command;
}

// xdotool moves the pointer in screen points, so the client point is converted first. The trailing
// space lets several actions be joined into one string.
std::string PointerTo(::platform::HWND window, int x, int y, const char* pause) {
    ::platform::POINT p{x, y};
    ::platform::ClientToScreen(window, &p);
    return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep " + pause + " ";
}

ScreenReader::ScreenReader(const std::string& display)
    : capture_(::keyloft::platform::OpenX11ScreenCapture(display.empty() ? nullptr : display.c_str(), false)) {}

bool ScreenReader::Grab() {
    if (!capture_) return false;
    // The capture knows the screen's size only after a first capture.
    if (capture_->ScreenWidth() <= 0 || capture_->ScreenHeight() <= 0) {
        std::uint32_t probe = 0;
        // A one-pixel probe capture so the size is known before the full read.
        capture_->Capture(1, 1, &probe);
    }
    const int w = capture_->ScreenWidth(), h = capture_->ScreenHeight();
    if (w <= 0 || h <= 0) return false;
    pixels_.resize(static_cast<size_t>(w) * h);
    // On failure the size drops to zero, so At gives kNoPixel everywhere instead of pixels from an
    // older read.
    if (!capture_->Capture(w, h, pixels_.data())) {
        width_ = height_ = 0;
        return false;
    }
    width_ = w;
    height_ = h;
    return true;
}

std::uint32_t ScreenReader::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kNoPixel;
    // Row-major index with the top byte masked off: at width 100, point (3, 2) is element 203.
    return pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF;
}

std::uint32_t ScreenReader::Pixel(int x, int y) { return Grab() ? At(x, y) : kNoPixel; }

std::uint32_t ScreenReader::ClientPixel(::platform::HWND window, int x, int y) {
    ::platform::POINT p{x, y};
    ::platform::ClientToScreen(window, &p);
    return Pixel(p.x, p.y);
}

std::vector<std::uint32_t> ScreenReader::ClientArea(::platform::HWND window, int x, int y, int w, int h) {
    std::vector<std::uint32_t> out;
    ::platform::POINT o{x, y};
    ::platform::ClientToScreen(window, &o);
    if (!Grab()) return out;
    // A negative width or height reserves nothing, and the loops then add nothing.
    out.reserve(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0));
    // Points off the screen come back as kNoPixel from At, so a successful grab gives w*h entries.
    for (int row = o.y; row < o.y + h; ++row)
        for (int col = o.x; col < o.x + w; ++col) out.push_back(At(col, row));
    return out;
}

bool ScreenReader::SavePng(const std::vector<std::uint32_t>& pixels, int w, int h, const std::wstring& path) {
    if (w <= 0 || h <= 0 || pixels.size() != static_cast<size_t>(w) * h) return false;
    std::vector<std::uint32_t> argb(pixels);
    // Forces opaque alpha on every pixel, whatever its top byte held.
    for (auto& p : argb) p = (p & 0xFFFFFF) | 0xFF000000u;
    auto picture = ::platform::draw::Image::FromArgb(w, h, argb.data());
    return picture && picture->SavePng(path);
}

bool ScreenReader::SavePng(const std::wstring& path) const {
    // Copies the last read. Before any successful grab the size is 0, so saving returns false.
    std::vector<std::uint32_t> rgb(pixels_.begin(), pixels_.end());
    return SavePng(rgb, width_, height_, path);
}

XvfbScreen* PrivateXTest::server_ = nullptr;
int PrivateXTest::windowManager_ = -1;

void PrivateXTest::StartServer(int width, int height) {
    // The server object is kept even when it has no display, so Display() reports empty, SetUp
    // skips, and StopServer still deletes it.
    server_ = new XvfbScreen(width, height);
    if (server_->Display().empty()) return;
    setenv("DISPLAY", server_->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

bool PrivateXTest::StartWindowManager() {
    const char* wm = std::getenv("KEYLOFT_OPENBOX");
    // Returns the current state when a manager already runs or when there is no display or no
    // program.
    if (Display().empty() || !wm || !*wm || windowManager_ > 0) return windowManager_ > 0;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child replaces itself with the manager; if exec fails, _exit ends it without running
        // the parent's exit handlers.
        execl(wm, wm, "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    // A failed fork stores -1 here, which HasWindowManager reads as none.
    windowManager_ = pid;
    // Waits a fixed half second before returning, so the manager can start before the suite's
    // windows appear.
    usleep(500 * 1000);
    return pid > 0;
}

void PrivateXTest::StopServer() {
    if (windowManager_ > 0) {
        // Waiting reaps the terminated child, and resetting to -1 lets a later StartWindowManager
        // start another.
        kill(windowManager_, SIGTERM);
        waitpid(windowManager_, nullptr, 0);
        windowManager_ = -1;
    }
    delete server_;
    server_ = nullptr;
}

const std::string& PrivateXTest::Display() {
    // A static empty string keeps the returned reference valid when no server runs.
    static const std::string none;
    return server_ ? server_->Display() : none;
}

void PrivateXTest::SetUp() {
    // A skip here leaves screen_ null, so Screen() must not be used in a skipped test.
    if (Display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    screen_ = std::make_unique<ScreenReader>(Display());
    if (!screen_->Ok()) GTEST_SKIP() << "cannot read the screen of " << Display();
}

}  // namespace keyloft::testing

// Plumbing for the tests that run on a real X server: a private Xvfb for a suite
// (this process's windows go to it), xdotool driving it through the server's test
// extension, client points of a window turned into screen points, and the
// server's screen read back. The checks stay in the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen/ScreenCapture.h"
#include "platform/window/Window.h"

namespace keyloft::testing {

class XvfbScreen;

// What a screen read gives for a pixel it could not read (outside the screen, or
// the capture failed). Bit 24 is set, so it equals no 0xRRGGBB colour; its
// channels are a mid grey, neither lit nor dark nor any control's colour.
inline constexpr std::uint32_t kNoPixel = 0x01808080u;

// Runs xdotool with `actions` on `display` (empty: this process's $DISPLAY), the
// program named by $KEYLOFT_XDOTOOL or else xdotool from the path. A failure
// names the command that failed.
::testing::AssertionResult Xdotool(const std::string& display, const std::string& actions);

// "mousemove X Y sleep <pause> ": the pointer to a client point of `window`, then
// a short pause.
std::string PointerTo(::platform::HWND window, int x, int y, const char* pause = "0.05");

// The screen of an X server read back through the root window, whole, as
// 0xRRGGBB pixels.
class ScreenReader {
public:
    explicit ScreenReader(const std::string& display);  // empty: $DISPLAY
    bool Ok() const { return capture_ != nullptr; }

    // Reads the whole screen; false when the capture failed.
    bool Grab();
    int Width() const { return width_; }
    int Height() const { return height_; }
    // A pixel of the last read screen, kNoPixel outside it.
    std::uint32_t At(int x, int y) const;

    // Reads the screen and gives the pixel at a screen point, or at a client point
    // of `window`; kNoPixel when it cannot.
    std::uint32_t Pixel(int x, int y);
    std::uint32_t ClientPixel(::platform::HWND window, int x, int y);
    // Reads the screen and gives the w x h pixels from a client point of `window`
    // on, row by row, kNoPixel where they fall off the screen; empty when the
    // capture failed.
    std::vector<std::uint32_t> ClientArea(::platform::HWND window, int x, int y, int w, int h);

    // The last read screen, or w x h pixels of 0xRRGGBB, as a PNG file for review.
    bool SavePng(const std::wstring& path) const;
    static bool SavePng(const std::vector<std::uint32_t>& pixels, int w, int h, const std::wstring& path);

private:
    std::unique_ptr<::keyloft::platform::ScreenCapture> capture_;
    std::vector<std::uint32_t> pixels_;
    int width_ = 0, height_ = 0;
};

// A suite on its own Xvfb. The suite's SetUpTestSuite calls StartServer and its
// TearDownTestSuite StopServer. This SetUp skips the test without a server or
// without its screen; a suite's own SetUp calls it first and returns when
// IsSkipped().
class PrivateXTest : public ::testing::Test {
protected:
    // Starts Xvfb with a width x height screen and sends every window of this
    // process to it (DISPLAY, and Qt's xcb platform).
    static void StartServer(int width, int height);
    static void StopServer();
    // Runs the window manager named by $KEYLOFT_OPENBOX on the server, as on a
    // desktop (activation, minimising and moves are its business); StopServer
    // ends it. Answers whether one runs.
    static bool StartWindowManager();
    static bool HasWindowManager() { return windowManager_ > 0; }
    // ":N", or empty when no server runs.
    static const std::string& Display();

    void SetUp() override;

    // xdotool on the private server; the test fails when it does.
    void Input(const std::string& actions) { ASSERT_TRUE(Xdotool(Display(), actions)); }
    ScreenReader& Screen() { return *screen_; }

private:
    static XvfbScreen* server_;
    static int windowManager_;  // its process, or -1
    std::unique_ptr<ScreenReader> screen_;
};

}  // namespace keyloft::testing

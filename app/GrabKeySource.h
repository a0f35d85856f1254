// The key hook's event source in the program: the platform's keyboard grab,
// with every grabbed key carried over to the window's thread before it is
// delivered, and the grab's own end (the display server let go) reported there.
//
// Owned by the key hook of one recording. Start and Stop on the window's
// thread; after Stop nothing more is delivered, even what was already on its
// way. Failures are results: Start is false when the display has no keyboard to
// give (no X display, another program holds the keyboard).
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "keys/KeyHook.h"
#include "platform/input/KeyboardGrab.h"

namespace keyloft {

class GrabKeySource final : public KeyEventSource {
public:
    // `windowThread` runs a closure on the window's thread (posted, not waited for).
    GrabKeySource(std::function<void(std::function<void()>)> windowThread, std::function<void()> ended);
    ~GrabKeySource() override;

    bool Start(std::function<bool(const KeyHookEvent&)> deliver) override;
    void Stop() override;

private:
    std::function<void(std::function<void()>)> windowThread_;
    std::function<void()> ended_;
    std::shared_ptr<std::atomic<bool>> live_;
    platform::KeyboardGrab grab_;
};

}  // namespace keyloft

/*
 * Wraps the platform keyboard grab so each grabbed key, and the grab's end, is posted to the
 * window's thread before reaching the caller; a shared live flag drops whatever is still queued
 * after Stop.
 */
#include "app/GrabKeySource.h"

namespace keyloft {

GrabKeySource::GrabKeySource(std::function<void(std::function<void()>)> windowThread, std::function<void()> ended)
    : windowThread_(std::move(windowThread)), ended_(std::move(ended)) {}

GrabKeySource::~GrabKeySource() { Stop(); }

bool GrabKeySource::Start(std::function<bool(const KeyHookEvent&)> deliver) {
    Stop();
    // A fresh flag for each Start: closures from an earlier grab keep the old, cleared flag and
    // stay silent.
    auto live = std::make_shared<std::atomic<bool>>(true);
    live_ = live;
    auto post = windowThread_;
    auto ended = ended_;
    const bool started = grab_.Start(
        [post, deliver, live](const platform::GrabbedKey& k) {
            const KeyHookEvent e{k.message, k.virtualKey, k.scanCode, k.flags, k.timeMs};
            post([deliver, live, e] {
                // The flag is checked on the window's thread, so a key posted just before Stop is
                // dropped there.
                if (live->load()) deliver(e);
            });
        },
        [post, ended, live] {
            post([ended, live] {
                if (live->load() && ended) ended();
            });
        });
    if (!started) live->store(false);
    return started;
}

void GrabKeySource::Stop() {
    // Keys already on their way to the window's thread are dropped there.
    if (live_) live_->store(false);
    grab_.Stop();
}

}  // namespace keyloft

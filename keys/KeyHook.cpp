/*
 * Dispatches key events from one KeyEventSource to handlers registered by id. The source is
 * started on the first registration and stopped on Uninstall, which also drops every handler.
 */
#include "keys/KeyHook.h"

namespace keyloft {

KeyHook::KeyHook(std::unique_ptr<KeyEventSource> source) : source_(std::move(source)) {}

KeyHook::~KeyHook() { Uninstall(); }

void KeyHook::Uninstall() {
    registrations_.clear();
    if (installed_ && source_) source_->Stop();
    installed_ = false;
}

bool KeyHook::Register(int id, Handler handler) {
    // A repeated id keeps its first handler and reports success.
    for (const auto& r : registrations_)
        if (r.id == id) return true;
    registrations_.push_back({id, true, std::move(handler)});
    if (!installed_ && source_) {
        // If Start fails, the registration stays and the next Register tries again.
        installed_ = source_->Start([this](const KeyHookEvent& e) { return Deliver(e); });
        return installed_;
    }
    return true;
}

void KeyHook::SetActive(int id, bool active) {
    for (auto& r : registrations_)
        if (r.id == id) r.active = active;
}

void KeyHook::Unregister(int id) {
    std::erase_if(registrations_, [id](const Registration& r) { return r.id == id; });
}

bool KeyHook::Deliver(const KeyHookEvent& e) {
    // A handler may unregister itself while it runs; walk a copy of the ids.
    std::vector<int> ids;
    for (const auto& r : registrations_)
        if (r.active) ids.push_back(r.id);
    for (int id : ids) {
        for (auto& r : registrations_) {
            if (r.id != id || !r.active) continue;
            // Copied so the handler survives if it unregisters itself; the first handler returning
            // true consumes the event.
            Handler h = r.handler;
            if (h && h(e)) return true;
            break;
        }
    }
    return false;
}

}  // namespace keyloft

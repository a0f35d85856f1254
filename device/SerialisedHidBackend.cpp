/*
 * Wraps another backend so that calls on one handle run one at a time. Each handle it gives out is
 * a heap Slot that pairs the inner handle with a mutex, and every per-handle call holds that mutex
 * for the whole inner call. Init, Shutdown and Enumerate pass straight through without a lock.
 * Close takes the lock, closes the inner handle and then frees the slot.
 */
#include "device/SerialisedHidBackend.h"

#include <mutex>

namespace keyloft {

namespace {

// What a handle of this backend points to: the inner handle and its lock.
struct Slot {
    HidHandle* inner;
    std::mutex lock;
};

// Handles passed here must come from this backend's Open; an inner handle is not a Slot.
Slot* SlotOf(HidHandle* handle) { return reinterpret_cast<Slot*>(handle); }

}  // namespace

bool SerialisedHidBackend::Init() { return inner_.Init(); }
void SerialisedHidBackend::Shutdown() { inner_.Shutdown(); }
std::vector<HidInterfaceInfo> SerialisedHidBackend::Enumerate() { return inner_.Enumerate(); }

HidHandle* SerialisedHidBackend::Open(const std::string& path) {
    HidHandle* inner = inner_.Open(path);
    if (!inner) return nullptr;
    // A slot is made only when the inner open succeeded and lives until Close.
    return reinterpret_cast<HidHandle*>(new Slot{inner, {}});
}

void SerialisedHidBackend::Close(HidHandle* handle) {
    if (!handle) return;
    Slot* slot = SlotOf(handle);
    {
        // Waits for a call still running on the handle before it goes away.
        std::lock_guard guard(slot->lock);
        inner_.Close(slot->inner);
    }
    // Deleted after the guard is released, because destroying a locked mutex is undefined.
    delete slot;
}

int SerialisedHidBackend::Write(HidHandle* handle, const std::uint8_t* data, std::size_t length) {
    Slot* slot = SlotOf(handle);
    // The lock is held through the inner call, so a write can wait out a concurrent read's whole
    // time-out, up to 500 ms for SendCommand's reply.
    std::lock_guard guard(slot->lock);
    return inner_.Write(slot->inner, data, length);
}

int SerialisedHidBackend::ReadTimeout(HidHandle* handle, std::uint8_t* data, std::size_t length,
                                      int timeoutMs) {
    Slot* slot = SlotOf(handle);
    std::lock_guard guard(slot->lock);
    return inner_.ReadTimeout(slot->inner, data, length, timeoutMs);
}

int SerialisedHidBackend::SendFeatureReport(HidHandle* handle, const std::uint8_t* data,
                                            std::size_t length) {
    Slot* slot = SlotOf(handle);
    std::lock_guard guard(slot->lock);
    return inner_.SendFeatureReport(slot->inner, data, length);
}

int SerialisedHidBackend::GetFeatureReport(HidHandle* handle, std::uint8_t* data, std::size_t length) {
    Slot* slot = SlotOf(handle);
    std::lock_guard guard(slot->lock);
    return inner_.GetFeatureReport(slot->inner, data, length);
}

}  // namespace keyloft

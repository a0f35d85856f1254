// A HID backend that lets only one call at a time run on each handle.
//
// hidapi's hidraw backend is not safe for two threads on one device: hid_write
// and hid_read_timeout both free and replace the device's last-error string
// without a lock, so a write on the UI thread during the worker's read can free
// it twice (most likely right after an unplug, when that string is set). The
// manager still lets a UI-thread send run while the worker waits for a reply, so
// this wrapper serialises per handle underneath it; calls on different handles,
// and the manager's own rescan lock, are untouched.
//
// A send on one thread therefore waits for a read in progress on the same
// handle: at most that read's time-out (10 ms for the status poll, 500 ms for a
// reply that does not come).
//
// Ownership: it owns a small slot per open handle (made by Open, freed by Close)
// and wraps `inner`, which must outlive it. Enumerate, Open, Init and Shutdown
// pass straight through: the manager calls them only during a rescan, which it
// runs alone. Failures are the inner backend's results.
#pragma once

#include "device/HidBackend.h"

namespace keyloft {

class SerialisedHidBackend final : public HidBackend {
public:
    explicit SerialisedHidBackend(HidBackend& inner) : inner_(inner) {}

    bool Init() override;
    void Shutdown() override;
    std::vector<HidInterfaceInfo> Enumerate() override;
    HidHandle* Open(const std::string& path) override;
    void Close(HidHandle* handle) override;
    int Write(HidHandle* handle, const std::uint8_t* data, std::size_t length) override;
    int ReadTimeout(HidHandle* handle, std::uint8_t* data, std::size_t length,
                    int timeoutMs) override;
    int SendFeatureReport(HidHandle* handle, const std::uint8_t* data,
                          std::size_t length) override;
    int GetFeatureReport(HidHandle* handle, std::uint8_t* data, std::size_t length) override;

private:
    HidBackend& inner_;
};

}  // namespace keyloft

/*
 * Turns text lines into calls on a virtual keyboard, fed from a named pipe read on a detached
 * thread. StartSimulatorControl makes or reuses the FIFO, opens it and returns at once. The thread
 * reads chunks, splits them at newlines and passes each whole line to ApplySimulatorCommand, which
 * parses one verb and its arguments. The thread keeps a reference to the keyboard for the rest of
 * the process.
 */
#include "devicesim/SimulatorControl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>

#include "devicesim/VirtualKeyboard.h"

namespace keyloft::devicesim {

// Words are split on whitespace and extra words after the needed ones are ignored. For example
// "link 2 1" calls SetLink(2, 1), while "unplug x" fails to read an int and returns false, as an
// empty line does.
bool ApplySimulatorCommand(VirtualKeyboard& keyboard, const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "unplug") {
        int mode = -1;
        if (!(in >> mode)) return false;
        keyboard.Unplug(mode);
        return true;
    }
    if (verb == "plug") {
        std::string what;
        in >> what;
        // Plug uses the K1 cable or receiver link, linked and openable, whatever family the
        // keyboard was built with.
        if (what == "cable") keyboard.Plug({0, kK1CablePid, 0x0105, kLinkCable, true});
        else if (what == "receiver") keyboard.Plug({2, kK1ReceiverPid, 0x0203, kLinkReceiver, true});
        else return false;
        return true;
    }
    if (verb == "link") {
        int mode = -1, byte = -1;
        if (!(in >> mode >> byte)) return false;
        keyboard.SetLink(mode, byte);
        return true;
    }
    if (verb == "push") {
        int mode = -1;
        if (!(in >> mode)) return false;
        keyboard.PushStatusReport(mode);
        return true;
    }
    return false;
}

bool StartSimulatorControl(VirtualKeyboard& keyboard, const std::string& path) {
    // A file already at the path (EEXIST) is reused as it is; any other mkfifo error fails.
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return false;
    // Opened for writing too, so the reader never sees the end of the file when a
    // writer goes: it waits for the next one instead.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    std::thread([&keyboard, fd] {
        std::string pending;
        char buffer[256];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            // A read broken by a signal is retried; any other error ends the thread, and commands
            // stop for good.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(n));
            // A line split across reads waits in `pending` until its newline comes; results are
            // dropped, so bad lines have no effect.
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                ApplySimulatorCommand(keyboard, pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }).detach();
    return true;
}

}  // namespace keyloft::devicesim

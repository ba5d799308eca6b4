// Pieces of the lobby link shared with the single-instance lock and the tests.
#pragma once
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plat/window.h"

namespace plat::link {

// A point in real time, not the settable program clock: a peer that hangs must time out, and a
// wait must end, also in tests that stop the program's clock.
struct Deadline {
    long long at_ms;
    static long long Now() {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    static Deadline In(std::uint32_t ms) { return Deadline{Now() + ms}; }
    // Milliseconds left, 0 when it has passed.
    int Left() const {
        long long left = at_ms - Now();
        return left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
    }
};

// How long a window search waits for the answer of a process other than the one that started the
// searching process (which has kLinkTimeoutMs, as long as a send).
inline constexpr std::uint32_t kFindTimeoutMs = 2000;

// What the serving side reads from a connection: frames (u32 LE body length, then the body) and
// in each body one request.
enum class FrameCut { kNeedMore, kFrame, kBad };
// The first whole frame of in: its body and the bytes it takes. kBad for a length of 0 or
// beyond the largest request.
FrameCut CutFrame(std::string_view in, std::string_view* body, std::size_t* used);

struct Request {
    std::uint8_t kind = 0;          // 1 find, 3 send, 4 post
    std::string_view window_class;  // find
    std::string_view title;         // find
    WindowId target = 0;            // send, post
    std::uint32_t message = 0;      // send, post
    std::uint64_t wparam = 0;       // send, post
    std::uint64_t data = 0;         // send
    std::string_view bytes;         // send: inside the body
};
// nullopt for an unknown kind, a field past the body, bytes left over, or a send larger than
// kLinkMaxBytes.
std::optional<Request> ParseRequest(std::string_view body);

// The runtime folder: $QNV_LINK_DIR, else $XDG_RUNTIME_DIR/qnv, else /tmp/qnv-<uid>.
std::string RuntimeFolder();
// Makes sure the folder exists as a real folder of ours with mode 0700 (repairing the mode of
// a folder we own). False when it cannot be made safe.
bool PrepareRuntimeFolder(const std::string& folder);

// The effective uid of the process at the other end of a Unix socket, as the kernel recorded
// it; nullopt when unknown.
using PeerUidProbe = std::optional<std::uint32_t> (*)(int fd);
// Tests replace the probe to fake a foreign peer; nullptr restores the real one.
void SetPeerUidProbe(PeerUidProbe probe);
// True when the peer of fd runs as our user.
bool PeerIsSameUser(int fd);

// Whether process pid has ended, as the link tells it without waiting: it no longer exists, or
// its socket in folder refuses (a zombie's does, and so does a process without an entry there). A
// process that is stopped or slow to answer has not.
bool ProcessEnded(const std::string& folder, std::uint32_t pid);

// Posts msg::kActivate-style messages without pointers to a window of any process of the user:
// only the messages in the link's allow-list are delivered in another process.
bool PostAcross(WindowId window, std::uint32_t message, WParam wparam);

}  // namespace plat::link

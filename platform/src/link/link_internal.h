// Pieces of the lobby link shared with the single-instance lock and the tests.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "plat/window.h"

namespace plat::link {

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

// Posts msg::kActivate-style messages without pointers to a window of any process of the user:
// only the messages in the link's allow-list are delivered in another process.
bool PostAcross(WindowId window, std::uint32_t message, WParam wparam);

}  // namespace plat::link

// What the table's end-to-end tests share: reading what the programs wrote, the environment a
// copied zone runs in under the test's folder, the table that the test's lobby started, and
// ending a table a failed test left behind.
#pragma once
#include <signal.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "bounded_wait.h"
#include "child_process.h"
#include "plat/files.h"
#include "started_process.h"

namespace table_e2e {

namespace fs = std::filesystem;
using testing_support::kHangMs;
using testing_support::Within;

// The whole file, or "" when there is none.
inline std::string ReadFile(const fs::path& p) {
    return plat::ReadWholeFile(p.string()).value_or(std::string());
}

// The link folder, settings, silent sound, the trace and the box log of a zone run under root;
// the test starts its own game server.
inline void SetZoneEnvironment(const fs::path& root) {
    fs::create_directories(root / "link");
    fs::permissions(root / "link", fs::perms::owner_all);
    setenv("QNV_LINK_DIR", (root / "link").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("QNV_TRACE", "1", 1);
    setenv("QNV_GAMESERVER", "0", 1);
    setenv("QNV_BOX_LOG", (root / "boxes.log").c_str(), 1);
}

// The table that this run's lobby (the test's child) started, once the lobby's log of this run
// names it; nullopt before, and for any process that is not the lobby's table client.
inline std::optional<testing_support::StartedProcess> TableStartedBy(
    const testing_support::ChildProcess& lobby, const fs::path& zone) {
    return testing_support::StartedProcess::ChildOf(
        lobby.pid(), testing_support::StartedPid(ReadFile(zone / "lobby.log")),
        zone / "vxk40217" / "vxk40217");
}

// The end of a test of the hall: a table that a failed test left running ends, then its lobby.
inline void EndHall(testing_support::ChildProcess& lobby, const fs::path& zone) {
    if (auto table = TableStartedBy(lobby, zone); table && table->Running()) table->Signal(SIGKILL);
    lobby.Kill();
}

}  // namespace table_e2e

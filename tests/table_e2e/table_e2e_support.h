// What the table's end-to-end tests share: reading what the programs wrote, the environment a
// copied zone runs in under the test's folder, and ending a table a failed test left behind.
#pragma once
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "plat/files.h"

namespace table_e2e {

namespace fs = std::filesystem;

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

// A test that failed half-way leaves the table the lobby started: end that one.
inline void EndTableLeftByLobby(const fs::path& lobbyLog) {
    std::string log = ReadFile(lobbyLog);
    if (auto at = log.find("started pid=");
        at != std::string::npos && log.find("ended pid=") == std::string::npos)
        if (pid_t table = std::atoi(log.c_str() + at + 12); table > 0) kill(table, SIGKILL);
}

}  // namespace table_e2e

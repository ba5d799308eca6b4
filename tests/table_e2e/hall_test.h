// A test of the hall with a game-server stand-in: a copy of the runtime tree under the test's
// folder (without what a run of the hall left in it), the game server (GAMESERVER,
// LINK_CONSTANT_FILE) on a port of its own, and the stand-in lobby, which starts the table client
// joining it. A test that fails shows what they said.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_logs.h"
#include "runtime_tree.h"
#include "table_e2e_support.h"

namespace table_e2e {

class HallTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        root_ = temp_.path();
        zone_ = root_ / "zone";
        testing_support::CopyRuntimeTree(QNV_ZONE, zone_);
        SetZoneEnvironment(root_);
        logs_.AddFile("table trace", root_ / "trace.txt", 200);
        logs_.AddText(
            "house", [this] { return server_ ? server_->Output() : std::string(); }, 150);
        logs_.AddFile("lobby log", zone_ / "lobby.log", 40);
        logs_.AddFile("box log", root_ / "boxes.log", 20);
    }

    void TearDown() override {
        if (HasFailure()) logs_.Show();
        if (lobby_) EndHall(*lobby_, zone_);
    }

    // The game server with these options; false when it did not say its port.
    bool StartServer(const std::vector<std::string>& options) {
        std::vector<std::string> argv = {"/usr/bin/python3", GAMESERVER, "--link-constant",
                                         LINK_CONSTANT_FILE, "--exit-on-stdin-eof"};
        argv.insert(argv.end(), options.begin(), options.end());
        server_ = std::make_unique<testing_support::ChildProcess>(argv);
        auto line = server_->ReadLine(kHangMs);
        if (!line || line->rfind("PORT ", 0) != 0) return false;
        port_ = std::stoi(line->substr(5));
        return true;
    }

    // The lobby, which starts the table client for a join at the server's port; its log is this
    // run's alone.
    void StartLobby() {
        std::ofstream(zone_ / "lobby.ini", std::ios::binary)
            << "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\nRoom=R1\nPassCommandLine=1\n"
               "ExitWithProgram=1\nLog=lobby.log\n[User]\nServerAddress=127.0.0.1\nServerPort="
            << port_ << "\nMode=JoinSession\n";
        lobby_ = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec ./start 2>\"$0\"",
                                     (root_ / "trace.txt").string()},
            zone_.string());
    }

    // The table the lobby started (nullopt until the lobby's log names it).
    std::optional<testing_support::StartedProcess> Table() const {
        return lobby_ ? TableStartedBy(*lobby_, zone_) : std::nullopt;
    }

    testing_support::TempFolder temp_;
    fs::path root_, zone_;
    // The table's trace (with the lobby's standard error), the house's lines, the lobby's log
    // and the box log.
    testing_support::ProgramLogs logs_;
    std::unique_ptr<testing_support::ChildProcess> server_, lobby_;
    int port_ = 0;
};

}  // namespace table_e2e

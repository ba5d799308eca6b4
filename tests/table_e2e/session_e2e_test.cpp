// The table client at a table: the stand-in lobby starts it, it joins the game-server stand-in
// through the zone library, logs in, keeps alive, is seated and plays a round that the server's
// script checks text by text; the server's close shows the disconnection box and ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "table_e2e_support.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::ReadFile;
using testing_support::ChildProcess;
using testing_support::TempFolder;

// The box log is UTF-8, while the program's narrow literals are CP950.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class SessionE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        root_ = temp_.path();
        zone_ = root_ / "zone";
        fs::copy(QNV_ZONE, zone_, fs::copy_options::recursive);
        table_e2e::SetZoneEnvironment(root_);
    }

    // The game server with a script; false when it did not say its port.
    bool StartServer(const std::string& script, std::vector<std::string> more = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3",    GAMESERVER,  "--link-constant",
                                         LINK_CONSTANT_FILE,    "--script",  script,
                                         "--exit-on-stdin-eof", "--timeout", "90"};
        argv.insert(argv.end(), more.begin(), more.end());
        server_ = std::make_unique<ChildProcess>(argv);
        auto line = server_->ReadLine(30000);
        if (!line || line->rfind("PORT ", 0) != 0) return false;
        port_ = std::stoi(line->substr(5));
        return true;
    }

    // The lobby, which starts the table client for a join at the server's port.
    void StartLobby() {
        std::ofstream(zone_ / "lobby.ini", std::ios::binary)
            << "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\nRoom=R1\nPassCommandLine=1\n"
               "ExitWithProgram=1\nLog=lobby.log\n[User]\nServerAddress=127.0.0.1\nServerPort="
            << port_ << "\nMode=JoinSession\n";
        lobby_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec ./start 2>\"$0\"",
                                     (root_ / "trace.txt").string()},
            zone_.string());
    }

    // The server's lines up to its script's verdict.
    std::string ScriptResult(std::string* all) {
        for (;;) {
            auto line = server_->ReadLine(120000);
            if (!line) return "no verdict";
            *all += *line + "\n";
            if (line->rfind("SCRIPT ", 0) == 0) return *line;
        }
    }

    void TearDown() override {
        if (lobby_) lobby_->Kill();
        table_e2e::EndTableLeftByLobby(zone_ / "lobby.log");
    }

    TempFolder temp_;
    fs::path root_, zone_;
    std::unique_ptr<ChildProcess> server_, lobby_;
    int port_ = 0;
};

TEST_F(SessionE2e, TheMemberJoinsPlaysARoundAndTheServerCloses) {
    ASSERT_TRUE(StartServer(GAMESERVER_SCRIPTS "/table_round.txt"));
    StartLobby();
    std::string lines;
    std::string verdict = ScriptResult(&lines);
    EXPECT_EQ(verdict, "SCRIPT 1 OK") << lines << ReadFile(root_ / "trace.txt");
    EXPECT_NE(lines.find("JOIN 1 code=- game=vxk40217 freeid=10001"), std::string::npos) << lines;

    // The table ends after the box, and the lobby with it, both with status 0: under the
    // sanitizers a leak or any other report would end them with another.
    auto ended = lobby_->Wait(60000);
    ASSERT_TRUE(ended.has_value()) << ReadFile(root_ / "trace.txt");
    EXPECT_EQ(*ended, 0) << ReadFile(root_ / "trace.txt");
    std::string lobbyLog = ReadFile(zone_ / "lobby.log");
    EXPECT_NE(lobbyLog.find(" status=0"), std::string::npos)
        << lobbyLog << ReadFile(root_ / "trace.txt");
    std::string boxes = ReadFile(root_ / "boxes.log");
    EXPECT_NE(boxes.find(Utf8(u8"與伺服器中斷連線。")), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find(Utf8(u8"確定離開遊戲")), std::string::npos) << boxes;
}

TEST_F(SessionE2e, AnotherVersionIsRefusedAndTheTableCloses) {
    fs::path script = root_ / "version.txt";
    std::ofstream(script) << "expect 103 177\nwait-close\n";
    ASSERT_TRUE(StartServer(script.string(), {"--reply", "0211 x"}));
    StartLobby();
    std::string lines;
    EXPECT_EQ(ScriptResult(&lines), "SCRIPT 1 OK") << lines << ReadFile(root_ / "trace.txt");
    auto ended = lobby_->Wait(60000);
    ASSERT_TRUE(ended.has_value());
    std::string boxes = ReadFile(root_ / "boxes.log");
    EXPECT_NE(boxes.find(Utf8(u8"版本不正確，請關閉大廳再啟動，以便更新遊戲。")), std::string::npos)
        << boxes;
    EXPECT_EQ(boxes.find(Utf8(u8"與伺服器中斷連線。")), std::string::npos) << boxes;
}

}  // namespace

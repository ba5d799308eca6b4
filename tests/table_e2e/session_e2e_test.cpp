// The table client at a table: the stand-in lobby starts it, it joins the game-server stand-in
// through the zone library, logs in, keeps alive, is seated and plays a round that the server's
// script checks text by text; the server's close shows the disconnection box and ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hall_test.h"
#include "pipe_watch.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::ReadFile;

// The box log is UTF-8, while the program's narrow literals are CP950.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class SessionE2e : public table_e2e::HallTest {
protected:
    // The game server playing a script.
    bool StartScript(const std::string& script, std::vector<std::string> more = {}) {
        std::vector<std::string> options = {"--script", script, "--timeout", "90"};
        options.insert(options.end(), more.begin(), more.end());
        return StartServer(options);
    }

    // The server's lines up to its script's verdict.
    std::string ScriptResult(std::string* all) {
        for (;;) {
            auto line = server_->ReadLine(table_e2e::kHangMs);
            if (!line) return "no verdict";
            *all += *line + "\n";
            if (line->rfind("SCRIPT ", 0) == 0) return *line;
        }
    }
};

TEST_F(SessionE2e, TheMemberJoinsPlaysARoundAndTheServerCloses) {
    ASSERT_TRUE(StartScript(GAMESERVER_SCRIPTS "/table_round.txt"));
    StartLobby();
    std::string lines;
    std::string verdict = ScriptResult(&lines);
    EXPECT_EQ(verdict, "SCRIPT 1 OK") << lines << ReadFile(root_ / "trace.txt");
    EXPECT_NE(lines.find("JOIN 1 code=- game=vxk40217 freeid=10001"), std::string::npos) << lines;

    // The table ends after the box, and the lobby with it, both with status 0: under the
    // sanitizers a leak or any other report would end them with another.
    auto ended = lobby_->Wait(table_e2e::kHangMs);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(*ended, 0) << ReadFile(root_ / "trace.txt");
    std::string lobbyLog = ReadFile(zone_ / "lobby.log");
    EXPECT_NE(lobbyLog.find(" status=0"), std::string::npos)
        << lobbyLog << ReadFile(root_ / "trace.txt");
    std::string boxes = ReadFile(root_ / "boxes.log");
    EXPECT_NE(boxes.find(Utf8(u8"與伺服器中斷連線。")), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find(Utf8(u8"確定離開遊戲")), std::string::npos) << boxes;
}

// Named pipes where the table reads its settings, its music at the start and a sound of the
// round: each is refused as an unreadable file is, and the table joins and plays all the same.
TEST_F(SessionE2e, NamedPipesInPlaceOfItsFilesHoldNothingUp) {
    fs::create_directories(root_ / "config" / "RivovEzod");
    std::vector<std::unique_ptr<testing_support::PipeWatch>> pipes;
    for (const fs::path& path : {root_ / "config" / "RivovEzod" / "RivovEzod.ini",
                                 zone_ / "vxk40217" / "sound" / "pk_bgmnormal.wav",
                                 zone_ / "vxk40217" / "sound" / "pk_deal.wav"}) {
        fs::remove(path);
        pipes.push_back(std::make_unique<testing_support::PipeWatch>(path.string()));
        ASSERT_TRUE(pipes.back()->Made()) << path;
    }
    ASSERT_TRUE(StartScript(GAMESERVER_SCRIPTS "/table_round.txt"));
    StartLobby();
    std::string lines;
    EXPECT_EQ(ScriptResult(&lines), "SCRIPT 1 OK") << lines << ReadFile(root_ / "trace.txt");
    ASSERT_TRUE(lobby_->Wait(table_e2e::kHangMs).has_value());
    for (const auto& pipe : pipes)
        EXPECT_FALSE(pipe->Waited());
}

TEST_F(SessionE2e, AnotherVersionIsRefusedAndTheTableCloses) {
    fs::path script = root_ / "version.txt";
    std::ofstream(script) << "expect 103 177\nwait-close\n";
    ASSERT_TRUE(StartScript(script.string(), {"--reply", "0211 x"}));
    StartLobby();
    std::string lines;
    EXPECT_EQ(ScriptResult(&lines), "SCRIPT 1 OK") << lines << ReadFile(root_ / "trace.txt");
    auto ended = lobby_->Wait(table_e2e::kHangMs);
    ASSERT_TRUE(ended.has_value());
    std::string boxes = ReadFile(root_ / "boxes.log");
    EXPECT_NE(boxes.find(Utf8(u8"版本不正確，請關閉大廳再啟動，以便更新遊戲。")), std::string::npos)
        << boxes;
    EXPECT_EQ(boxes.find(Utf8(u8"與伺服器中斷連線。")), std::string::npos) << boxes;
}

}  // namespace

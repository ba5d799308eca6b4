// The table client at the house's table: the stand-in lobby starts it, it joins the game-server
// stand-in in its house mode and is seated beside two bots, and the house deals several rounds
// from its shoe. The client acknowledges every animation; nothing it sends is refused and no
// round waits for an acknowledgement that does not come.
#include <gtest/gtest.h>

#include <sstream>

#include "hall_test.h"
#include "server_lines.h"

namespace {

using table_e2e::Accepted;
using table_e2e::ReadFile;

constexpr int kRounds = 3;

class HouseE2e : public table_e2e::HallTest {
protected:
    // The house with short pauses, so that the rounds follow each other quickly.
    bool StartHouse() {
        return StartServer({"--house", "--seed", "11", "--bots", "2", "--action-time", "2",
                            "--pause", "0.3", "--bot-delay", "0.1", "--rounds",
                            std::to_string(kRounds)});
    }

    // The server's lines until the last round has ended, or until it falls silent.
    std::string LinesUntil(const std::string& last) {
        std::string all;
        while (auto line = server_->ReadLine(table_e2e::kHangMs)) {
            all += *line + "\n";
            if (*line == last) break;
        }
        return all;
    }

    static int Count(const std::string& lines, const std::string& start) {
        int n = 0;
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(start, 0) == 0) ++n;
        return n;
    }
};

TEST_F(HouseE2e, TheHouseDealsRoundsToTheTableClientWithoutARefusalOrAStall) {
    ASSERT_TRUE(StartHouse());
    StartLobby();
    std::string lines = LinesUntil("ROUND " + std::to_string(kRounds) + " END");
    std::string context = lines + ReadFile(root_ / "trace.txt");

    ASSERT_EQ(Count(lines, "ROUND " + std::to_string(kRounds) + " END"), 1) << context;
    EXPECT_NE(lines.find("SEAT 10001 1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(Accepted(1, CS_LOGINPLAYER, "0 10001 ")), std::string::npos) << lines;
    // Every round the client saw was acknowledged: the deal, the scoring, the bots' bets.
    EXPECT_EQ(Count(lines, Accepted(1, CS_FINISH_DEAL, "1")), kRounds) << lines;
    EXPECT_EQ(Count(lines, Accepted(1, CS_WINLOSE_DONE)), kRounds) << lines;
    EXPECT_GE(Count(lines, Accepted(1, CS_BETTING_ANIMA, "")), 2 * kRounds) << lines;
    EXPECT_EQ(Count(lines, "REFUSED"), 0) << lines;
    EXPECT_EQ(Count(lines, "TIMEOUT 1 ack"), 0) << lines;
    EXPECT_EQ(Count(lines, "ERROR"), 0) << lines;
    EXPECT_EQ(Count(lines, "CLOSED"), 0) << context;
    // The member, who never bet, still has the money the account started with.
    EXPECT_EQ(Count(lines, "ACCOUNT "), 3 * kRounds) << lines;
    EXPECT_EQ(Count(lines, "ACCOUNT " + std::to_string(kRounds) + " 10001 1 100000"), 1) << lines;
}

}  // namespace

// A second member who sits down while the house shuffles, each member with a lobby and a window
// of its own under the X server. The second member's table plays no shuffle of its own; once the
// first member's shuffle has ended, its window shows the counter under the shoe as the first
// member's does, with the same cards left.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "second_member.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::Accepted;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Sent;
using testing_support::Shell;

using ShuffleSeat = table_e2e::SecondMemberTest;

// A one-deck shoe is shuffled before every round. The first member sits out round 1 beside Bob
// and Carol; the house holds the table after it. The first member's table is then held still, so
// that round 2's shuffle waits for its answer while the second member sits down; let go, it ends
// its shuffle, and the house goes on. After round 2 both windows show the same counter.
TEST_F(ShuffleSeat, ASecondMemberWhoSitsDownDuringTheShuffleSeesTheShoeAsTheFirstDoes) {
    const Window first = OpenHouse(
        "", {"--bots", "2", "--seed", "3", "--decks", "1", "--action-time", "3", "--pause", "0.4",
             "--bot-delay", "0.2", "--special-rate", "0", "--rounds", "2", "--ack-timeout",
             std::to_string(2 * table_e2e::kHangMs / 1000), "--hold-between-rounds"});
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(AwaitServer("HELD 2")) << log_;
    const auto table = Table();
    ASSERT_TRUE(table && table->Signal(SIGSTOP));
    ASSERT_TRUE(server_->WriteLine("go"));
    const bool shuffled = AwaitServer(Sent(1, SC_SHUFFLECARD, ""));
    if (shuffled) StartSecondLobby();
    // Seated in the shuffle: told the round's shoe in the shuffling phase.
    const bool seated = shuffled && AwaitServer(Sent(2, SC_PLAYINFO, "1 1 "));
    ASSERT_TRUE(table->Signal(SIGCONT));
    ASSERT_TRUE(seated) << log_;
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_SHUFFLE_DONE))) << log_;
    ASSERT_TRUE(AwaitServer("ROUND 2 END")) << log_;
    const Window second = SecondWindow(first);
    ASSERT_NE(second, 0u) << SecondTrace();

    ExpectTheSecondShowsTheShoeAsTheFirst(first, second);
    DrainServer();
    for (const char* word : {"REFUSED", "ERROR", "TIMEOUT 1 ack", "TIMEOUT 2 ack"})
        EXPECT_EQ(log_.find(word), std::string::npos) << word << "\n" << log_;
}

}  // namespace

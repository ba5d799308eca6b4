// Two members at the house's table, each with a lobby of its own and a table client in a window
// of its own under the X server; the second member's lobby starts as the README tells a second
// member on the same machine: a lobby file of its own in the zone's folder (its own free id,
// nickname and log), the house's port given with --server-port, its own link folder and
// settings. A second member who sits down and leaves again leaves the first member's 代打
// usable; a second member who sits down during the deal, or after a jackpot hand's deal, is told
// the round as it stands, and after that round and the next every seat panel of both windows
// shows the money the house's account holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "second_member.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::Accepted;
using table_e2e::kMemberSeat;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Sent;
using testing_support::Shell;

constexpr int kSecondSeat = 0;  // the house seats the second member at the first free seat

class TwoMembersE2e : public table_e2e::SecondMemberTest {
protected:
    // Every seat panel of the window shows the account the house wrote after the round.
    void EverySeatShowsItsAccount(Window w, int round, const char* whose) {
        const std::map<int, int> accounts = Accounts(round);
        ASSERT_EQ(accounts.size(), 4u) << log_;
        Front(w);
        for (const auto& [seat, money] : accounts) {
            Mask shown;
            EXPECT_TRUE(MoneyShown(w, money, &shown, seat))
                << whose << ", round " << round << ", seat " << seat << ": " << money << "\n"
                << Shape(shown);
        }
    }

    // The first member bets 500; once the house has sent the line that starts with `after`, the
    // second member's table starts. Where the house's log takes the second member's login
    // (npos, with the failure said, when it does not come).
    std::size_t SecondMemberSitsDownAfter(Window first, const std::string& after) {
        Bet(first, {2}, 500);
        if (HasFatalFailure()) return std::string::npos;
        if (!AwaitServer(after)) {
            ADD_FAILURE() << "no " << after << "\n" << log_;
            return std::string::npos;
        }
        StartSecondLobby();
        if (!AwaitServer(Accepted(2, CS_LOGINPLAYER, "0 10002 "))) {
            ADD_FAILURE() << "the second member did not log in\n" << log_;
            return std::string::npos;
        }
        return log_.rfind(Accepted(2, CS_LOGINPLAYER, ""));
    }

    // Round 2, which nobody clicks through and which the house begins only now (the tests hold
    // it between rounds, so that what the windows show of round 1 is read while nothing changes
    // it): after it every panel of both windows holds the house's accounts, and the house
    // refused, failed and waited for nothing.
    void AfterTheNextRound(Window first, Window second) {
        ASSERT_TRUE(server_->WriteLine("go"));
        ASSERT_TRUE(AwaitServer("ROUND 2 END")) << log_;
        EverySeatShowsItsAccount(first, 2, "the first member");
        EverySeatShowsItsAccount(second, 2, "the second member");
        DrainServer();
        for (const char* word : {"REFUSED", "ERROR", "TIMEOUT 1 ack", "TIMEOUT 2 ack"})
            EXPECT_EQ(log_.find(word), std::string::npos) << word << "\n" << log_;
    }
};

// The first member waits out the betting times; the second sits down beside the member, then
// closes its table. Each seat list names the first member's filled seat: 代打 stays usable all
// along, and once the second member has gone it opens the auto-play dialog.
TEST_F(TwoMembersE2e, AnotherMemberSittingDownAndLeavingLeavesTheFirstMembersAutoPlay) {
    const Window first = OpenHouse("", {"--bots", "0", "--seed", "5", "--action-time", "6",
                                        "--pause", "0.4", "--special-rate", "0"});
    ASSERT_NE(first, 0u);
    const std::vector<Pixel> enabled = ToolFace("fn_pinchopen", 0);
    const std::vector<Pixel> disabled = ToolFace("fn_pinchopen", 3);
    ASSERT_GT(enabled.size(), 1000u);
    std::string miss;
    auto autoPlayUsable = [&](const char* when) {
        Front(first);
        EXPECT_EQ(Shown(first, enabled, &miss), enabled.size())
            << when << ": " << miss
            << "; greyed: " << table_e2e::Matching(display_, first, disabled, nullptr);
    };
    ASSERT_TRUE(AwaitServer(Sent(1, SC_BETTING_START))) << log_;
    autoPlayUsable("the first betting time");

    StartSecondLobby();
    ASSERT_TRUE(AwaitServer("SEAT 10002 " + std::to_string(kSecondSeat))) << log_;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_SEAT_LIST, ""))) << log_;
    const Window second = SecondWindow(first);
    ASSERT_NE(second, 0u) << SecondTrace();
    autoPlayUsable("the second member seated");

    // Between rounds or in one, the second member has no stake: its exit button closes it.
    ASSERT_TRUE(AwaitServer(Sent(2, SC_BETTING_START))) << log_;
    Front(second);
    ClickExit(second);
    ASSERT_TRUE(AwaitServer("UNSEAT 10002 " + std::to_string(kSecondSeat))) << log_;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_SEAT_LIST, ""))) << log_;
    autoPlayUsable("the second member gone");

    // The next betting time: 代打 opens its dialog.
    ASSERT_TRUE(AwaitServer(Sent(1, SC_BETTING_START))) << log_;
    autoPlayUsable("the next betting time");
    const std::vector<Pixel> start = OpenAutoPlay(first);
    ASSERT_GT(start.size(), 1000u);
    EXPECT_EQ(Shown(first, start, &miss), start.size()) << miss;

    DrainServer();
    EXPECT_EQ(log_.find("REFUSED"), std::string::npos) << log_;
    EXPECT_EQ(log_.find("ERROR"), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

// Round 1: the first member bets 500 and stands on 19 against the banker's 7 (a king under
// it); Bob (seat 2) and Carol (seat 3) hold 20 and 15. The second member's table starts as the
// betting closes and sits down while the cards are dealt.
constexpr const char* kDealStack = "2 10 26 60 7 9 42 21 13\n";

TEST_F(TwoMembersE2e, ASecondMemberWhoSitsDownDuringTheDealSeesEveryonesMoney) {
    const Window first =
        OpenHouse(kDealStack, {"--bots", "2", "--seed", "3", "--action-time", "15", "--pause", "1",
                               "--bot-delay", "1.5", "--special-rate", "0", "--rounds", "2",
                               "--hold-between-rounds"});
    ASSERT_NE(first, 0u);

    const std::size_t login = SecondMemberSitsDownAfter(first, Sent(1, SC_BETTING_FINISH, ""));
    ASSERT_NE(login, std::string::npos);
    // The second member sat down in the deal: after the cards went out, before any turn.
    EXPECT_LT(log_.find(Sent(1, SC_DEALCARD, "")), login) << log_;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_NEXTACTION, "1 0"))) << log_;
    EXPECT_GT(log_.find(Sent(1, SC_NEXTACTION, "")), login) << log_;
    EXPECT_NE(log_.find(Sent(2, SC_PLAYINFO, "0 3 ")), std::string::npos) << "the round not told";
    Front(first);
    ClickAction(first, "as_stand");
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_PLAYER_ACTION, "1 1 0"))) << log_;
    const Window second = SecondWindow(first);
    ASSERT_NE(second, 0u) << SecondTrace();

    ASSERT_TRUE(AwaitServer("ROUND 1 END")) << log_;
    EXPECT_EQ(Accounts(1)[kMemberSeat], 100500);
    EverySeatShowsItsAccount(first, 1, "the first member");
    EverySeatShowsItsAccount(second, 1, "the second member");

    // Round 2: nobody clicks; the bots play, the members' bets and turns run out.
    AfterTheNextRound(first, second);
}

// A jackpot table: round 1 deals the first member the jackpot hand (the ace and jack of spades,
// paid as they land, and the jackpot of 500,000 with the round). The second member's table
// starts once that deal has gone out, so it hears of the win only from the house's records.
TEST_F(TwoMembersE2e, ASecondMemberWhoSitsDownAfterAJackpotsDealSeesTheWinnersMoney) {
    const Window first = OpenHouse(
        kDealStack, {"--bots", "2", "--seed", "3", "--action-time", "15", "--pause", "1.5",
                     "--bot-delay", "3", "--special-rate", "0", "--rounds", "2", "--jackpot",
                     "500000", "--specials", "jackpot", "--hold-between-rounds"});
    ASSERT_NE(first, 0u);

    const std::size_t login = SecondMemberSitsDownAfter(first, Sent(1, SC_DEALCARD, ""));
    ASSERT_NE(login, std::string::npos);
    ASSERT_TRUE(AwaitServer("ROUND 1 END")) << log_;
    EXPECT_LT(login, log_.find(Sent(1, SC_WAITJOIN)))
        << "the round ended before the second member sat";
    EXPECT_NE(log_.find("JACKPOT 1 10001 500000 1"), std::string::npos) << log_;
    EXPECT_GT(Accounts(1)[kMemberSeat], 600000);
    const Window second = SecondWindow(first);
    ASSERT_NE(second, 0u) << SecondTrace();
    EverySeatShowsItsAccount(first, 1, "the first member");
    EverySeatShowsItsAccount(second, 1, "the second member");

    AfterTheNextRound(first, second);
}

// The first member sits out round 1 beside Bob and Carol; the second member sits down while the
// house holds the table between rounds. The counter under the shoe shows in the second member's
// window as it does in the first's, with the same cards left.
TEST_F(TwoMembersE2e, ASecondMemberWhoSitsDownBetweenRoundsSeesTheShoeAsTheFirstDoes) {
    const Window first = OpenHouse(
        "", {"--bots", "2", "--seed", "3", "--action-time", "3", "--pause", "0.4", "--bot-delay",
             "0.2", "--special-rate", "0", "--rounds", "2", "--hold-between-rounds"});
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(AwaitServer("ROUND 1 END")) << log_;
    StartSecondLobby();
    ASSERT_TRUE(AwaitServer("SEAT 10002 " + std::to_string(kSecondSeat))) << log_;
    const Window second = SecondWindow(first);
    ASSERT_NE(second, 0u) << SecondTrace();

    ExpectTheSecondShowsTheShoeAsTheFirst(first, second);
    DrainServer();
    EXPECT_EQ(log_.find("REFUSED"), std::string::npos) << log_;
}

}  // namespace

// The member plays rounds at the house's table with the mouse, under the X server: chips and OK
// for the bet, the insurance offer, hit, stand, double and split on the action buttons. The
// house deals from a stacked shoe (and deals special hands when asked), so each round brings
// what the member is to click; every request must be accepted, and after each round the money
// on the seat panels, read back from the window, must be the house's own account. The exit
// button asks in a round (the member stays) and closes the table after the last. Auto-play is
// started from the tool bar without rounds to play (refused, answered, and why told on the
// board), in a turn, before a bet with its money and count of rounds set in its dialog, and with
// one rule box ticked at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "house_window_test.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::Accepted;
using table_e2e::OpaquePixels;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Sent;
using testing_support::Shell;

using table_e2e::kMemberSeat;
constexpr int kSeat = kMemberSeat;
// The box log's line of the exit button's question in a round, answered no.
const std::string kExitQuestion =
    reinterpret_cast<const char*>(u8"OstrelＢＪ館\t確定離開遊戲！\t7\n");
constexpr int kStartMoney = 100000;

// Action numbers of the turn request.
constexpr int kHit = 0, kStand = 1, kDouble = 2, kSplit = 3;

struct Step {
    const char* button;  // the action button's picture in autoselect.wad
    int action, group;
};

struct Round {
    std::vector<int> chips;  // the bet dialog's chip buttons clicked, left to right 0..2
    int bet;
    bool insure;
    std::vector<Step> steps;
    int money;  // the member's money after the round
};

// The shoe's first cards, in the order dealt (suit * 16 + rank; clubs, diamonds, hearts, spades):
// per round a burnt card, the member, the banker's up card, the member, the banker's hole card,
// then the draws. With no bots the member is the only seat dealt.
constexpr const char* kStack =
    // 1: 10 and 6 against the banker's ace (soft 17 under it); insured, hit a 3 to 19, stand.
    "2 10 33 22 54 3\n"
    // 2: 6 and 5 against a 10 (7 under it); double, a 9 to 20.
    "18 6 26 5 7 41\n"
    // 3: two 8s against a 6 (10 under it); split: 8+3 and 8+10; hit the first to 20 with a 9,
    // stand both; the banker draws a king and busts.
    "34 8 38 24 42 19 58 25 13\n";

// Chips of the dialog for a minimum bet of 100: 50, 100 and 500.
const std::vector<Round> kRounds = {
    {{2, 1}, 600, true, {{"as_hit", kHit, 0}, {"as_stand", kStand, 0}}, kStartMoney - 300 + 600},
    {{2}, 500, false, {{"as_double", kDouble, 0}}, kStartMoney + 300 + 1000},
    {{2},
     500,
     false,
     {{"as_split", kSplit, 0},
      {"as_hit", kHit, 0},
      {"as_stand", kStand, 0},
      {"as_stand", kStand, 1}},
     kStartMoney + 1300 + 1000},
};

class HouseRoundE2e : public table_e2e::HouseWindowTest {
protected:
    // Once round r has ended, every seated player's panel shows the account the house wrote
    // after it; `seats` accounts are written.
    void EverySeatShowsItsAccount(Window w, int round, std::size_t seats) {
        ASSERT_TRUE(AwaitServer("ROUND " + std::to_string(round) + " END")) << log_;
        const std::map<int, int> accounts = Accounts(round);
        ASSERT_EQ(accounts.size(), seats) << log_;
        Mask shown;
        for (const auto& [seat, money] : accounts)
            EXPECT_TRUE(MoneyShown(w, money, &shown, seat))
                << "round " << round << ", seat " << seat << ": " << money << "\n"
                << Shape(shown);
    }
};

TEST_F(HouseRoundE2e, TheMemberBetsInsuresHitsStandsDoublesAndSplitsWithTheMouse) {
    // The member's one box, the question of the exit button in a round, is answered no.
    setenv("QNV_BOX_ANSWERS", "7", 1);
    const Window window =
        OpenHouse(kStack, {"--bots", "0", "--seed", "5", "--action-time", "60", "--pause", "0.4",
                           "--special-rate", "0", "--rounds", std::to_string(kRounds.size())});
    ASSERT_NE(window, 0u);
    // The money the account starts with, before any round.
    Mask shown;
    EXPECT_TRUE(MoneyShown(window, kStartMoney, &shown)) << Shape(shown);

    for (std::size_t r = 0; r < kRounds.size(); ++r) {
        const Round& round = kRounds[r];
        SCOPED_TRACE("round " + std::to_string(r + 1));
        Bet(window, round.chips, round.bet);
        if (HasFatalFailure()) return;
        if (round.insure) Insure(window);
        if (HasFatalFailure()) return;

        for (const Step& step : round.steps) {
            ASSERT_TRUE(AwaitServer(Sent(1, SC_NEXTACTION, "1 " + std::to_string(step.group))))
                << log_;
            if (r == 1) {
                // In the round, the exit button asks first; answered no, the member plays on.
                ClickExit(window);
                table_e2e::Within(
                    table_e2e::kHangMs, [&] { return !ReadFile(root_ / "boxes.log").empty(); },
                    100);
                EXPECT_EQ(ReadFile(root_ / "boxes.log"), kExitQuestion);
            }
            plat::SleepMs(400);  // the last action's buttons make way for this turn's
            ClickAction(window, step.button);
            ASSERT_TRUE(AwaitServer(
                Accepted(1, CS_PLAYER_ACTION,
                         std::to_string(step.action) + " 1 " + std::to_string(step.group))))
                << step.button << "\n"
                << log_;
        }

        const std::string account = "ACCOUNT " + std::to_string(r + 1) + " 10001 1 ";
        ASSERT_TRUE(AwaitServer(account)) << log_;
        const std::size_t line = log_.rfind(account);
        const int money = std::atoi(log_.c_str() + line + account.size());
        EXPECT_EQ(money, round.money);
        EXPECT_TRUE(MoneyShown(window, money, &shown)) << money << "\n" << Shape(shown);
    }

    // Nothing the member sent was refused, and no answer came late.
    EXPECT_EQ(log_.find("REFUSED 1 "), std::string::npos) << log_;
    EXPECT_EQ(log_.find("TIMEOUT 1 "), std::string::npos) << log_;

    // Between rounds the exit button closes the table without asking.
    ClickExit(window);
    EXPECT_TRUE(TableEnded());
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), kExitQuestion);
}

// Bob (seat 2) and Carol (seat 3) play beside the member; every seat's panel must show the
// house's account after each round.
// 1: the banker's ace has a king under it. The member (19) and Bob (a twenty) insure, Carol
//    (18) does not; the busy house sends both insurance payouts and the banker's finish in one
//    write, and the payouts still reach the money.
// 2: the house deals the member two sevens and the third to the member's hit: three sevens,
//    paid as the card lands, the money on the panel long before the scores.
constexpr const char* kBusyStack =
    "2 10 26 42 33 9 61 24 61\n"  // 19, 20 and 18 against the banker's ace and king
    "3 4 25 41 29 5 57 56 23\n";  // Bob 18, Carol 17, the banker 17; the member's two go under

TEST_F(HouseRoundE2e, ASpecialHandAndABusyInsuranceRoundShowEverySeatsMoney) {
    const Window window =
        OpenHouse(kBusyStack, {"--bots", "2", "--seed", "3", "--action-time", "60", "--pause", "1",
                               "--bot-delay", "1.5", "--specials", "none,sevens", "--busy", "1",
                               "--rounds", "2", "--hold-between-rounds"});
    ASSERT_NE(window, 0u);
    Mask shown;

    // Round 1: insurance, the payouts and the finish in one write.
    Bet(window, {2, 1}, 600);
    if (HasFatalFailure()) return;
    Insure(window);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_BANKER_ACTION, "4 0 300 "))) << log_;
    // The next line is Bob's payout and the one after it the finish: one write.
    ASSERT_TRUE(AwaitServer(Sent(1, SC_BANKER_ACTION, "4 0 "))) << log_;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_BANKER_ACTION, "5 "))) << log_;
    EverySeatShowsItsAccount(window, 1, 3);
    EXPECT_EQ(Accounts(1)[kSeat], kStartMoney);  // 600 lost, 300 insured, 900 back

    // Round 2, which the house begins once round 1 has been read (the bots' bets would change
    // their panels): three sevens, paid as the third lands.
    ASSERT_TRUE(server_->WriteLine("go"));
    Bet(window, {2}, 500);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_NEXTACTION, "1 0"))) << log_;
    plat::SleepMs(400);
    ClickAction(window, "as_hit");
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_PLAYER_ACTION, "0 1 0"))) << log_;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_HIT, "1 0 39 0 "))) << log_;
    // The money shows while the house has not yet sent the scores, which follow seconds later
    // (Bob and Carol play and the banker turns his card first).
    const std::size_t sevens = log_.size();
    EXPECT_TRUE(MoneyShown(window, kStartMoney - 500 + 2000, &shown)) << Shape(shown);
    DrainServer();
    EXPECT_EQ(log_.find(Sent(1, SC_POINT), sevens), std::string::npos) << "the scores came first";
    EverySeatShowsItsAccount(window, 2, 3);
    EXPECT_EQ(Accounts(2)[kSeat], kStartMoney + 1500);

    EXPECT_EQ(log_.find("REFUSED 1 "), std::string::npos) << log_;
    EXPECT_EQ(log_.find("TIMEOUT 1 "), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

// 保留 in the betting time after a round played with a bet, and after a round sat out: the
// betting time offers it again each time, and its click reserves the seat. Round 1: the member's
// 10 and queen stand against the banker's 10 and 7.
TEST_F(HouseRoundE2e, ReserveIsOfferedAfterARoundWithABetAndAfterARoundSatOut) {
    const Window window =
        OpenHouse("2 10 26 60 7\n", {"--bots", "0", "--seed", "5", "--action-time", "15", "--pause",
                                     "0.4", "--special-rate", "0"});
    ASSERT_NE(window, 0u);
    const std::vector<Pixel> enabled = ToolFace("fn_reserve", 0, 1);
    const std::vector<Pixel> disabled = ToolFace("fn_reserve", 3, 1);
    ASSERT_GT(enabled.size(), 1000u);
    std::string miss;
    auto offered = [&](const char* when) {
        EXPECT_EQ(Shown(window, enabled, &miss), enabled.size())
            << when << ": " << miss
            << "; greyed: " << table_e2e::Matching(display_, window, disabled, nullptr);
    };

    Bet(window, {2}, 500);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_NEXTACTION, "1 0"))) << log_;
    ClickAction(window, "as_stand");
    ASSERT_TRUE(AwaitServer("ROUND 1 END")) << log_;

    // Round 2: offered; the betting time runs out and the table bets nothing itself.
    ASSERT_TRUE(AwaitServer(Sent(1, SC_BETTING_START))) << log_;
    offered("the betting time after a bet");
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_BETTING, "0 4 0"))) << log_;
    ASSERT_TRUE(AwaitServer("ROUND 2 END")) << log_;

    // Round 3: offered again; a click reserves the seat.
    ASSERT_TRUE(AwaitServer(Sent(1, SC_BETTING_START))) << log_;
    offered("the betting time after a round sat out");
    const mkres::Box reserve = mkres::ToolButton(1);
    Click(window, mkres::kToolGroup.x + reserve.x + reserve.w / 2,
          mkres::kToolGroup.y + reserve.y + reserve.h / 2);
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_RESERVE, "1"))) << log_;
    EXPECT_NE(log_.find(Sent(1, SC_RESERVE, "1 10001 1 1 1")), std::string::npos) << log_;
    EXPECT_EQ(log_.find("REFUSED 1 "), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

// Auto-play from the tool bar: 代打 opens the dialog; its spinners set 代打局數 (COUNT, which
// starts at 5) and 每局押注 (MONEY, which starts at the table's minimum of 100, one minimum a
// step); 開始 sends the request.
constexpr int kCountRow = 1, kMoneyRow = 2;

struct Spin {
    int row;
    bool up;
};

// Set 代打局數 to 0, auto-play is refused, and the house's answer gives the tool bar's button
// back. Started again with one round in the member's turn (a 10 and a 2 against a 7), it takes
// the turn at once: the buttons go, and the 12 is hit with the 5 below the dialog's point of 17,
// long before the turn's time would have run out.
constexpr const char* kAutoPlayStack = "2 10 39 18 58 37\n";

class HouseAutoPlayE2e : public HouseRoundE2e {
protected:
    // 代打 on the tool bar; once the auto-play dialog shows, the spinner buttons clicked in
    // turn, then the rule boxes (0 加倍, 1 分牌, 2 投降, left to right), then 開始.
    void StartAutoPlay(Window w, const std::vector<Spin>& spins = {},
                       const std::vector<int>& rules = {}) {
        const std::vector<Pixel> face = OpenAutoPlay(w);
        ASSERT_GT(face.size(), 1000u);
        std::string miss;
        ASSERT_EQ(Shown(w, face, &miss), face.size()) << miss;
        for (const Spin& spin : spins) {
            Click(w, (spin.up ? mkres::kPinchUpX : mkres::kPinchDownX) + mkres::kPinchArrow.w / 2,
                  mkres::kPinchRowTop + spin.row * mkres::kPinchRowStep + mkres::kPinchArrow.h / 2);
            plat::SleepMs(300);
        }
        for (int rule : rules) {
            const mkres::Box& box = mkres::kPinchRule;
            Click(w, box.x + rule * mkres::kPinchRuleStep + box.w / 2,
                  mkres::kPinchRuleTop + box.h / 2);
            plat::SleepMs(300);
        }
        const mkres::Box& start = mkres::kPinchStart;
        Click(w, start.x + start.w / 2, start.y + start.h / 2);
    }

    // Whether the tool bar's 代打 comes to show usable.
    void AutoPlayUsable(Window w, const char* when) {
        const std::vector<Pixel> enabled = ToolFace("fn_pinchopen", 0);
        const std::vector<Pixel> disabled = ToolFace("fn_pinchopen", 3);
        ASSERT_GT(enabled.size(), 1000u);
        std::string miss;
        EXPECT_EQ(Shown(w, enabled, &miss), enabled.size())
            << when << ": " << miss
            << "; greyed: " << table_e2e::Matching(display_, w, disabled, nullptr);
    }
};

TEST_F(HouseAutoPlayE2e, RefusedItGivesTheButtonBackAndStartedInTheTurnItPlaysIt) {
    const Window window =
        OpenHouse(kAutoPlayStack, {"--bots", "0", "--seed", "5", "--action-time", "90", "--pause",
                                   "0.4", "--special-rate", "0", "--rounds", "1"});
    ASSERT_NE(window, 0u);
    const std::vector<Pixel> stop = ToolFace("fn_pinchclose", 0);
    std::string miss;

    // Betting, before a chip: no rounds to play is refused, and answered.
    AwaitBetDialog(window);
    if (HasFatalFailure()) return;
    StartAutoPlay(window, std::vector<Spin>(5, {kCountRow, false}));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_AUTO, "1 10001 "))) << log_;
    ASSERT_TRUE(AwaitServer(Sent(1, SC_ANNOUNCE))) << log_;
    // Why, on the board under the table's own line: read while the chat box has the keyboard,
    // which keeps the board lit (else it fades two seconds after its last line).
    const mkres::Box& edit = mkres::kChatEdit;
    Click(window, mkres::kChatGroup.x + edit.x + 20, mkres::kChatGroup.y + edit.y + edit.h / 2);
    EXPECT_TRUE(BoardShows(window, "[系統公告]: 代打未開始：代打局數 0 不在 1 至 999 之間。"))
        << log_;
    ASSERT_TRUE(AwaitServer(
        "REFUSED 1 (auto-play settings out of range: count 0, not 1 to 999) 123 1 1 17 0 "))
        << log_;
    AutoPlayUsable(window, "after the refusal");

    // The bet dialog stayed: the member bets as usual.
    PlaceBet(window, {2}, 500);
    if (HasFatalFailure()) return;

    // The member's turn, with its buttons; auto-play started now plays it.
    ASSERT_TRUE(AwaitServer(Sent(1, SC_NEXTACTION, "1 0"))) << log_;
    const std::vector<Pixel> hit = ActionFace("as_hit");
    mkres::Spot at{};
    ASSERT_TRUE(Find(window, hit, ActionArea(), &at));
    StartAutoPlay(window, {{kCountRow, true}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_AUTO, "1 1 17 1 "))) << log_;
    // It plays the turn at once: the hit comes before the turn's time (90 s, which leaves room
    // for the clicks through the dialog on a busy machine) has run out.
    ASSERT_TRUE(AwaitServer(Sent(1, SC_HIT, "1 0 37 "))) << log_;
    EXPECT_EQ(log_.find("TIMEOUT 1 turn"), std::string::npos) << log_;
    EXPECT_NE(log_.find(Sent(1, SC_AUTO, "1 10001 1 1 0")), std::string::npos) << log_;

    // The window: 停止代打 in the button's place, no action buttons, the 5 of hearts at the seat.
    EXPECT_EQ(Shown(window, stop, &miss), stop.size()) << miss;
    const int cardW = mkres::kCard.x, cardH = mkres::kCard.y;
    // The sheet's cell of the 5 of hearts, below where the hand's total lies over it.
    const int cx = 4 * cardW, cy = 2 * cardH;
    const std::vector<Pixel> five =
        OpaquePixels(zone_ / "vxk40217" / "resource" / "pool.wad", "middlepool.bmp",
                     "middlepoola.bmp", cx, cy + 50, cx + cardW, cy + cardH, -cx, -cy);
    ASSERT_GT(five.size(), 1000u);
    const mkres::Spot hand = mkres::kHandCentre[kSeat];
    EXPECT_TRUE(Find(window, five, {hand.x - 2 * cardW, hand.y - 30, 3 * cardW, 60}, &at));
    EXPECT_FALSE(Find(window, hit, ActionArea(), &at, 0));
    EXPECT_FALSE(Find(window, ActionFace("as_stand"), ActionArea(), &at, 0));

    ASSERT_TRUE(AwaitServer("ROUND 1 END")) << log_;
    EXPECT_EQ(log_.find("TIMEOUT 1 "), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
    ClickExit(window);
    EXPECT_TRUE(TableEnded());
}

// Alone at the table, before a chip: 每局押注 raised to 200 and 代打局數 lowered to 3, then 開始.
// The house bets 200 in that betting time and in the next two, plays the hands, and the seat
// panel shows the account after each round; then auto-play goes off and 代打 is usable again.
// The fourth betting time runs out with nothing bet.
TEST_F(HouseAutoPlayE2e, StartedBeforeABetItBetsTheDialogsMoneyForItsCountOfRounds) {
    const Window window = OpenHouse(
        "", {"--bots", "0", "--seed", "5", "--action-time", "20", "--pause", "0.4", "--bot-delay",
             "0.3", "--special-rate", "0", "--rounds", "4", "--hold-between-rounds"});
    ASSERT_NE(window, 0u);
    const std::string autoBet = Sent(1, SC_BETTING_BET, "10001 1 200");
    auto autoBets = [&] {
        int n = 0;
        for (std::size_t at = log_.find(autoBet); at != std::string::npos;
             at = log_.find(autoBet, at + 1))
            ++n;
        return n;
    };

    AwaitBetDialog(window);
    if (HasFatalFailure()) return;
    StartAutoPlay(window, {{kMoneyRow, true}, {kCountRow, false}, {kCountRow, false}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_AUTO, "1 1 17 3 200 "))) << log_;
    EXPECT_NE(log_.find(Sent(1, SC_AUTO, "1 10001 3 1 0")), std::string::npos) << log_;

    // Each round's end is read before the house begins the next, whose bet would change the
    // panel.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        EverySeatShowsItsAccount(window, round, 1);
        if (HasFatalFailure()) return;
        EXPECT_EQ(autoBets(), round) << log_;
        if (round < 3) {
            ASSERT_TRUE(server_->WriteLine("go"));
        }
    }
    // Off with the third round's end.
    EXPECT_NE(log_.find(Sent(1, SC_AUTO_NUM, "1 10001 1")), std::string::npos) << log_;
    EXPECT_NE(log_.find(Sent(1, SC_AUTO, "1 10001 0 0 0")), std::string::npos) << log_;
    AutoPlayUsable(window, "after the third round");
    ASSERT_TRUE(server_->WriteLine("go"));

    ASSERT_TRUE(AwaitServer(Accepted(1, CS_BETTING, "0 4 0"))) << log_;
    ASSERT_TRUE(AwaitServer("ROUND 4 END")) << log_;
    EXPECT_EQ(autoBets(), 3) << log_;
    EXPECT_EQ(log_.find("REFUSED 1 "), std::string::npos) << log_;
    EXPECT_EQ(log_.find("TIMEOUT 1 "), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

// One rule box ticked in the dialog, and the house plays that rule: the box the member reads as
// 分牌 reaches the house as the split rule, then 投降 as the surrender rule (between them every
// exchange of two boxes shows). Each time one round (代打局數 lowered from 5 to 1) before a bet.
// 1: two 8s against the banker's 10 (7 under it): split, a 10 and a 9 to the hands, both stand.
// 2: a 10 and a 6 against a jack (7 under it): surrendered.
constexpr const char* kRuleBoxStack =
    "2 8 42 24 55 10 25\n"
    "3 26 43 6 39\n";

TEST_F(HouseAutoPlayE2e, EachTickedRuleBoxIsTheRuleTheHousePlays) {
    const Window window = OpenHouse(
        kRuleBoxStack, {"--bots", "0", "--seed", "5", "--action-time", "20", "--pause", "0.4",
                        "--bot-delay", "0.3", "--special-rate", "0", "--rounds", "2"});
    ASSERT_NE(window, 0u);
    const std::vector<Spin> oneRound(4, {kCountRow, false});
    constexpr int kSplitBox = 1, kSurrenderBox = 2;

    AwaitBetDialog(window);
    if (HasFatalFailure()) return;
    StartAutoPlay(window, oneRound, {kSplitBox});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_AUTO, "1 1 17 1 100 "))) << log_;
    ASSERT_TRUE(AwaitServer("ROUND 1 END")) << log_;
    EXPECT_NE(log_.find(Sent(1, SC_SPLIT, "1 0 ")), std::string::npos) << log_;
    AutoPlayUsable(window, "after the first round");

    // The dialog keeps its boxes: 分牌 unticked, 投降 ticked.
    AwaitBetDialog(window);
    if (HasFatalFailure()) return;
    StartAutoPlay(window, {}, {kSplitBox, kSurrenderBox});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_AUTO, "1 1 17 1 100 "))) << log_;
    ASSERT_TRUE(AwaitServer("ROUND 2 END")) << log_;
    EXPECT_NE(log_.find(Sent(1, SC_SURRENDER, "1 0 ")), std::string::npos) << log_;

    // No other rule was taken, nor a hit: each hand stood where no rule took it.
    for (int other : {SC_DOUBLE, SC_HIT, SC_HIT_STAND})
        EXPECT_EQ(log_.find(Sent(1, other)), std::string::npos) << other << "\n" << log_;
    EXPECT_EQ(log_.find("REFUSED 1 "), std::string::npos) << log_;
    EXPECT_EQ(log_.find("TIMEOUT 1 "), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace

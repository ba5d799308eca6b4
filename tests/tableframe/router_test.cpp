// The message router's table against the catalogue: every server message the table takes has
// one route to the handler that takes it, or is left alone on purpose; a route drops its whole
// message only under the flags listed here. The command switch sends a control to one command,
// the one its widget's button asks for, and a control without a case to none.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "AllWidgets.h"
#include "MainFrame.h"
#include "MessageIds.h"

// The frame's friend: the cases name the handlers themselves, which are private, so that a
// route is held to the member the router really calls.
struct RouteCases {
    using F = CMainFrame;

    struct Message {
        int id;
        CMainFrame::MessageHandler handler;  // null: left alone on purpose
        std::vector<int> droppedWhile = {};
    };
    static std::vector<Message> Messages();

    // A click on any control first..last reaches command.
    struct Controls {
        int first;
        int last;
        CMainFrame::Command command;
    };
    static std::vector<Controls> Commands();
};

std::vector<RouteCases::Message> RouteCases::Messages() {
    return {
        {SC_ALIVE, &F::OnAlive},
        {SC_SERVERINFO, &F::OnServerInfo},
        {SC_STARTGAME, &F::OnStartGame},
        {SC_ANNOUNCE, &F::OnAnnounce},
        {SC_ANNOUNCE_JP, &F::OnAnnounceJp},
        {SC_JACKPOT_TEXT, &F::OnJackpotText},
        {SC_PLAYERLIST, &F::OnPlayerList},
        {SC_PLAYERJOIN, &F::OnPlayerJoin},
        {SC_PLAYERLEAVE, &F::OnPlayerLeave},
        {SC_PLAYERTYPE, &F::OnPlayerType},
        {SC_USERBASIC, &F::OnUserBasic},
        {SC_USERRECORD, &F::OnUserRecord},
        {SC_LIMITOUT, &F::OnLimitOut},
        {SC_KICKOUT, &F::OnKickOut},
        {SC_CHAT, &F::OnChat, {FLAG_LIMITOUT, FLAG_ANONYMOUS}},
        {SC_SCORE, nullptr},
        {SC_DEALCARD, &F::OnDealCard},
        {SC_SHUFFLECARD, &F::OnShuffleCard},
        {SC_HANDCARD, &F::OnHandCard},
        {SC_RESTART, &F::OnRestart},
        {SC_AUTO, &F::OnAuto},
        {SC_AUTO_NUM, &F::OnAutoNum},
        {SC_TONE, &F::OnTone},
        {SC_EXIT, &F::OnExit},
        {SC_MIRACLE, &F::OnMiracle},
        {SC_CLOSECONNECT, &F::OnCloseConnect},
        {SC_EMOTION, &F::OnEmotion},
        {SC_CURRENTMONEY, &F::OnCurrentMoney},
        {SC_JACKPOT_STAKE, &F::OnJackpotStake},
        {SC_FINISH_DEAL, &F::OnFinishDeal},
        {SC_SEAT_LIST, &F::OnSeatList, {FLAG_LIMITOUT}},
        {SC_NEXTACTION, &F::OnNextAction},
        {SC_NEXTACTION_AGAIN, &F::OnNextActionAgain},
        {SC_HIT, &F::OnHit},
        {SC_HIT_SPLIT, &F::OnHitSplit},
        {SC_STAND, &F::OnStand},
        {SC_SPLIT, &F::OnSplit},
        {SC_HIT_STAND, &F::OnHit},
        {SC_DOUBLE, &F::OnDouble},
        {SC_SURRENDER, &F::OnSurrender},
        {SC_INSTANTWIN, &F::OnInstantWin},
        {SC_INSTANTWIN_BEGIN, &F::OnInstantWin},
        {SC_INSTANTWIN_BEGIN_S, &F::OnInstantWin},
        {SC_NEXTACTION_INSUR, &F::OnNextActionInsur},
        {SC_INSUR_ANIMA, &F::OnInsurAnima},
        {SC_INSUR_FINISH, &F::OnInsurFinish},
        {SC_BETTING_START, &F::OnBettingStart},
        {SC_BETTING_BET, &F::OnBettingBet},
        {SC_BETTING_ANIMA, &F::OnBettingAnima},
        {SC_BETTING_FINISH, &F::OnBettingFinish},
        {SC_BANKER_ACTION, &F::OnBankerAction},
        {SC_WAITJOIN, &F::OnWaitJoin},
        {SC_POINT, &F::OnPoint},
        {SC_LOG_MONEYIO, nullptr},
        {SC_LOG_DEALINFO, nullptr},
        {SC_ERROR, &F::OnError},
        {SC_SERVER_PHASE, &F::OnServerPhase},
        {SC_RESERVE, &F::OnReserve},
        {SC_PLAYINFO, &F::OnPlayInfo},
    };
}

// The switch's cases, as the table of commands lists them by button.
std::vector<RouteCases::Controls> RouteCases::Commands() {
    return {
        {400, 404, &F::OnActionButton},          // AutoSelect: HIT, DOUBLE, STAND, SPLIT, SURRENDER
        {510, 510, &F::OnPinchOpen},             // Function: auto-play open
        {511, 511, &F::OnPinchClose},            // auto-play close
        {512, 512, &F::OnRulesButton},           // rules book
        {513, 515, &F::OnToolButton},            // settings, emotions, miracles
        {517, 518, &F::OnReserveButton},         // reserve, cancel reserve
        {656, 659, &F::OnJoinButton},            // InfoDialog of seats 0..3: join
        {1200, 1206, &F::OnMiracleButton},       // MiracleDlg: items
        {1208, 1208, &F::OnMiracleMenuClose},    // close
        {1500, 1501, &F::OnSettingItem},         // SystemDlg: check items
        {1503, 1504, &F::OnSettingItem},         // (1502 is no item)
        {1510, 1510, &F::OnSettingClose},        // close
        {1700, 1700, &F::OnExitButton},          // ExitDlg: exit
        {2102, 2115, &F::OnEmotionButton},       // EmoDlg: emotions
        {2116, 2116, &F::OnEmotionPickerClose},  // close
        {2601, 2604, &F::OnInsuranceButton},     // InsuranceDlg: insurance and even money, yes, no
        {2707, 2707, &F::OnPinchStart},          // PinchDlg: START
        {2708, 2708, &F::OnPinchCancel},         // CANCEL
        {2803, 2805, &F::OnBetChip},             // BetDlg: chip buttons
        {2806, 2806, &F::OnBetClear},            // CLEAR
        {2807, 2807, &F::OnBetOk},               // OK
        {2809, 2812, &F::OnBetSeat},             // seat spots
        {2813, 2813, &F::OnBetSame},             // SAME
        {2814, 2814, &F::OnBetFinish},           // FINISH
        {3001, 3002, &F::OnRulesPage},           // ExplainDlg: next, previous
        {3003, 3003, &F::OnRulesClose},          // close
    };
}

namespace {

TEST(MessageRouter, EveryCatalogueIdHasItsRouteOrIsLeftAloneOnPurpose) {
    const auto alone = CMainFrame::MessagesLeftAlone();
    std::set<int> listed;
    for (const RouteCases::Message& c : RouteCases::Messages()) {
        const MessageInfo* info = FindServerMessage(c.id);
        SCOPED_TRACE(testing::Message() << c.id << " " << (info ? info->name : "?"));
        EXPECT_TRUE(listed.insert(c.id).second) << "listed twice";
        EXPECT_NE(info, nullptr) << "not in the catalogue";
        const CMainFrame::MessageRoute* route = CMainFrame::FindRoute(c.id);
        const bool leftAlone = std::find(alone.begin(), alone.end(), c.id) != alone.end();
        if (!c.handler) {
            EXPECT_EQ(route, nullptr);
            EXPECT_TRUE(leftAlone);
            continue;
        }
        EXPECT_FALSE(leftAlone);
        ASSERT_NE(route, nullptr);
        EXPECT_TRUE(route->handler == c.handler) << "routed to another handler";
        std::uint64_t flags = 0;
        for (int flag : c.droppedWhile)
            flags |= std::uint64_t{1} << flag;
        EXPECT_EQ(route->droppedWhile, flags);
    }
    // Both ways: the catalogue has no id the table leaves out, the router no id beyond it.
    for (const MessageInfo& info : ServerMessages())
        EXPECT_EQ(listed.count(info.id), 1u) << info.id;
    for (const CMainFrame::MessageRoute& route : CMainFrame::MessageRoutes())
        EXPECT_EQ(listed.count(route.id), 1u) << route.id;
    EXPECT_EQ(CMainFrame::FindRoute(186), nullptr);  // cut as free text, never handled
}

TEST(CommandSwitch, AControlHasOneCommandAtTheMost) {
    const auto routes = CMainFrame::CommandRoutes();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        EXPECT_LE(routes[i].first, routes[i].last) << routes[i].first;
        EXPECT_NE(routes[i].command, nullptr) << routes[i].first;
        for (std::size_t j = i + 1; j < routes.size(); ++j)
            EXPECT_TRUE(routes[i].last < routes[j].first || routes[j].last < routes[i].first)
                << routes[i].first << " and " << routes[j].first;
    }
    auto routed = [&](int id) {
        return std::any_of(routes.begin(), routes.end(),
                           [id](const auto& r) { return id >= r.first && id <= r.last; });
    };
    // Between the commands: the settings' id 1502, the menu's id 1207, the tool bar's 516.
    for (int id : {IDC_SETTING_TABLE + 1, IDC_MIRACLE_FIRST + 7, IDC_RESERVE - 1, IDC_BET_LEFT})
        EXPECT_FALSE(routed(id)) << id;
    for (int id : {IDC_SETTING_PICTURE, IDC_MIRACLE_CLOSE, IDC_EMO_FIRST + 13, IDC_EMO_CLOSE})
        EXPECT_TRUE(routed(id)) << id;
}

// Every control id reaches exactly the command of its button's case, the way a click does; the
// ids without a case (the tool bar's 516, the bet dialog's LEFT, RIGHT and RESET, the chat
// board's, the auto-play dialog's spinners and boxes, the gaps at 1207 and 1502) reach none.
TEST(CommandSwitch, EveryControlReachesTheCommandOfItsButton) {
    const auto cases = RouteCases::Commands();
    std::vector<int> ids = {INT_MIN, -1, INT_MAX};
    for (int id = 0; id <= 10000; ++id)
        ids.push_back(id);
    for (int id : ids) {
        CMainFrame::Command expected = nullptr;
        for (const RouteCases::Controls& c : cases)
            if (id >= c.first && id <= c.last) expected = c.command;
        const CMainFrame::CommandRoute* route = CMainFrame::FindCommand(id);
        if (!expected) {
            EXPECT_EQ(route, nullptr) << id << " has a command";
            continue;
        }
        ASSERT_NE(route, nullptr) << id << " has no command";
        EXPECT_TRUE(route->command == expected) << id << " reaches another command";
    }
}

}  // namespace

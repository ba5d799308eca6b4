// The message router's table against the catalogue: every server message the table takes has
// one route to its handler, or is left alone on purpose; a route drops its whole message only
// under the flags listed here. The command switch's table sends a control to one command.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "AllWidgets.h"
#include "MainFrame.h"
#include "MessageIds.h"

namespace {

struct Case {
    int id;
    const char* handler;  // null: left alone on purpose
    std::vector<int> droppedWhile = {};
};

const Case kCases[] = {
    {SC_ALIVE, "OnAlive"},
    {SC_SERVERINFO, "OnServerInfo"},
    {SC_STARTGAME, "OnStartGame"},
    {SC_ANNOUNCE, "OnAnnounce"},
    {SC_ANNOUNCE_JP, "OnAnnounceJp"},
    {SC_JACKPOT_TEXT, "OnJackpotText"},
    {SC_PLAYERLIST, "OnPlayerList"},
    {SC_PLAYERJOIN, "OnPlayerJoin"},
    {SC_PLAYERLEAVE, "OnPlayerLeave"},
    {SC_PLAYERTYPE, "OnPlayerType"},
    {SC_USERBASIC, "OnUserBasic"},
    {SC_USERRECORD, "OnUserRecord"},
    {SC_LIMITOUT, "OnLimitOut"},
    {SC_KICKOUT, "OnKickOut"},
    {SC_CHAT, "OnChat", {FLAG_LIMITOUT, FLAG_ANONYMOUS}},
    {SC_SCORE, nullptr},
    {SC_DEALCARD, "OnDealCard"},
    {SC_SHUFFLECARD, "OnShuffleCard"},
    {SC_HANDCARD, "OnHandCard"},
    {SC_RESTART, "OnRestart"},
    {SC_AUTO, "OnAuto"},
    {SC_AUTO_NUM, "OnAutoNum"},
    {SC_TONE, "OnTone"},
    {SC_EXIT, "OnExit"},
    {SC_MIRACLE, "OnMiracle"},
    {SC_CLOSECONNECT, "OnCloseConnect"},
    {SC_EMOTION, "OnEmotion"},
    {SC_CURRENTMONEY, "OnCurrentMoney"},
    {SC_JACKPOT_STAKE, "OnJackpotStake"},
    {SC_FINISH_DEAL, "OnFinishDeal"},
    {SC_SEAT_LIST, "OnSeatList", {FLAG_LIMITOUT}},
    {SC_NEXTACTION, "OnNextAction"},
    {SC_NEXTACTION_AGAIN, "OnNextActionAgain"},
    {SC_HIT, "OnHit"},
    {SC_HIT_SPLIT, "OnHitSplit"},
    {SC_STAND, "OnStand"},
    {SC_SPLIT, "OnSplit"},
    {SC_HIT_STAND, "OnHit"},
    {SC_DOUBLE, "OnDouble"},
    {SC_SURRENDER, "OnSurrender"},
    {SC_INSTANTWIN, "OnInstantWin"},
    {SC_INSTANTWIN_BEGIN, "OnInstantWin"},
    {SC_INSTANTWIN_BEGIN_S, "OnInstantWin"},
    {SC_NEXTACTION_INSUR, "OnNextActionInsur"},
    {SC_INSUR_ANIMA, "OnInsurAnima"},
    {SC_INSUR_FINISH, "OnInsurFinish"},
    {SC_BETTING_START, "OnBettingStart"},
    {SC_BETTING_BET, "OnBettingBet"},
    {SC_BETTING_ANIMA, "OnBettingAnima"},
    {SC_BETTING_FINISH, "OnBettingFinish"},
    {SC_BANKER_ACTION, "OnBankerAction"},
    {SC_WAITJOIN, "OnWaitJoin"},
    {SC_POINT, "OnPoint"},
    {SC_LOG_MONEYIO, nullptr},
    {SC_LOG_DEALINFO, nullptr},
    {SC_ERROR, "OnError"},
    {SC_SERVER_PHASE, "OnServerPhase"},
    {SC_RESERVE, "OnReserve"},
    {SC_PLAYINFO, "OnPlayInfo"},
};

TEST(MessageRouter, EveryCatalogueIdHasItsRouteOrIsLeftAloneOnPurpose) {
    const auto alone = CMainFrame::MessagesLeftAlone();
    std::set<int> listed;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(listed.insert(c.id).second) << "listed twice";
        EXPECT_NE(FindServerMessage(c.id), nullptr) << "not in the catalogue";
        const CMainFrame::MessageRoute* route = CMainFrame::FindRoute(c.id);
        const bool leftAlone = std::find(alone.begin(), alone.end(), c.id) != alone.end();
        if (!c.handler) {
            EXPECT_EQ(route, nullptr);
            EXPECT_TRUE(leftAlone);
            continue;
        }
        EXPECT_FALSE(leftAlone);
        ASSERT_NE(route, nullptr);
        EXPECT_NE(route->handler, nullptr);
        EXPECT_STREQ(route->name, c.handler);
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

}  // namespace

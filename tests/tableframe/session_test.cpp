// The table session through the zone binding: a zone library of the test's own joins at once,
// the test queues the library's events and reads what the table sent.
#include "AllWidgets.h"
#include "session_testing.h"

namespace {

using namespace frame_testing;
using Strings = std::vector<std::string>;

TEST_F(SessionTest, JoinLogsInAndKeepsAlive) {
    Start();
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_SESSIONREADY));
    EXPECT_EQ(frame_->Players().m_MyFreeID, 10001);
    EXPECT_EQ(frame_->Players().m_MyNickname, "nick");
    EXPECT_TRUE(zone_.Sent().empty());

    Event(107, "0212 x");
    EXPECT_EQ(zone_.Sent(), (Strings{"105 0 10001 玩家一"}));
    EXPECT_NE(std::find(lobby_->requests.begin(), lobby_->requests.end(),
                        std::to_string(REQUEST_GAMESTATE) + " 1"),
              lobby_->requests.end());
    clock_.Advance(5000);
    Pump();
    EXPECT_EQ(zone_.Sent(), (Strings{"105 0 10001 玩家一", "127"}));
    clock_.Advance(5000);
    Pump();
    EXPECT_EQ(zone_.Sent().back(), "127");
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_TRUE(Open());
}

// The lobby is checked every five seconds from the join on, and a check after it has ended
// closes the table: not sooner, and not later than the next check.
TEST_F(SessionTest, TheLobbyIsCheckedEveryFiveSecondsFromTheJoin) {
    Joined();
    clock_.Advance(5000);
    Pump();  // the first check: the lobby is there
    EXPECT_TRUE(Open());
    lobby_->Close();
    clock_.Advance(4999);
    Pump();
    EXPECT_TRUE(Open());
    clock_.Advance(1);
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_TRUE(boxes_.boxes.empty());
}

// The table's requests go to the lobby it found when its window was made, never to another
// lobby window that is there later: here its own has gone when the join's request is made.
TEST_F(SessionTest, RequestsGoToTheLobbyFoundAtTheStartOnly) {
    Start();
    FakeLobby other;
    lobby_->Close();
    Event(107, "0212 x");
    EXPECT_TRUE(other.requests.empty()) << other.requests.front();
    EXPECT_EQ(zone_.Sent(), (Strings{"105 0 10001 玩家一"}));
}

TEST_F(SessionTest, WrongVersionClosesWithoutTheDisconnectionBox) {
    Start();
    Event(107, "0211 x");
    EXPECT_EQ(zone_.Sent(), (Strings{"177"}));
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(boxes_.boxes,
              (Strings{std::string(HallTitle) + "|版本不正確，請關閉大廳再啟動，以便更新遊戲。"}));
}

TEST_F(SessionTest, ServerCloseShowsTheDisconnectionBoxAndClosesWithoutAsking) {
    Joined();
    frame_->Players().m_PlayerType[10001] = SEATED;
    Server("240 10001 1 100");  // the member's bet: it is in the round
    Event(106, "");
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(boxes_.boxes, (Strings{std::string(HallTitle) + "|與伺服器中斷連線。"}));
}

// SC_EXIT without a reason or with one above 4 closes the table at once; any other reason keeps
// it open (reasons 0 to 4 with a text say why on the board) until the member closes it, and the
// server's close that follows closes nothing. No box in any case.
TEST_F(SessionTest, ExitReasonsKeepOrCloseTheTable) {
    const std::string end = std::string("[系統公告]: 本桌遊戲結束(end)");
    struct Case {
        const char* message;
        bool open;
        std::string line;  // the board's end-of-table line, if any
    };
    const Case cases[] = {
        {"173", false, ""},       {"173 0 end", true, end}, {"173 0", true, ""},
        {"173 4 end", true, end}, {"173 5 end", false, ""}, {"173 5", false, ""},
        {"173 -1 end", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        zone_.Reset("JoinSession", 0);
        Joined();
        std::vector<std::pair<std::string, std::uint32_t>> board;
        frame_->ObserveBoard(
            [&](std::string_view text, std::uint32_t colour) { board.emplace_back(text, colour); });
        frame_->Players().m_PlayerType[10001] = SEATED;
        Server("240 10001 1 100");  // the member's bet: it is in the round
        Server(c.message);
        Pump();
        EXPECT_EQ(zone_.Sent().back(), "130 173");
        EXPECT_EQ(Open(), c.open);
        if (c.line.empty())
            EXPECT_TRUE(board.empty());
        else
            EXPECT_EQ(board, (decltype(board){{c.line, kBoardEnd}}));
        Event(106, "");
        Pump();
        EXPECT_EQ(Open(), c.open);
        if (c.open) {
            // The member reads the line and closes the table, without being asked.
            plat::PostMessage(frame_->GetSafeHwnd(), plat::msg::kClose);
            Pump();
            EXPECT_FALSE(Open());
        }
        EXPECT_TRUE(boxes_.boxes.empty());
        frame_.reset();
        lobby_.reset();
    }
}

// A close the server did not announce is a lost link, whatever came before it.
TEST_F(SessionTest, ServerCloseAfterAKickOutClosesWithoutABox) {
    Joined();
    Server("148 bye");
    EXPECT_EQ(zone_.Sent().back(), "130 148");
    Event(106, "");
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_TRUE(boxes_.boxes.empty());
}

// An identity that makes the login too long for a frame cannot be sent: the session ends and the
// member sees the disconnection box, as for a lost link.
TEST_F(SessionTest, ALoginTooLongForAFrameEndsTheSessionAsALostLink) {
    // 4085 bytes fit the request's buffer but not a frame; 4095 do not fit the buffer.
    for (std::size_t size : {std::size_t{4085}, std::size_t{4095}}) {
        SCOPED_TRACE(size);
        boxes_.boxes.clear();
        zone_.Reset("JoinSession", 0);
        Start();
        frame_->Lobby().m_szEncodeIDNick.Store(std::string(size, 'x').data(), size);
        Event(107, "0212 x");
        Pump();
        EXPECT_TRUE(zone_.Sent().empty());
        EXPECT_EQ(zone_.Exits(), 1);
        EXPECT_EQ(boxes_.boxes, (Strings{std::string(HallTitle) + "|與伺服器中斷連線。"}));
        EXPECT_FALSE(Open());
        frame_.reset();
    }
}

// The player type opens the table; a viewer is a spectator, and so is an anonymous gamer.
TEST_F(SessionTest, PlayerTypeSetsTheSpectatorAndAnonymousFlags) {
    Joined();
    struct Case {
        const char* message;
        bool anonymous;
        bool spectator;
    };
    for (const Case& c :
         {Case{"142 0 0", false, false}, Case{"142 0 1", true, true}, Case{"142 1 0", false, true},
          Case{"142 1 1", false, true}, Case{"142 3 1", true, true}}) {
        frame_->Flags().Off(FLAG_SPECTATOR);
        frame_->Flags().Off(FLAG_GAMEREADY);
        Server(c.message);
        EXPECT_EQ(frame_->Round().m_FlagCtrl.IsTrue(FLAG_ANONYMOUS), c.anonymous) << c.message;
        EXPECT_EQ(frame_->Round().m_FlagCtrl.IsTrue(FLAG_SPECTATOR), c.spectator) << c.message;
        EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_GAMEREADY)) << c.message;
        EXPECT_EQ(zone_.Sent().back(), "126 0") << c.message;
    }
}

TEST_F(SessionTest, FailuresOfTheJoinShowTheirBoxAndClose) {
    struct Case {
        int code;
        const char* box;
    };
    for (const Case& c :
         {Case{102, "該局人數已滿，無法加入。"}, Case{100, "無法再接受玩家加入，建議關閉重試。"},
          Case{111, "QNVAPI 啟動失敗。"}}) {
        boxes_.boxes.clear();
        zone_.Reset("JoinSession", 0);
        Start();
        Event(c.code, "");
        Pump();
        EXPECT_FALSE(Open()) << c.code;
        EXPECT_EQ(boxes_.boxes, (Strings{std::string(kQnvCaption) + "|" + c.box})) << c.code;
        frame_.reset();
        lobby_.reset();
    }
}

TEST_F(SessionTest, OtherResultsChangeNothing) {
    Joined();
    for (int code : {101, 104, 110, 201, -1})
        Event(code, "junk");
    EXPECT_TRUE(Open());
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(SessionTest, NoJoinWithinFifteenSecondsIsATimeOut) {
    Start();
    for (int i = 0; i < 14; ++i) {
        clock_.Advance(1000);
        Pump();
    }
    EXPECT_TRUE(boxes_.boxes.empty());
    clock_.Advance(1000);
    Pump();
    Pump();
    EXPECT_EQ(boxes_.boxes,
              (Strings{std::string(kQnvCaption) + "|已等待 15 秒尚未加入成功，建議關閉重試。"}));
    EXPECT_FALSE(Open());
}

TEST_F(SessionTest, ServerSessionWaitsForTheJoinNotTheCreation) {
    zone_.Reset("ServerSession", 0);
    Start();
    Event(108, "");  // the table was created: the wait goes on until the join
    for (int i = 0; i < 15; ++i) {
        clock_.Advance(1000);
        Pump();
    }
    Pump();
    EXPECT_EQ(boxes_.boxes,
              (Strings{std::string(kQnvCaption) + "|已等待 15 秒尚未開局成功，建議關閉重試。"}));
    EXPECT_FALSE(Open());
}

TEST_F(SessionTest, TheJoinStopsTheWait) {
    Start();
    clock_.Advance(14000);
    Pump();
    Event(107, "0212 x");
    for (int i = 0; i < 5; ++i) {
        clock_.Advance(1000);
        Pump();
    }
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_TRUE(Open());
}

TEST_F(SessionTest, RefusedJoinStopsTheStartAndLeavesNoSession) {
    zone_.Reset("JoinSession", -1);
    Start();
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(boxes_.boxes,
              (Strings{std::string(kQnvCaption) + "|無法開啟或進入此局，建議關閉重試。"}));
    frame_.reset();
    EXPECT_EQ(zone_.Exits(), 0);
}

TEST_F(SessionTest, HostModeAndUnknownModesAreRefused) {
    zone_.Reset("CreateSession", 0);
    Start();
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_TRUE(boxes_.boxes.empty());
    frame_.reset();
    lobby_.reset();

    zone_.Reset("Other", 0);
    Start();
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(boxes_.boxes, (Strings{std::string(kQnvCaption) +
                                     "|[系統公告]:因連線中斷，無法進入遊戲，請重新加入遊戲。"}));
}

TEST_F(SessionTest, ALibraryWithoutAnExportIsNotBound) {
    // The test library has no Update_Session_Note, which the table does without.
    CQNVCore whole;
    EXPECT_TRUE(whole.IsReady());
    EXPECT_TRUE(boxes_.boxes.empty());

    CQNVCore partial("QNVAPIPART.DLL");
    EXPECT_FALSE(partial.IsReady());
    EXPECT_EQ(partial.LoginServer(0, "vxk40217", nullptr, nullptr), -1);
    EXPECT_EQ(partial.SendToServer("127", 3), -1);
    EXPECT_EQ(boxes_.boxes, (Strings{std::string(kQnvCaption) + "|找不到或無法載入 QNVAPI.DLL。"}));
}

TEST_F(SessionTest, LeavingTheTableLeavesTheSession) {
    Joined();
    frame_.reset();
    EXPECT_EQ(zone_.Exits(), 1);
}

TEST_F(SessionTest, RoundMessagesWaitForThePlayerType) {
    Joined();
    Server("139 2 10001 me 0 10002 him 0");
    EXPECT_EQ(zone_.Sent(), (Strings{"105 0 10001 玩家一", "109 10001 20", "109 10002 20"}));
    EXPECT_EQ(frame_->Players().m_PlayerType[10002], GAMER);
    Server("154 0 1 1 2 1 3 0 0 0 0 0 0 0 0 0 0 0 0 4 1 5 300 0 0 0 0");
    EXPECT_EQ(frame_->Round().m_ServerPhase, PHASE_WAITJOIN);  // dropped

    Server("142 0 0");
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_GAMEREADY));
    EXPECT_EQ(zone_.Sent().back(), "126 0");

    // Seated at seat 1: the own type becomes SEATED.
    Server("205 0 0 4 0 0 1 10001 0 0 0 0");
    EXPECT_EQ(g_SeatCtrl.SeatOf(frame_->Players().m_MyFreeID), 1);
    EXPECT_EQ(frame_->Players().OwnType(), SEATED);

    Server("238");
    EXPECT_EQ(frame_->Round().m_ServerPhase, PHASE_BETTING);
    Server("240 10001 1 500");
    EXPECT_EQ(g_SeatCtrl.BetAmount[1], 500);
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_INROUND));
}

TEST_F(SessionTest, OwnLimitOutShowsItsTextAndCloses) {
    Joined();
    Server("139 1 10001 me 0");
    Server("142 0 0");
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::UpdateDealCtrl2));
    Server("147 2 10001 too poor");
    Pump();
    EXPECT_FALSE(Open());
    // The deal stops where it stands.
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::UpdateDealCtrl2));
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::SpecialHandEffect));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0], std::string(HallTitle) + "|[系統公告]: too poor。");
}

TEST_F(SessionTest, ServerErrorShowsItsTextAndCloses) {
    Joined();
    Server("253 bad");
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(boxes_.boxes, (Strings{std::string(HallTitle) + "|bad"}));
}

TEST_F(SessionTest, PointMarksFollowTheBankersTotal) {
    Joined();
    Server("247 25 0 20 0 101 0 21 0 19 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(frame_->Round().m_ServerPhase, PHASE_SCORING);
    EXPECT_EQ(frame_->Scores().m_ScoreMark[0][0], -1);  // bust: no mark
    EXPECT_EQ(frame_->Scores().m_ScoreMark[1][0], 0);   // 20 against 19
    EXPECT_EQ(frame_->Scores().m_ScoreMark[2][0], 0);   // blackjack against 19
    EXPECT_EQ(frame_->Scores().m_ScoreMark[0][1], -1);  // no hand
    Server("247 0 0 0 0 101 0 21 0 101 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(frame_->Scores().m_ScoreMark[2][0], 2);  // blackjack against blackjack
    EXPECT_EQ(frame_->Scores().m_ScoreMark[3][0], 1);  // 21 against a blackjack
}

// Community messages about other players and strangers: one board line each at most, and the
// member's table stays as it is.
TEST_F(SeatedTest, OtherPlayersCommunityMessages) {
    const std::string notice = "[系統公告]: ";
    struct Case {
        const char* message;
        Board lines;
    };
    const Case cases[] = {
        // Another player's limit-out: a line, and the table stays open.
        {"147 2 1002 too rich", {{notice + "too rich。", kBoardNotice}}},
        {"147 0 1002 Bobby broke", {{notice + "Bob因broke，請離開本桌。", kBoardNotice}}},
        {"147 0 4242 Ghost broke", {{notice + "Ghost因broke，請離開本桌。", kBoardNotice}}},
        {"147 7 1002 why", {}},
        // Chat: under the sender's kept name (Bob is on the member's rogue list: his words are
        // not shown); from a free id the table does not know, nothing.
        {"149 1002 hi there", {{"[Bob]: .....", kBoardChat}}},
        {"149 4242 hi", {}},
        // A viewer comes and goes; once gone the viewer is unknown again.
        {"140 1005 Vic 1 0", {{notice + "Vic 加入觀局。", kBoardNotice}}},
        {"141 1005 0 0", {{notice + "Vic 離開。", kBoardNotice}}},
        {"149 1005 still here", {}},
        {"141 1005 0 0", {}},
        // A viewer who leaves with the bot flag is gone as well: viewers never stay as bots.
        {"140 1006 Val 1 0", {{notice + "Val 加入觀局。", kBoardNotice}}},
        {"141 1006 1 0", {{notice + "Val 離開。", kBoardNotice}}},
    };
    for (const Case& c : cases) {
        board_.clear();
        Server(c.message);
        EXPECT_EQ(board_, c.lines) << c.message;
        EXPECT_TRUE(Open()) << c.message;
    }
    for (int viewer : {1005, 1006}) {
        EXPECT_EQ(frame_->Players().m_FreeIDToName.count(viewer), 0u) << viewer;
        EXPECT_EQ(frame_->Players().m_PlayerType.count(viewer), 0u) << viewer;
        EXPECT_EQ(frame_->Players().m_FreeIDToDB.count(viewer), 0u) << viewer;
    }
    EXPECT_EQ(frame_->Players().m_PlayerCount.Of(VIEWER), 0);
    EXPECT_EQ(frame_->Players().m_PlayerCount.Of(BOT), 0);
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_EQ(g_SeatCtrl.SeatOf(frame_->Players().m_MyFreeID), 1);
}

// The seat panels show what the money book says, the jackpot of the round included, and the
// round's end writes both into the records.
TEST_F(SeatedTest, SeatPanelsShowTheMoneyBookAndTheJackpot) {
    InfoDialog& mine = Panel(1);
    InfoDialog& bobs = Panel(2);
    Server("131 0 100 5000 20 T R 0 0 0 0 4 1 0");  // jackpot on
    Server("185 1200000");
    Server("238");
    Server("240 10001 1 200");
    EXPECT_EQ(mine.shownMoney, 800);
    Server("240 1002 2 100");
    EXPECT_EQ(bobs.shownMoney, 400);
    Server("243 1 0 200 100 0");
    EXPECT_EQ(mine.shownMoney, 800);
    EXPECT_EQ(mine.shownChange, 0);
    // The member's blackjack wins a jackpot of 5,000 with the deal: the jackpot display rolls
    // it into the seat's money once the winning card has landed.
    Server("154 0 0 0 0 0 1 2 1 29 0 0 0 2 2 10 7 0 0 0 3 0 0 0 0 4 2 49 -1 308 1 5000 10001 1");
    EXPECT_EQ(frame_->Money().m_SeatToJP[1], 0);
    EXPECT_EQ(mine.shownMoney, 800);
    LetCardsLand();
    EXPECT_EQ(frame_->Money().m_SeatToJP[1], 5000);
    EXPECT_EQ(mine.shownMoney, 5800);
    EXPECT_EQ(bobs.shownMoney, 400);
    // Both hands lose; the jackpot stays the member's.
    Server("247 0 0 20 0 18 0 0 0 21 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    Server("246");
    EXPECT_EQ(frame_->Players().m_FreeIDToDB[10001].Money(), 5800);
    EXPECT_EQ(frame_->Players().m_FreeIDToDB[1002].Money(), 400);
    EXPECT_EQ(frame_->Money().m_SeatToJP, (std::array<int, 4>{}));
}

// Closing the betting stops the banker's countdowns but leaves the banker shown; the end of the
// deal hides it.
TEST_F(SeatedTest, BettingFinishKeepsTheBanker) {
    frame_->Widgets().m_pBankerDlg.Assign(
        new BankerDlg(frame_->Widgets().m_pScreen.Get(), IDD_BANKER));
    Server("238");
    EXPECT_EQ(frame_->Widgets().m_pBankerDlg->GetState(),
              2);  // the bet countdown at the member's seat
    Server("243 1 0 200 100 0");
    EXPECT_EQ(frame_->Widgets().m_pBankerDlg->GetState(), 2);
    Server("201");
    EXPECT_EQ(frame_->Widgets().m_pBankerDlg->GetState(), 12);
}

// Seat values outside 0..3 (-1 is "no seat") skip only the steps that need a seat.
TEST_F(SeatedTest, SeatValuesOutOfRangeSkipOnlyTheSeatSteps) {
    Server("256 1 10001 1 1 1");
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_RESERVED));
    Server("256 0 10001 -1 0 1");  // the member's reserve cancelled, no seat named
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsFalse(FLAG_RESERVED));

    Server("240 10001 -1 0");  // the member's bet taken, no seat named
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_INROUND));
    EXPECT_EQ(g_SeatCtrl.bHasBet, (std::array<std::uint8_t, 4>{}));

    // On a one-player table the member's own auto-play is known by seat 2, whatever seat the
    // message names.
    Server("131 0 100 5000 20 T R 0 0 0 0 1 0 0");
    Server("205 0 0 1 0 0 0 0 1 10001 0 0");
    Server("166 9 10001 5 1 0");
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_AUTOPLAY));
    Server("166 -1 10001 5 0 0");
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsFalse(FLAG_AUTOPLAY));
}

// A one-player table: the member sits at seat 2 and bets the four boxes; seat 2's panel shows
// the record's money less every box's bet.
class OnePlayerTableTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        JoinedAtTable(1, "1 10001 me 0");
        Server("205 0 0 1 0 0 0 0 1 10001 0 0");
        for (int seat = 0; seat < 4; ++seat)
            Panel(seat);
    }
    int Shown(int seat) const { return frame_->Widgets().m_pInfoDialog[seat]->shownMoney; }
};

TEST_F(OnePlayerTableTest, BetsOnTwoBoxesShowOnSeatTwo) {
    for (const char* close : {"243 1 100 0 0 100", ""}) {
        SCOPED_TRACE(*close ? "bets closed together" : "bets one by one");
        Server("238");
        if (*close) {
            Server(close);
        } else {
            Server("240 10001 0 100");
            Server("240 10001 3 100");
        }
        EXPECT_EQ(frame_->Money().m_SeatToMoneyIO[2], 800);
        EXPECT_EQ(Shown(2), 800);
        EXPECT_EQ(Shown(0), 0);
        EXPECT_EQ(Shown(3), 0);
        // Nothing won: the round's end leaves the record 200 poorer.
        Server("246");
        EXPECT_EQ(frame_->Players().m_FreeIDToDB[10001].Money(), 800);
        Server("145 10001 0 18 1000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    }
}

// A caste is the player's: on a one-player table every box pays the member's (a caste-3
// blackjack three times its bet, whichever box it lands on).
TEST_F(OnePlayerTableTest, EveryBoxPaysTheMembersCaste) {
    std::string record = "145 10001 0 18 1000";
    for (int key = 1; key < 18; ++key)
        record += key == 15 ? " 3" : " 0";
    Server(record);
    Server("133");
    Server("238");
    Server("243 1 100 100 100 100");
    // A blackjack on each box's first hand against the banker's 18.
    Server("247 101 0 101 0 101 0 101 0 18 4 0 4 0 4 0 4 0 0 0 0 0 0 0 0 0");
    for (int t = 0; t < 60000 && frame_->HasTimedAction(&CMainFrame::AnimaWinLose); t += 20)
        Pass(20);
    Pass(3000);
    for (int box = 0; box < 4; ++box)
        EXPECT_EQ(frame_->Money().m_Payout.Payout(box, 0), 300) << box;
    Server("246");
    EXPECT_EQ(frame_->Players().m_FreeIDToDB[10001].Money(), 1000 - 400 + 1200);
}

// The member's reservation in betting takes the member out of the round: every box's bet
// leaves the book at once, and seat 2's panel shows the money without them.
TEST_F(OnePlayerTableTest, AReservationInBettingTakesEveryBoxsBetOut) {
    Server("238");
    Server("240 10001 0 100");
    Server("240 10001 3 200");
    ASSERT_EQ(Shown(2), 700);
    Server("256 1 10001 2 1 1");
    EXPECT_EQ(Shown(2), 1000);
    for (int box = 0; box < 4; ++box)
        EXPECT_EQ(frame_->Money().m_Payout.Bet(box, 0), 0) << box;
}

// A one-player table's jackpot is the member's: the display rolls it into seat 2's money,
// whichever box won it.
TEST_F(OnePlayerTableTest, AJackpotRollsIntoSeatTwosMoney) {
    Server("131 0 100 5000 20 T R 0 0 0 0 1 1 0");
    Server("185 2000000");
    Server("238");
    Server("243 1 100 0 0 0");
    // Box 0 holds the ace and jack of spades and wins the jackpot.
    Server("154 0 2 49 59 0 0 0 1 0 0 0 0 2 0 0 0 0 3 0 0 0 0 4 2 10 -1 308 1 5000 10001 0");
    LetCardsLand();
    Pass(4000);
    EXPECT_EQ(frame_->Money().m_SeatToJP, (std::array<int, 4>{0, 0, 5000, 0}));
    EXPECT_EQ(Shown(2), 1000 - 100 + 5000);
}

// A late arrival's picture of the money book: in the deal the panels show it at once; in another
// phase they wait for the next refresh.
TEST_F(SeatedTest, ALateArrivalInTheDealSeesTheBooksMoney) {
    const struct {
        int phase;
        int shown;
    } cases[] = {{PHASE_PLAYING, 0}, {PHASE_DEALING, 1000 - 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        InfoDialog& panel = Panel(1);
        // Seat 1 bet 200 on its first hand; Bob 100.
        Server("257 2 " + std::to_string(c.phase) +
               " 0 0 0 0 0 0 0 0 200 0 0 0 0 0 0 0 100 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
        EXPECT_EQ(frame_->Money().m_Payout.Bet(1, 0), 200);
        EXPECT_EQ(panel.shownMoney, c.shown);
    }
}

// A betting time that ends without bets leaves the member out of the round: closing the table
// asks nothing. With a bet the member is asked first.
TEST_F(SeatedTest, ABettingTimeWithoutBetsLeavesTheMemberOutOfTheRound) {
    for (const bool bets : {true, false}) {
        SCOPED_TRACE(bets);
        Server("238");
        Server("240 10001 1 100");
        Server(bets ? "243 1 0 100 0 0" : "243 0 0 0 0 0");
        EXPECT_EQ(frame_->Round().m_FlagCtrl.IsTrue(FLAG_INROUND), bets);
        boxes_.boxes.clear();
        boxes_.answers = {plat::box::kIdNo};
        plat::SendMessage(frame_->GetSafeHwnd(), plat::msg::kClose);
        EXPECT_EQ(boxes_.boxes.size(), bets ? 1u : 0u);
        EXPECT_EQ(Open(), bets);
    }
}

TEST_F(SeatedTest, RecordsAndSeatsFollowTheServer) {
    const PlayerRecord& bob = frame_->Players().m_FreeIDToDB[1002];
    EXPECT_EQ(bob.face, -1);  // 25 is no face
    EXPECT_EQ(frame_->Players().m_FreeIDToTone[1002], 2);
    EXPECT_TRUE(bob.IsComplete());
    EXPECT_EQ(frame_->Players().m_PlayerType[1002], SEATED);
    EXPECT_EQ(frame_->Players().m_SeatToFreeID[2], 1002);
    // The avatar library answered the list at once.
    EXPECT_TRUE(frame_->Players().m_FreeIDToAvatarReady[1002]);
    EXPECT_EQ(frame_->Players().m_FreeIDToAvatarList[1002].size(), 1024u);
    EXPECT_EQ(frame_->WindowProc({frame_->GetSafeHwnd(), UM_GETAVATARLIST, 0, 1002}), 0);
    EXPECT_EQ(frame_->WindowProc({frame_->GetSafeHwnd(), UM_GETAVATARLIST, 1, -5}), -1);

    // Bob stays as a bot: name, record and seat are kept.
    Server("141 1002 1 0");
    EXPECT_EQ(frame_->Players().m_PlayerType[1002], BOT);
    EXPECT_EQ(frame_->Players().NameOf(1002), "Bob");
    EXPECT_EQ(frame_->Players().m_FreeIDToDB.count(1002), 1u);

    // Somebody who leaves for good is forgotten; a stranger's leave changes nothing.
    Server("140 1003 Carl 0 0");
    EXPECT_EQ(SentSince(), (Strings{"109 1003 20"}));
    Server("141 1003 0 0");
    Server("141 4242 0 0");
    EXPECT_EQ(frame_->Players().m_FreeIDToName.count(1003), 0u);
    EXPECT_EQ(frame_->Players().m_PlayerType.count(1003), 0u);

    // A seat list while limited out changes nothing.
    frame_->Flags().On(FLAG_LIMITOUT);
    Server("205 0 0 4 0 0 0 0 0 0 0 0");
    EXPECT_EQ(g_SeatCtrl.SeatOf(frame_->Players().m_MyFreeID), 1);
}

TEST_F(SeatedTest, ARoundIsBookedAndWrittenBack) {
    Server("238");
    Server("240 10001 1 200");
    Server("240 1002 2 100");
    Server("241 1 200");
    Server("243 1 0 200 100 0");
    EXPECT_EQ(frame_->Money().m_SeatToMoneyIO[1], 800);
    Server("154 0 0 0 0 0 1 2 8 24 0 0 0 2 2 10 7 0 0 0 3 0 0 0 0 4 2 49 -1 308 0 0 0 0");
    EXPECT_EQ(frame_->Round().m_ServerPhase, PHASE_DEALING);
    EXPECT_EQ(frame_->Round().m_UnUsedSize, 308);
    EXPECT_EQ(frame_->Round().m_Hands[1].Count(0), 2);
    LetCardsLand();  // answered once the cards have landed
    Server("212 1 0");
    Server("209 2 0 5 0 303 0 0");
    LetCardsLand();
    // 20 against 19 wins a plain hand (kind 3: one to one); Bob's 22 loses.
    Server("247 0 0 20 0 22 0 0 0 19 0 0 3 0 0 0 0 0 0 0 200 0 0 0 0 0 0 0");
    // The win/lose display books the hand as its chips start and answers at its end.
    EXPECT_EQ(frame_->Money().m_SeatToMoneyIO[1], 800);
    EXPECT_EQ(Sends().back(), "211 1");
    Pass(15000);
    EXPECT_EQ(frame_->Money().m_SeatToMoneyIO[1], 1200);
    Server("246");
    EXPECT_EQ(frame_->Players().m_FreeIDToDB[10001].Money(), 1200);
    EXPECT_EQ(frame_->Players().m_FreeIDToDB[1002].Money(), 400);
    EXPECT_EQ(Sends(), (Strings{"242 1", "200 1", "213 1", "211 1", "121"}));
}

TEST_F(SeatedTest, InstantWinsAnswerByTheirChipKind) {
    // Each answers when its chips have arrived from the banker.
    Server("222 1 0 3 100");  // a blackjack: CS_INSTANTWIN_DONE
    EXPECT_TRUE(SentSince().empty());
    Pass(3000);
    Server("224 1 0 2 100");  // a classic blackjack: CS_CLASSICBJ_DONE
    Pass(3000);
    Server("222 1 0 4 100");  // no chips for this kind: no answer
    Server("225 9 0 3 100");  // no such seat: nothing moves, the answer goes at once
    Pass(3000);
    EXPECT_EQ(Sends(), (Strings{"223 1", "118 1", "118 9"}));
}

TEST_F(SeatedTest, InsuranceTheMemberCannotPayIsDeclinedAtOnce) {
    Server("238");
    Server("243 1 0 2000 100 0");
    EXPECT_LT(frame_->Money().m_SeatToMoneyIO[1], 1000);
    Server("226 1 32");
    Server("226 2 32");  // Bob's question: not the member's turn
    EXPECT_EQ(SentSince(), (Strings{"227 4 1 0"}));
}

TEST_F(SeatedTest, ToneAndAutoPlayFollowTheirChecks) {
    Server("171 1002 3");
    EXPECT_EQ(frame_->Players().m_FreeIDToTone[1002], 3);
    for (const char* bad : {"171 1002 2a", "171 1002 7", "171 1002 -1", "171 1002"}) {
        Server(bad);
        EXPECT_EQ(frame_->Players().m_FreeIDToTone[1002], 3) << bad;
    }
    // Auto-play of the member's own seat turns the flag on and off; another seat's does not.
    Server("166 1 10001 5 1 0");
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_AUTOPLAY));
    Server("166 2 1002 5 0 0");
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_AUTOPLAY));
    Server("166 1 10001 5 0 0");
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsFalse(FLAG_AUTOPLAY));
    Server("166 7 10001 5 1 0");  // no such seat
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsFalse(FLAG_AUTOPLAY));
}

TEST_F(SeatedTest, PhasesFromTheServer) {
    Server("254 4");
    EXPECT_EQ(frame_->Round().m_ServerPhase, 4);
    Server("254 -2");
    EXPECT_EQ(frame_->Round().m_ServerPhase, 4);
    Server("240 1002 2 100");
    Server("254 0");  // waiting for players: no bets stand
    EXPECT_EQ(g_SeatCtrl.bHasBet[2], 0);
    // A chip message outside betting is dropped; in betting an amount already shown answers.
    Server("241 1 200");
    EXPECT_TRUE(SentSince().empty());
}

TEST_F(SeatedTest, AJackpotWinLowersThePoolNeverBelowItsFloor) {
    const std::string cards =
        "154 0 0 0 0 0 1 2 8 24 0 0 0 2 2 10 7 0 0 0 3 0 0 0 0 4 2 49 -1 308 ";
    Server("131 0 100 5000 20 T R 0 0 0 0 4 1 0");  // jackpot on, four players
    Server("185 1200000");
    Server("240 10001 1 200");
    Server(cards + "1 500000 10001 1");
    LetCardsLand();
    EXPECT_EQ(frame_->Round().m_JackpotPool, 1000000);
    EXPECT_EQ(Sends(), (Strings{"200 1"}));  // a four-player table reports no win

    // A one-player table: the member at seat 2 plays the boxes and reports the win once.
    Server("131 0 100 5000 20 T R 0 0 0 0 1 1 0");
    Server("205 0 0 1 0 0 0 0 1 10001 0 0");
    Server("185 3000000");
    Server("240 10001 0 200");
    Server(cards + "1 500000 10001 0");
    LetCardsLand();
    EXPECT_EQ(frame_->Round().m_JackpotPool, 2500000);
    Strings sent = SentSince();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "251 10001 500000 0 me"), 1) << sent.back();
    EXPECT_EQ(sent.back(), "200 2");
}

TEST(BoardText, LongLinesWrapOnWholeCharacters) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "\xA4\x40";  // a two-byte character
    auto lines = WrapBoardText(text, 100);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 12u);  // six characters of 16 pixels
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].substr(0, 2), "  ");
        EXPECT_EQ(lines[i].size() % 2, 0u);
    }
    EXPECT_EQ(WrapBoardText("abc", 100), (Strings{"abc"}));
    EXPECT_EQ(WrapBoardText("ab\xA4", 100), (Strings{"ab\xA4"}));  // a lone lead byte at the end
    EXPECT_TRUE(WrapBoardText("", 100).empty());
}

}  // namespace

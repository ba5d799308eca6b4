// The command switch at a seated table: every click's request, and the table states in which a
// click sends nothing. The bet and chip dialogs are the built ones from the build's pack.
#include <array>
#include <cstdio>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MessageIds.h"
#include "plat/input.h"
#include "session_testing.h"
#include "ui/input_elements.h"

namespace {

using namespace frame_testing;

class Commands : public SeatedTest {
protected:
    void TearDown() override {
        SeatedTest::TearDown();
        ResetTableRecords();
    }
    // What one click sent, without the keep-alives.
    Strings Click(int id) {
        const std::size_t before = Sends().size();
        frame_->OnLButtonUp(id);
        const Strings all = Sends();
        return Strings(all.begin() + static_cast<long>(before), all.end());
    }
    void SetOwnType(int type) { frame_->Players().m_PlayerType[10001] = type; }
    ChipDlg& Chips() { return *frame_->Widgets().m_pChipDlg; }
    BetDlg& Bet() { return *frame_->Widgets().m_pBetDlg; }
    // A seat's hand in turn (SC_NEXTACTION), then the phase the server moves to.
    void TurnIn(int phase, int seat, int group) {
        Server("207 " + std::to_string(seat) + " " + std::to_string(group) + " 31 20");
        Server("254 " + std::to_string(phase));
    }
    // The member's last bets, as its bets went out in a past betting time.
    void LastBets(std::array<int, 4> bets) { frame_->Book().BetsSent(bets); }
};

// Phase x acting seat x button: only the member's own turn in play sends an action, and it names
// the acting hand; the button is heard every time.
TEST_F(Commands, OnlyTheOwnTurnInPlaySendsAnAction) {
    const struct {
        int id;
        int action;
    } buttons[] = {{400, 0}, {401, 2}, {402, 1}, {403, 3}, {404, 5}};
    int clicks = 0;
    for (int phase = PHASE_WAITJOIN; phase <= PHASE_SCORING; ++phase)
        for (int acting : {1, 2, -1})
            for (const auto& b : buttons) {
                SCOPED_TRACE("phase " + std::to_string(phase) + " seat " + std::to_string(acting) +
                             " control " + std::to_string(b.id));
                TurnIn(phase, acting, 1);
                const bool allowed = phase == PHASE_PLAYING && acting == 1;
                EXPECT_EQ(Click(b.id), allowed ? Strings{"236 " + std::to_string(b.action) + " 1 1"}
                                               : Strings{});
                ++clicks;
            }
    EXPECT_EQ(Played("sound//pk_button.wav"), clicks);
}

// HIT and STAND put the action panel away with the request; after DOUBLE, SPLIT and SURRENDER it
// stays, dark, until the answer redraws it.
TEST_F(Commands, TheActionPanelGoesWithHitAndStandAndWaitsForTheOthers) {
    const struct {
        int id;
        bool shown;
    } cases[] = {{400, false}, {401, true}, {402, false}, {403, true}, {404, true}};
    AutoSelect& actions = *frame_->Widgets().m_pAutoSelect;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        TurnIn(PHASE_PLAYING, 1, 0);
        actions.SetCanDoFlag(0x1F, 1, 10000, 100, 2);
        ASSERT_TRUE(actions.m_pButton[c.id - 400]->IsVisible());
        EXPECT_EQ(Click(c.id).size(), 1u);
        EXPECT_EQ(actions.m_pButton[c.id - 400]->IsVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(actions.m_pButton[c.id - 400]->GetState(), Button::kDisabled);
        }
    }
}

// Phase x bet button x own type: a bet goes out only in the betting phase, from a seated member
// who has not sent one yet.
TEST_F(Commands, BetsGoOutOnlyWhileTheSeatedMemberIsToBet) {
    LastBets({0, 300, 0, 0});
    // A betting time with 300 laid on the member's seat, then the phase the server moves to.
    auto bettingThen = [&](int phase) {
        Server("238");
        Server("254 " + std::to_string(phase));
        frame_->Book().LayBet(1, 300);
        Chips().SetMoney(1, 0, 300);
        Bet().SetSeat(1);
    };
    for (int phase = PHASE_WAITJOIN; phase <= PHASE_SCORING; ++phase)
        for (int type : {SEATED, GAMER, VIEWER})
            for (int id : {IDC_BET_OK, IDC_BET_FINISH, IDC_BET_SAME}) {
                SCOPED_TRACE("phase " + std::to_string(phase) + " type " + std::to_string(type) +
                             " control " + std::to_string(id));
                SetOwnType(type);
                bettingThen(phase);
                const bool allowed = phase == PHASE_BETTING && type == SEATED;
                EXPECT_EQ(Click(id), allowed ? Strings{"239 0 4 300"} : Strings{});
                // Sent once: a second click finds the bet gone out.
                EXPECT_EQ(Click(id), Strings{});
                EXPECT_EQ(frame_->Round().m_FlagCtrl.IsTrue(FLAG_BETSENT), allowed);
                // Chips and CLEAR change nothing outside the betting time either.
                bettingThen(phase);
                Click(IDC_BET_CHIP0 + 1);
                EXPECT_EQ(Chips().m_Money[1][0], allowed ? 400 : 300);
                Click(IDC_BET_CLEAR);
                EXPECT_EQ(Chips().m_Money[1][0], allowed ? 0 : 300);
            }
}

// What the member lays in the bet dialog shows on its panel at once, click by click: its money
// at the table less the bets laid.
TEST_F(Commands, LaidBetsShowOnTheMembersPanelAtOnce) {
    InfoDialog& panel = Panel(1);
    LastBets({0, 300, 0, 0});
    Server("238");
    const struct {
        int control;
        int shown;
    } clicks[] = {
        {IDC_BET_CHIP0, 900},      // 50, raised to the minimum bet of 100
        {IDC_BET_CHIP0 + 2, 400},  // 500 more
        {IDC_BET_CLEAR, 1000},
        {IDC_BET_CHIP0 + 1, 900},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.control);
        Click(c.control);
        EXPECT_EQ(panel.shownMoney, c.shown);
    }
    // The last bets laid again go out at once.
    EXPECT_EQ(Click(IDC_BET_SAME), Strings{"239 0 4 300"});
    EXPECT_EQ(panel.shownMoney, 700);
}

TEST_F(Commands, ChipsAreCutToTheLimitsAndTheMoney) {
    Server("145 10001 0 18 100000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    Server("238");
    ASSERT_EQ(Bet().ChipSet(), 3);  // 50, 100 and 500 for a minimum of 100
    // The first chip is raised to the minimum bet.
    EXPECT_TRUE(Click(IDC_BET_CHIP0).empty());
    EXPECT_EQ(Chips().m_Money[1][0], 100);
    EXPECT_EQ(frame_->Money().m_Payout.Bet(1, 0), 100);
    EXPECT_EQ(frame_->Money().m_SeatToMoneyIO[1], 99900);
    EXPECT_TRUE(Bet().m_pOkBtn->IsVisible());
    // A bet below the minimum (as the server may have set it) is made up to it by a chip.
    Server("240 10001 1 30");
    Click(IDC_BET_CHIP0);  // 50 would leave 80
    EXPECT_EQ(Chips().m_Money[1][0], 100);
    EXPECT_EQ(frame_->Money().m_Payout.Bet(1, 0), 100);
    // A 500 on 4800 under a maximum of 5000 adds 200; at the maximum nothing more goes on.
    Server("240 10001 1 4800");
    Click(IDC_BET_CHIP0 + 2);
    EXPECT_EQ(Chips().m_Money[1][0], 5000);
    EXPECT_EQ(frame_->Money().m_Payout.Bet(1, 0), 5000);
    Click(IDC_BET_CHIP0 + 2);
    EXPECT_EQ(Chips().m_Money[1][0], 5000);
    // A chip the member cannot pay is dropped.
    Server("145 10001 0 18 4040 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    Click(IDC_BET_CLEAR);
    EXPECT_EQ(frame_->Money().m_Payout.Bet(1, 0), 0);
    for (int chip = 0; chip < 8; ++chip)
        Click(IDC_BET_CHIP0 + 2);
    Click(IDC_BET_CHIP0 + 1);
    EXPECT_EQ(Chips().m_Money[1][0], 4000);
    Click(IDC_BET_CHIP0);
    EXPECT_EQ(Chips().m_Money[1][0], 4000);
    EXPECT_EQ(Click(IDC_BET_OK), Strings{"239 0 4 4000"});
    EXPECT_TRUE(Bet().hidden);
    EXPECT_EQ(frame_->Money().m_LastBet[1], 4000);
}

TEST_F(Commands, TheCountdownSendsNoSecondBet) {
    Server("238");
    Click(IDC_BET_CHIP0 + 1);
    EXPECT_EQ(Click(IDC_BET_OK), Strings{"239 0 4 100"});
    Pass(21000, 100);
    EXPECT_EQ(Sends(), Strings{"239 0 4 100"});
}

// The betting time ends with nothing on the table: the empty bet goes out, and the last bets
// the member placed are kept for SAME.
TEST_F(Commands, TheCountdownKeepsTheLastBetsWhenNoneIsPlaced) {
    Server("238");
    Click(IDC_BET_CHIP0 + 1);
    EXPECT_EQ(Click(IDC_BET_OK), Strings{"239 0 4 100"});
    Server("243 1 0 100 0 0");
    Server("246");
    Server("238");
    Pass(21000, 100);
    EXPECT_EQ(Sends(), (Strings{"239 0 4 100", "239 0 4 0"}));
    EXPECT_EQ(frame_->Money().m_LastBet[1], 100);
}

TEST_F(Commands, SameBetsWhatTheSeatCanPayInHundreds) {
    Server("145 10001 0 18 650 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    LastBets({0, 1000, 0, 0});
    Server("238");
    EXPECT_EQ(Click(IDC_BET_SAME), Strings{"239 0 4 600"});
    EXPECT_EQ(frame_->Money().m_Payout.Bet(1, 0), 600);
    EXPECT_EQ(frame_->Money().m_LastBet[1], 600);
    // Nothing to repeat: a zero bet goes out and the record stays.
    LastBets({0, 0, 0, 0});
    Server("238");
    EXPECT_EQ(Click(IDC_BET_SAME), Strings{"239 0 4 0"});
    EXPECT_EQ(frame_->Money().m_LastBet[1], 0);
}

TEST_F(Commands, InsuranceIsAnsweredOncePerOwnQuestion) {
    Server("238");
    Server("243 1 0 200 100 0");
    for (int id : {2601, 2602, 2603, 2604})
        EXPECT_TRUE(Click(id).empty());  // no question yet
    Server("226 1 32");
    EXPECT_TRUE(frame_->Round().m_InsurOpen);
    EXPECT_EQ(Click(2601), Strings{"227 4 1 1"});
    EXPECT_TRUE(Click(2602).empty());
    Server("226 2 32");  // Bob's question
    EXPECT_TRUE(Click(2601).empty());
    Server("226 1 64");
    EXPECT_EQ(Click(2604), Strings{"227 6 1 0"});
    Server("226 1 64");
    Server("234");  // the questions are over before the member answers
    EXPECT_TRUE(Click(2603).empty());
}

// Bob's question while the member's own is open neither closes it nor makes it Bob's: the
// member's answer, given after it, names the member's seat.
TEST_F(Commands, AnotherSeatsQuestionLeavesTheOwnQuestionOpen) {
    Server("238");
    Server("243 1 0 200 100 0");
    for (const char* other : {"226 2 32", "226 0 64", "226 9 32"}) {
        SCOPED_TRACE(other);
        Server("226 1 32");
        Server(other);
        EXPECT_TRUE(frame_->Round().m_InsurOpen);
        EXPECT_EQ(Click(2601), Strings{"227 4 1 1"});
        EXPECT_TRUE(Click(2601).empty());
    }
    // The member's question after Bob's is the member's own.
    Server("226 2 32");
    Server("226 1 64");
    EXPECT_EQ(Click(2604), Strings{"227 6 1 0"});
}

// Insurance the member cannot pay is declined at once, without a question: money below half the
// bet (halved toward zero). Exactly half is enough; even money asks nothing of the money.
TEST_F(Commands, InsuranceIsDeclinedForTheMemberBelowHalfTheBet) {
    const struct {
        int record, bet, flag;
        bool declined;
    } cases[] = {
        {300, 200, CANDO_INSURANCE, false},  // 100 left
        {299, 200, CANDO_INSURANCE, true},   // 99 left
        {301, 201, CANDO_INSURANCE, false},  // 100 left, half of 201 is 100
        {300, 201, CANDO_INSURANCE, true},  {250, 200, CANDO_EVENMONEY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.record) + " " + std::to_string(c.bet));
        Server("145 10001 0 18 " + std::to_string(c.record) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
        Server("238");
        Server("243 1 0 " + std::to_string(c.bet) + " 100 0");
        const std::size_t before = Sends().size();
        Server("226 1 " + std::to_string(c.flag));
        const Strings sent = Sends();
        EXPECT_EQ(Strings(sent.begin() + static_cast<long>(before), sent.end()),
                  c.declined ? Strings{"227 4 1 0"} : Strings{});
        EXPECT_EQ(frame_->Round().m_InsurOpen, !c.declined);
        Server("234");
    }
}

// The controls that go dark as they are clicked, so that a second click before the server
// answers sends nothing more.
TEST_F(Commands, ControlsThatDisableThemselvesWhenClicked) {
    Function& bar = *frame_->Widgets().m_pFunction;
    const struct {
        int id;
        std::vector<int> dark;
    } cases[] = {
        {IDC_PINCH_CLOSE, {IDC_PINCH_CLOSE}},
        {IDC_RESERVE, {IDC_RESERVE, IDC_RESERVE_CANCEL, IDC_PINCH_OPEN}},
        {IDC_RESERVE_CANCEL, {IDC_RESERVE, IDC_RESERVE_CANCEL, IDC_PINCH_OPEN}},
        {IDC_PINCH_OPEN, {IDC_PINCH_OPEN}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        for (int i = 0; i < Function::BTN_COUNT; ++i)
            if (Button* b = bar.GetButton(i)) b->Enable();
        Click(c.id);
        for (int id : c.dark) {
            const Element* e = FindControl(&bar, id);
            ASSERT_NE(e, nullptr) << id;
            EXPECT_FALSE(e->enabled) << id;
        }
    }
    // The insurance answer darkens all four answers.
    Server("238");
    Server("243 1 0 200 100 0");
    Server("226 1 32");
    ASSERT_NE(frame_->Widgets().m_pInsuranceDlg.Get(), nullptr);
    Click(2601);
    for (int id = 2601; id <= 2604; ++id)
        EXPECT_FALSE(FindControl(frame_->Widgets().m_pInsuranceDlg.Get(), id)->enabled) << id;
}

TEST_F(Commands, JoinReserveAndAutoPlayRequests) {
    EXPECT_EQ(Click(658), Strings{"206 2 10001"});
    EXPECT_EQ(Click(517), Strings{"255 1"});
    EXPECT_EQ(Click(518), Strings{"255 0"});
    frame_->Flags().On(FLAG_AUTOPLAY);
    EXPECT_TRUE(Click(517).empty());
    EXPECT_TRUE(Click(518).empty());
    frame_->Flags().Off(FLAG_AUTOPLAY);

    // START with recorded bets on seats 0 and 2: the switches 1 0 1 0 and the book's bets.
    g_PinchSetting.point = 17;
    g_PinchSetting.count = 5;
    g_PinchSetting.money = 300;
    g_PinchSetting.options[0] = 1;
    LastBets({100, 0, 300, 0});
    Server("240 10001 1 200");
    const std::string tabs(11, '\t');
    EXPECT_EQ(Click(2707), Strings{"123 1 1 17 5 300 " + tabs + "1 0 0 " + tabs + "1 0 1 0 " +
                                   tabs + "0 200 0 0"});
    EXPECT_EQ(g_PinchSetting.seatSwitches[2], 1);
    EXPECT_EQ(Click(511), Strings{"123 1 0 17 5 300 " + tabs + "1 0 0 " + tabs + "1 0 1 0 " + tabs +
                                  "0 0 0 0"});
}

TEST_F(Commands, ControlsWithoutACaseSendNothing) {
    for (int id : {0, 399, 405, 516, 600, 601, 2801, 2802, 2808, 2701, 2709, 1207, 9999, -1})
        EXPECT_TRUE(Click(id).empty()) << id;
}

class OnePlayerCommands : public OnePlayerSeatedTest {
protected:
    void SetUp() override {
        OnePlayerSeatedTest::SetUp();
        Server("238");
    }
    Strings Sends() const {
        Strings out;
        for (const std::string& m : zone_.Sent())
            if (m.starts_with("239") || m.starts_with("236")) out.push_back(m);
        return out;
    }
};

TEST_F(OnePlayerCommands, OkMovesToTheNextEmptyBoxUntilAllFourHoldABet) {
    BetDlg& bet = *frame_->Widgets().m_pBetDlg;
    EXPECT_EQ(bet.GetSeat(), 0);
    frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);
    frame_->OnLButtonUp(IDC_BET_SEAT0 + 1);
    EXPECT_EQ(bet.GetSeat(), 1);
    frame_->OnLButtonUp(IDC_BET_CHIP0 + 2);
    frame_->OnLButtonUp(IDC_BET_OK);
    EXPECT_EQ(bet.GetSeat(), 2);  // boxes 0 and 1 hold bets
    EXPECT_TRUE(Sends().empty());
    EXPECT_EQ(frame_->Money().m_SeatToMoneyIO[2], 100000 - 600);
    frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);
    frame_->OnLButtonUp(IDC_BET_OK);
    EXPECT_EQ(bet.GetSeat(), 3);
    frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);
    frame_->OnLButtonUp(IDC_BET_OK);
    EXPECT_EQ(Sends(), Strings{"239 0 1 100 500 100 100"});
    EXPECT_EQ(frame_->Money().m_LastBet, (std::array<int, 4>{100, 500, 100, 100}));

    // The member plays every box: any box's turn is the member's.
    Server("207 3 0 31 20");
    frame_->OnLButtonUp(402);
    EXPECT_EQ(Sends().back(), "236 1 3 0");
}

// Every box of a one-player table is the member's: a question to the next box is the member's
// new question, and the answer names the box it was asked for.
TEST_F(OnePlayerCommands, AnInsuranceAnswerNamesTheBoxLastAsked) {
    frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);
    frame_->OnLButtonUp(IDC_BET_FINISH);
    Server("243 1 100 0 0 0");
    Server("226 0 32");
    Server("226 3 32");
    frame_->OnLButtonUp(2602);
    EXPECT_EQ(zone_.Sent().back(), "227 4 3 0");
}

// Every box's turn in play is the member's, while the member sits at the table's one seat.
TEST_F(OnePlayerCommands, EveryBoxsTurnInPlayIsTheMembers) {
    for (int phase = PHASE_WAITJOIN; phase <= PHASE_SCORING; ++phase)
        for (int box = 0; box < 4; ++box) {
            Server("207 " + std::to_string(box) + " 1 31 20");
            Server("254 " + std::to_string(phase));
            const std::size_t before = Sends().size();
            frame_->OnLButtonUp(402);
            const Strings sent = Sends();
            EXPECT_EQ(
                Strings(sent.begin() + static_cast<long>(before), sent.end()),
                phase == PHASE_PLAYING ? Strings{"236 1 " + std::to_string(box) + " 1"} : Strings{})
                << phase << " " << box;
        }
    // Risen from the seat, the member plays no box.
    Server("205 0 0 1 0 0 0 0 0 0 0 0");
    Server("207 2 0 31 20");
    const std::size_t before = Sends().size();
    frame_->OnLButtonUp(402);
    EXPECT_EQ(Sends().size(), before);
}

// The boxes are the member's to play only while the member sits at seat 2: seated elsewhere,
// a box's turn offers nothing and a click plays nothing.
TEST_F(OnePlayerCommands, TheBoxesAreTheMembersOnlyFromSeatTwo) {
    const struct {
        const char* seats;
        bool own;
    } cases[] = {
        {"205 0 0 1 0 0 1 10001 0 0 0 0", false},
        {"205 0 0 1 0 0 0 0 1 10001 0 0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seats);
        Server(c.seats);
        Server("207 3 0 15 20 1 0");
        EXPECT_EQ(frame_->Round().m_IsMyTurn, c.own);
        const std::size_t before = Sends().size();
        frame_->OnLButtonUp(402);
        EXPECT_EQ(Sends().size(), before + (c.own ? 1 : 0));
    }
}

// SAME puts each box's last bet back, box after box, as far as the member's money goes: what
// is left is cut to whole hundreds.
TEST_F(OnePlayerCommands, SameCapsEachBoxByTheMoneyLeft) {
    frame_->OnLButtonUp(IDC_BET_SEAT0 + 0);
    for (int i = 0; i < 3; ++i)
        frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);  // 300
    frame_->OnLButtonUp(IDC_BET_SEAT0 + 1);
    frame_->OnLButtonUp(IDC_BET_CHIP0 + 2);  // 500
    frame_->OnLButtonUp(IDC_BET_SEAT0 + 3);
    for (int i = 0; i < 4; ++i)
        frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);  // 400
    frame_->OnLButtonUp(IDC_BET_FINISH);
    ASSERT_EQ(Sends(), Strings{"239 0 1 300 500 0 400"});
    Server("145 10001 0 18 1050 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    Server("238");
    frame_->OnLButtonUp(IDC_BET_SAME);
    EXPECT_EQ(Sends().size(), 1u);  // nothing sent yet
    EXPECT_EQ(frame_->Money().m_SeatToMoneyIO[2], 50);
    frame_->OnLButtonUp(IDC_BET_FINISH);
    EXPECT_EQ(Sends().back(), "239 0 1 300 500 0 200");
}

TEST_F(OnePlayerCommands, FinishSendsTheBoxesAtOnce) {
    frame_->OnLButtonUp(IDC_BET_SEAT0 + 3);
    frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);
    frame_->OnLButtonUp(IDC_BET_FINISH);
    EXPECT_EQ(Sends(), Strings{"239 0 1 0 0 0 100"});
}

// The member's own words: Enter sends the chat line as typed, unless the table closed chat; the
// emotion hot keys send the member's emotion with Ctrl only.
// The chat line itself is covered with the built board in the social tests.
TEST_F(Commands, EmotionKeys) {
    auto* chat = new ChatInfoDlg(frame_->Widgets().m_pScreen.Get(), IDD_CHATINFO);
    frame_->Widgets().m_pChatInfoDlg.Assign(chat);
    auto box = std::make_unique<EditBox>();
    EditBox* edit = box.get();
    edit->id = IDC_CHAT_EDIT;
    chat->panel->AddChild(edit, 0);
    frame_->AddDialog(chat, IDD_CHATINFO);

    frame_->Widgets().m_pEmotionCtrl.Assign(
        new EmotionCtrl(frame_->Widgets().m_pScreen.Get(), IDD_EMOTIONCTRL));
    frame_->Widgets().m_pEmotionCtrl->SetEmotionText(9, "笑");
    auto keys = std::make_unique<plat::FakeInput>();
    plat::FakeInput* input = keys.get();
    frame_->UseInput(std::move(keys));
    auto press = [&](std::initializer_list<int> codes) {
        clock_.Advance(300);
        for (int c : codes)
            input->Press(c);
        frame_->PollKeyboard();
        for (int c : codes)
            input->Release(c);
    };
    press({'1'});  // without Ctrl
    press({plat::key::kLeftCtrl, '0'});
    press({plat::key::kRightCtrl, 'e'});
    press({plat::key::kLeftCtrl, 'f'});  // taken, but no emotion
    EXPECT_EQ(Sends(), (Strings{"178 10001 9 笑", "178 10001 12 "}));
    g_ServerInfo.featureLocks = LOCK_EMOTION;
    press({plat::key::kLeftCtrl, '2'});
    EXPECT_EQ(Sends().size(), 2u);
    ASSERT_FALSE(board_.empty());
    EXPECT_EQ(board_.back().first, "[系統公告]: 心情泡泡功能不開放。");
    // While the chat box has the focus the keys are the member's typing.
    g_ServerInfo.featureLocks = 0;
    frame_->Input().FocusElement(chat, edit);
    press({plat::key::kLeftCtrl, '3'});
    EXPECT_EQ(Sends().size(), 2u);
    frame_->DelDialog(chat, frame_->Widgets().m_pScreen.Get());
    frame_->Widgets().m_pChatInfoDlg.Reset();
}

// The keyboard is read only once the 80 ms gate is open; the device gathers what was pressed and
// released meanwhile, so a key pressed and released between two polls is still taken, once.
TEST_F(Commands, AShortTapBetweenTwoPollsActsOnce) {
    if (!frame_->Widgets().m_pEmotionCtrl.Get())
        frame_->Widgets().m_pEmotionCtrl.Assign(
            new EmotionCtrl(frame_->Widgets().m_pScreen.Get(), IDD_EMOTIONCTRL));
    auto keys = std::make_unique<plat::FakeInput>();
    plat::FakeInput* input = keys.get();
    frame_->UseInput(std::move(keys));
    for (std::uint32_t tapAt : {10u, 40u, 70u}) {
        SCOPED_TRACE(tapAt);
        const std::size_t before = Sends().size();
        clock_.Advance(5000);
        frame_->Widgets().m_pEmotionCtrl->Tick(clock_.NowMs());  // the last bubble has gone
        frame_->PollKeyboard();  // nothing pressed: the next poll acts 80 ms later
        for (std::uint32_t t = 10; t <= 400; t += 10) {
            clock_.Advance(10);
            if (t == tapAt) {
                input->Press(plat::key::kLeftCtrl);
                input->Press('3');
                input->Release('3');
                input->Release(plat::key::kLeftCtrl);
            }
            frame_->PollKeyboard();
        }
        const Strings sent = Sends();
        EXPECT_EQ(Strings(sent.begin() + static_cast<long>(before), sent.end()),
                  Strings{"178 10001 2 "});
    }
}

}  // namespace

namespace {

using namespace frame_testing;

// Chips moving between a seat and the banker: the book takes each payout, and the server hears
// of it, when the chips arrive.
class ChipMoves : public SeatedTest {
protected:
    void SetUp() override {
        SeatedTest::SetUp();
        Server("238");
        Server("243 1 0 200 100 0");
    }
    void TearDown() override {
        SeatedTest::TearDown();
        ResetTableRecords();
    }
    std::int64_t Money() const { return frame_->Money().m_SeatToMoneyIO[1]; }
};

TEST_F(ChipMoves, InsuranceGoesOutAndComesBackThreefold) {
    ASSERT_EQ(Money(), 800);
    Server("226 1 32");
    frame_->OnLButtonUp(2601);
    Server("232 1 229 1 100");
    EXPECT_EQ(Money(), 700);
    EXPECT_EQ(Sends(), Strings{"227 4 1 1"});
    Pass(3000);
    EXPECT_EQ(Sends(), (Strings{"227 4 1 1", "233 1 229"}));
    Server("232 0 229 2 0");  // Bob declines: answered at once
    EXPECT_EQ(Sends().back(), "233 2 229");
    // The banker's blackjack: three times the stake, booked as the chips arrive.
    Server("244 4 0 100 300 1");
    EXPECT_EQ(Money(), 700);
    Pass(4000);
    EXPECT_EQ(frame_->Money().m_Payout.InsurancePayout(1), 300);
    EXPECT_EQ(Money(), 1000);
    EXPECT_EQ(Sends().size(), 3u);
}

// The round's end that comes while the insurance payout is still on its way keeps the payout.
TEST_F(ChipMoves, AnInsurancePayoutCutShortByTheRoundsEndIsKept) {
    Server("226 1 32");
    frame_->OnLButtonUp(2601);
    Server("232 1 229 1 100");
    Pass(3000);
    zone_.Push(103, "244 4 0 100 300 1");
    zone_.Push(103, "246");
    Pump();
    // The hand was never scored: its 200 is gone; 100 insured came back threefold.
    EXPECT_EQ(frame_->Players().m_FreeIDToDB[10001].Money(), 1000 - 200 - 100 + 300);
}

// The round's end that comes while the banker's chips of even money or of an instant win are
// still on their way keeps the payout, once.
TEST_F(ChipMoves, EvenMoneyOrAnInstantWinCutShortByTheRoundsEndIsKeptOnce) {
    const struct {
        const char* name;
        const char* payout;
        int paid;  // on the bet of 200
    } cases[] = {
        {"even money", "232 1 230 1 200", 400},
        {"an instant blackjack", "222 1 0 3 300", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Server("238");
        Server("243 1 0 200 100 0");
        const int before = frame_->Players().m_FreeIDToDB[10001].Money();
        zone_.Push(103, c.payout);
        zone_.Push(103, "246");
        Pump();
        EXPECT_EQ(frame_->Players().m_FreeIDToDB[10001].Money(), before - 200 + c.paid);
        Pass(3000);  // the chips that arrive after the round's end pay nothing more
        EXPECT_EQ(frame_->Players().m_FreeIDToDB[10001].Money(), before - 200 + c.paid);
    }
}

TEST_F(ChipMoves, EvenMoneyAndInstantWinsArePaidWhenTheirChipsArrive) {
    Server("232 1 230 1 200");
    EXPECT_EQ(Money(), 800);
    Pass(3000);
    EXPECT_EQ(Sends(), Strings{"233 1 231"});
    EXPECT_EQ(Money(), 1200);

    Server("238");
    Server("243 1 0 200 100 0");
    Server("222 1 0 3 300");  // a blackjack pays two and a half times the bet
    EXPECT_EQ(Money(), 800);
    Pass(3000);
    EXPECT_EQ(Sends().back(), "223 1");
    EXPECT_EQ(Money(), 1300);
    // With no chips to move the answer cannot wait for them.
    Server("222 1 0 3 0");
    EXPECT_EQ(Sends().back(), "223 1");
    EXPECT_EQ(Sends().size(), 3u);
}

// A hit's hand is bust, and its stack goes to the banker, only when both its totals pass 21.
TEST_F(ChipMoves, AHandBustsOnlyWhenBothItsTotalsPass21) {
    const struct {
        const char* hand;  // the member's two cards, then the hit
        bool busts;
    } cases[] = {
        {"1 22 10", false},  // ace, six, ten: 17 hard (27 soft)
        {"1 17 10", false},  // ace, ace, ten: 12 (22)
        {"10 24 3", false},  // 21
        {"10 26 5", true},   // 25
        {"61 60 2", true},   // king, queen, two: 22
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hand);
        int first = 0, second = 0, hit = 0;
        ASSERT_EQ(std::sscanf(c.hand, "%d %d %d", &first, &second, &hit), 3);
        Server("238");
        Server("243 1 0 200 100 0");
        Server("154 0 0 0 0 0 1 2 " + std::to_string(first) + " " + std::to_string(second) +
               " 0 0 0 2 0 0 0 0 3 0 0 0 0 4 2 49 -1 308 0 0 0 0");
        LetCardsLand();
        Server("209 1 0 " + std::to_string(hit) + " 0 300 0 0");
        LetCardsLand();
        Pass(3000);
        EXPECT_EQ(frame_->Widgets().m_pChipDlg->m_Money[1][0], c.busts ? 0 : 200);
        EXPECT_EQ(frame_->Widgets().m_pSeatCards[1]->m_Cards[0].empty(), c.busts);
        Server("246");
    }
}

TEST_F(ChipMoves, LostAndSurrenderedStacksGoToTheBanker) {
    ChipDlg& chips = *frame_->Widgets().m_pChipDlg;
    Server("154 0 0 0 0 0 1 2 10 26 0 0 0 2 0 0 0 0 3 0 0 0 0 4 2 49 -1 308 0 0 0 0");
    Server("209 1 0 5 0 300 0 0");  // 25: bust
    EXPECT_EQ(chips.m_Money[1][0], 200);
    Pass(8000);  // the card flies, lands, and the lost stack goes
    EXPECT_EQ(chips.m_Money[1][0], 0);
    EXPECT_EQ(Money(), 800);

    Server("238");
    Server("243 1 0 200 100 0");
    Server("220 1 0 0 0");
    EXPECT_EQ(Sends().back(), "221 1");
    EXPECT_EQ(Money(), 900);  // half the bet comes back
    EXPECT_EQ(chips.m_Money[1][1], 100);
    Pass(4000);
    EXPECT_EQ(chips.m_Money[1][0], 0);
    EXPECT_EQ(chips.m_Money[1][1], 0);
}

}  // namespace

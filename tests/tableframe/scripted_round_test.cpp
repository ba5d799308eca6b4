// One whole round at a four-seat table, as the scripted game server plays it, with the widgets
// built from the build's pack: from the login to the round's end, every text the table sends
// is checked in order, byte for byte; the member's clicks go through the window's input; and
// each acknowledgement that closes an animation goes only once that animation has ended on
// the clock, never before.
#include "AllWidgets.h"
#include "session_testing.h"

namespace {

using namespace frame_testing;

// What must still be moving while its acknowledgement is owed.
enum class Moving { Shuffle, Deal, InsuranceChips, Split, WinLose };

enum class Kind {
    Server,  // the server's message
    Reply,   // the table's text, sent at once
    After,   // the table's text, sent when the animation ends
    Click,   // the member clicks a control
    Land,    // the clock runs until the cards in flight have landed
};

struct Row {
    int number;  // the row of the scripted round
    Kind kind;
    std::string text;
    int control = 0;
    Moving moving = Moving::Deal;
};

Row S(int n, std::string text) {
    return {n, Kind::Server, std::move(text)};
}
Row C(int n, std::string text) {
    return {n, Kind::Reply, std::move(text)};
}
Row A(int n, std::string text, Moving m) {
    return {n, Kind::After, std::move(text), 0, m};
}
Row Click(int n, int control) {
    return {n, Kind::Click, {}, control};
}
Row Land(int n) {
    return {n, Kind::Land, {}};
}

class ScriptedRound : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ResetTableRecords();
    }
    void TearDown() override {
        SessionTest::TearDown();
        ResetTableRecords();
    }
    // What the table sent, without its keep-alives.
    Strings Sends() const { return WithoutKeepAlives(zone_.Sent()); }
    bool IsMoving(Moving m) const {
        switch (m) {
            case Moving::Shuffle:
                return frame_->Widgets().m_pShuffleCtrl.Get() != nullptr;
            case Moving::Deal: {
                const DealCtrl2* deal = frame_->Widgets().m_pDealCtrl.Get();
                return deal && (!deal->Items().empty() || deal->IsRunning());
            }
            case Moving::InsuranceChips:
                return frame_->Widgets().m_pChipDlg->IsInsurMoving(1);
            case Moving::Split:
                return frame_->HasTimedAction(&CMainFrame::AnimaSplit);
            case Moving::WinLose:
                return frame_->HasTimedAction(&CMainFrame::AnimaWinLose);
        }
        return false;
    }
    // A click as the member makes it: the mouse moved onto the control of the topmost shown
    // dialog that holds it, pressed and released there.
    void ClickOn(int control) {
        for (auto it = frame_->Dialogs().rbegin(); it != frame_->Dialogs().rend(); ++it) {
            DialogBase* dialog = it->dialog;
            if (!dialog || !dialog->panel.Get() || !dialog->panel->IsVisible()) continue;
            const Element* e = FindControl(dialog, control);
            if (!e || !e->IsVisible()) continue;
            const plat::LParam at =
                plat::MakePointParam(e->screenX + e->width / 2, e->screenY + e->height / 2);
            for (std::uint32_t m :
                 {plat::msg::kMouseMove, plat::msg::kLButtonDown, plat::msg::kLButtonUp})
                frame_->ChildViewProc(plat::Message{frame_->ViewWindow(), m, 0, at});
            Pump();
            return;
        }
        ADD_FAILURE() << "no control " << control << " shows";
    }
    void Play(const Row& row) {
        SCOPED_TRACE("row " + std::to_string(row.number) + " " + row.text);
        switch (row.kind) {
            case Kind::Server:
                Server(row.text);
                break;
            case Kind::Click:
                ClickOn(row.control);
                break;
            case Kind::Land:
                LetCardsLand();
                break;
            case Kind::Reply:
                ASSERT_GT(Sends().size(), replies_) << "not sent";
                EXPECT_EQ(Sends()[replies_++], row.text);
                break;
            case Kind::After: {
                ASSERT_EQ(Sends().size(), replies_) << "sent before its animation ran";
                ASSERT_TRUE(IsMoving(row.moving)) << "nothing moves";
                int ms = 0;
                for (; ms < 30000 && Sends().size() == replies_; ms += 20) {
                    ASSERT_TRUE(IsMoving(row.moving)) << "stopped at " << ms << " ms, unanswered";
                    Pass(20);
                }
                ASSERT_GT(Sends().size(), replies_) << "not sent within " << ms << " ms";
                EXPECT_EQ(Sends()[replies_++], row.text);
                EXPECT_FALSE(IsMoving(row.moving)) << "sent before its animation ended";
                break;
            }
        }
    }

    std::size_t replies_ = 0;
};

// Alice of the script is the member here (free id 10001, from the test's zone library).
TEST_F(ScriptedRound, EveryReplyInOrderAndEachAcknowledgementAfterItsAnimation) {
    const Row rows[] = {
        C(1, "105 0 10001 玩家一"),
        S(2, "142 0 0"),
        C(3, "126 0"),
        S(4,
          "131 0 100 5000 20 Table\x03"
          "1 Room1 0 0 0 0 4 0 0"),
        S(5, "139 2 10001 Alice 0 1002 Bob 0"),
        C(6, "109 10001 20"),
        C(6, "109 1002 20"),
        S(7, "144 10001 1 5 Alice 3 0 10001 0"),
        S(7, "144 1002 1 5 Bob 3 0 1002 0"),
        S(8, "145 10001 0 18 100000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
        S(8, "145 1002 0 18 100000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
        S(9, "205 0 0 4 0 0 0 0 1 1002 0 0"),
        Click(10, 657),
        C(10, "206 1 10001"),
        S(11, "205 0 0 4 0 0 1 10001 1 1002 0 0"),
        S(12, "133"),
        S(13, "156 312"),
        A(14, "158", Moving::Shuffle),
        S(15, "238"),
        Click(16, IDC_BET_CHIP0 + 1),
        Click(16, IDC_BET_CHIP0 + 1),
        Click(16, IDC_BET_OK),
        C(16, "239 0 4 200"),
        S(17, "240 10001 1 200"),
        S(17, "240 1002 2 100"),
        // Both amounts already show on the table: nothing moves, the answers go at once.
        S(18, "241 1 200"),
        C(19, "242 1"),
        S(18, "241 2 100"),
        C(19, "242 2"),
        S(20, "243 1 0 200 100 0"),
        S(21, "154 0 0 0 0 0 1 2 8 24 0 0 0 2 2 10 7 0 0 0 3 0 0 0 0 4 2 49 -1 308 0 0 0 0"),
        A(22, "200 1", Moving::Deal),
        S(23, "254 5"),
        S(24, "226 1 32"),
        Click(25, 2601),
        C(25, "227 4 1 1"),
        S(26, "232 1 229 1 100"),
        A(27, "233 1 229", Moving::InsuranceChips),
        S(28, "226 2 32"),
        S(28, "232 0 229 2 0"),
        C(29, "233 2 229"),
        S(30, "234"),
        S(31, "207 1 0 15 20 1 1 2 8 24 0 0 0"),
        Click(32, 403),
        C(32, "236 3 1 0"),
        S(33, "214 1 0 0 0 308 0"),
        A(34, "215 1", Moving::Split),
        S(35, "210 1 0 3 45 0 306"),
        A(36, "211 1", Moving::Deal),
        S(37, "207 1 0 7 20 1 1 2 8 3 2 24 45 0 0"),
        Click(38, 401),
        C(38, "236 2 1 0"),
        S(39, "218 1 0 26 0 305 0 400"),
        A(40, "219 1", Moving::Deal),
        S(41, "207 1 1 5 20 1 1 3 8 3 26 2 24 45 0 0"),
        Click(42, 400),
        C(42, "236 0 1 1"),
        S(43, "209 1 1 2 0 304 0 0"),
        A(44, "211 1", Moving::Deal),
        S(45, "207 1 1 5 20 1 1 3 8 3 26 3 24 45 2 0 0"),
        Click(46, 402),
        C(46, "236 1 1 1"),
        S(47, "212 1 1"),
        C(48, "213 1"),
        S(49, "207 2 0 5 20 2 1 2 10 7 0 0 0"),
        S(50, "209 2 0 5 0 303 0 0"),
        A(51, "211 1", Moving::Deal),
        S(52, "254 10"),
        S(52, "244 6 0 0 303"),
        S(53, "244 0 0 34 303"),
        Land(53),
        S(54, "244 1 0 21 302"),
        Land(54),
        S(55, "244 2 0 0 302"),
        S(56, "244 5 0 0 302"),
        S(57, "247 0 0 21 20 22 0 0 0 18 0 0 3 3 0 0 0 0 0 0 400 200 0 0 0 0"),
        A(58, "121", Moving::WinLose),
        S(59, "246"),
    };
    Start();
    Event(107, "0212 x");
    for (const Row& row : rows) {
        Play(row);
        if (HasFatalFailure()) return;
    }
    // Nothing more than the script's replies went out.
    EXPECT_EQ(Sends().size(), replies_);
    // Both of the member's hands won once doubled and split: 100000 + 800 + 400 less the bets
    // of 400 and 200 and the insurance of 100. Bob's bust lost his 100.
    EXPECT_EQ(frame_->Players().m_FreeIDToDB[10001].Money(), 100500);
    EXPECT_EQ(frame_->Players().m_FreeIDToDB[1002].Money(), 99900);
    EXPECT_EQ(frame_->Round().m_ServerPhase, PHASE_WAITJOIN);
    EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace

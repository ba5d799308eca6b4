// The people at the table, with the seat panels and the jackpot display built from the build's
// pack: the panels show who sits where with their money as the book moves it and step their
// avatars; the jackpot display comes on first need, rolls its pool, runs its marquee, and a
// seat's win counts into the seat's money.
#include <algorithm>
#include <cstdio>

#include "AllWidgets.h"
#include "picture/text.h"
#include "session_testing.h"

namespace {

using namespace frame_testing;

// An avatar library of one still layer (code 10000) and one blinking strip (30011) of two
// frames; the seat panels' own library serves no player in these tests.
class TwoLayers : public AvatarLibrary {
public:
    bool GetAvatarOrigBmp(int code, int, PicBitmap& bitmap, Point& position) override {
        if (code != 10000) return false;
        bitmap = PicBitmap{4, 4, std::vector<std::uint32_t>(16, 0xFFFFFF)};
        position = Point{80, 2};
        return true;
    }
    bool GetAvatarOrigBmpSet(int code, int, PicBitmap& bitmap, Point& position,
                             int& frameCount) override {
        if (code != 30011) return false;
        bitmap = PicBitmap{8, 4, std::vector<std::uint32_t>(32, 0xFFFFFF)};
        position = Point{80, 2};
        frameCount = 2;
        return true;
    }
    void GetAvatarScript(int code, char* buffer, int size) override {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s",
                      code == 30011 ? "0,100,1,100," : "");
    }
};

class Seats : public SeatedTest {
protected:
    InfoDialog& PanelOf(int seat) { return *frame_->Widgets().m_pInfoDialog[seat]; }
    std::string MoneyOf(int seat) { return PanelOf(seat).m_pMoney->text; }
};

TEST_F(Seats, PanelsShowWhoSitsWhereAndTheMoneyBook) {
    for (int seat = 0; seat < 4; ++seat) {
        ASSERT_NE(frame_->Widgets().m_pInfoDialog[seat].Get(), nullptr);
        EXPECT_FALSE(PanelOf(seat).hidden) << seat;          // a table of four
        EXPECT_FALSE(PanelOf(seat).IsJoinActive()) << seat;  // the member is seated
    }
    const struct {
        int seat, freeid;
        const char *name, *money;
    } seated[] = {{1, 10001, "me", "$ 1,000"}, {2, 1002, "Bob", "$ 500"}};
    for (const auto& s : seated) {
        EXPECT_EQ(PanelOf(s.seat).m_FreeID, s.freeid);
        EXPECT_EQ(PanelOf(s.seat).m_bFilled, 1);
        EXPECT_EQ(PanelOf(s.seat).m_pName->text, s.name);
        EXPECT_EQ(MoneyOf(s.seat), s.money);
        EXPECT_TRUE(PanelOf(s.seat).m_pCaste->IsVisible());
    }
    EXPECT_EQ(PanelOf(0).m_FreeID, -1);
    EXPECT_EQ(PanelOf(3).m_pName->text, " ");

    // Every booking shows on the panels.
    Server("238");
    Server("240 10001 1 200");
    EXPECT_EQ(MoneyOf(1), "$ 800");
    Server("240 1002 2 100");
    EXPECT_EQ(MoneyOf(2), "$ 400");

    // The member stands up: the free seats offer the member their join buttons, Bob's does not.
    Server("246");
    Server("205 0 0 4 0 0 0 0 1 1002 0 0");
    const bool join[] = {true, true, false, true};
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(PanelOf(seat).IsJoinActive(), join[seat]) << seat;
    EXPECT_EQ(PanelOf(1).m_FreeID, -1);
    EXPECT_EQ(PanelOf(1).m_pMoney->text, " ");
    // A one-player table shows panel 2 alone.
    Server("131 0 100 5000 20 T R 0 0 0 0 1 0 0");
    const bool hidden[] = {true, true, false, true};
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(PanelOf(seat).hidden != 0, hidden[seat]) << seat;
}

// A player's record that arrives in a round (from the deal on) shows on the panel as the money at
// the table: the record's money less the bet the player has at stake.
TEST_F(Seats, ARecordThatArrivesInARoundShowsLessTheBetAtStake) {
    Server("238");
    Server("240 10001 1 200");
    Server("240 1002 2 100");
    Server("243 1 0 200 100 0");
    const struct {
        const char* phase;
        int seat;
        const char* record;
        const char* shown;
    } cases[] = {
        {"254 3", 2, "145 1002 0 18 700 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "$ 600"},
        {"254 3", 1, "145 10001 0 18 2000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "$ 1,800"},
        {"254 9", 2, "145 1002 0 18 900 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "$ 800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        Server(c.phase);
        Server(c.record);
        EXPECT_EQ(MoneyOf(c.seat), c.shown);
    }
}

TEST_F(Seats, AnAnimatedAvatarIsSteppedByItsSeatsAction) {
    TwoLayers library;
    InfoDialog& bobs = PanelOf(2);
    bobs.SetAvatarLibrary(&library);
    frame_->SetInfoAvatar(1002, "1002 010000 030011");
    ASSERT_EQ(bobs.m_pFace->Items().size(), 2u);
    EXPECT_TRUE(bobs.m_pFace->IsVisible());
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::AvatarTick2));
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::AvatarTick1));
    const SpriteSet::Item& eyes = *bobs.m_pFace->Items()[1];
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        Pass(60);
        frames.push_back(eyes.frame);
    }
    EXPECT_NE(std::count(frames.begin(), frames.end(), 1), 0);
    EXPECT_NE(std::count(frames.begin(), frames.end(), 0), 0);

    // A still avatar needs no action; a player no panel shows changes no panel.
    frame_->SetInfoAvatar(1002, "1002 010000");
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::AvatarTick2));
    frame_->SetInfoAvatar(4242, "4242 030011");
    EXPECT_EQ(bobs.m_pFace->Items().size(), 1u);
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::AvatarTick2));
    // Nor does anyone's while the table is anonymous.
    frame_->Flags().On(FLAG_ANONYMOUS);
    frame_->SetInfoAvatar(1002, "1002 030011");
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::AvatarTick2));
}

TEST_F(Seats, TheJackpotDisplayComesOnFirstNeed) {
    EXPECT_EQ(frame_->Widgets().m_pJPDlg.Get(), nullptr);  // not a jackpot table
    Server("185 1200000");
    JPDlg2* jackpot = frame_->Widgets().m_pJPDlg.Get();
    ASSERT_NE(jackpot, nullptr);
    EXPECT_FALSE(jackpot->hidden);
    EXPECT_GE(frame_->FindDialog(jackpot), 0);
    EXPECT_TRUE(jackpot->m_pBack[JPDlg2::kPoolLine]->IsVisible());
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::JackpotPoolTick));
    EXPECT_EQ(frame_->Round().m_JackpotPool, 1200000);
    Pass(1000, 40);
    EXPECT_EQ(jackpot->m_pValue[JPDlg2::kPoolLine]->value, 1200000);
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::JackpotPoolTick));
    // The announcement runs three times across the screen, then the marquee's action ends.
    Server("137 Jackpot!");
    EXPECT_EQ(jackpot->m_pMarquee[0]->text, "Jackpot!");
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::JackpotMarqueeTick));
    Pass(3 * 200 * 40, 40);
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::JackpotMarqueeTick));
    EXPECT_FALSE(jackpot->m_pMarqueeBack->IsVisible());
    EXPECT_TRUE(boxes_.boxes.empty());
}

// The server's word that the table has a jackpot loads the display at once.
TEST_F(Seats, AJackpotTableLoadsTheDisplay) {
    Server("131 0 100 5000 20 T R 0 0 0 0 4 1 0");
    ASSERT_NE(frame_->Widgets().m_pJPDlg.Get(), nullptr);
    JPDlg2* jackpot = frame_->Widgets().m_pJPDlg.Get();
    Server("131 0 100 5000 20 T R 0 0 0 0 4 1 0");
    EXPECT_EQ(frame_->Widgets().m_pJPDlg.Get(), jackpot);  // once
}

// The member's blackjack wins the jackpot: when its card lands, the seat's line bursts and counts
// down while the counted part joins the member's money on the panel, and the round's end keeps
// it in the record.
TEST_F(Seats, ASeatsJackpotCountsIntoItsMoney) {
    Server("131 0 100 5000 20 T R 0 0 0 0 4 1 0");
    Server("185 1200000");
    Server("138 JackpotForMe");
    Server("238");
    Server("240 10001 1 200");
    Server("243 1 0 200 0 0");
    Server("154 0 0 0 0 0 1 2 49 59 0 0 0 2 0 0 0 0 3 0 0 0 0 4 2 8 -1 308 1 5000 10001 1");
    EXPECT_EQ(frame_->Round().m_JackpotPool, 1195000);
    EXPECT_EQ(frame_->Money().m_SeatToJP[1], 0);  // not before the roll
    EXPECT_EQ(MoneyOf(1), "$ 800");
    JPDlg2& jackpot = *frame_->Widgets().m_pJPDlg;
    EXPECT_EQ(jackpot.m_pValue[1]->value, 5000);
    EXPECT_FALSE(jackpot.m_pBack[1]->IsVisible());

    // The deal brings the member's second card down: the roll starts, and the deal waits for
    // it.
    board_.clear();
    for (int i = 0; i < 500 && !frame_->HasTimedAction(&CMainFrame::AnimaJackpot2); ++i)
        Pass(20);
    EXPECT_EQ(board_, (Board{{"JackpotForMe", kBoardNotice}}));
    EXPECT_EQ(jackpot.m_pMarquee[0]->text, "JackpotForMe");
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::AnimaJackpot2));
    std::vector<int> shown;
    for (int i = 0; i < 200 && frame_->HasTimedAction(&CMainFrame::AnimaJackpot2); ++i) {
        Pass(40, 40);
        if (shown.empty() || PanelOf(1).shownMoney != shown.back())
            shown.push_back(PanelOf(1).shownMoney);
    }
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::AnimaJackpot2));
    EXPECT_EQ(Sends(), (Strings{}));  // the deal is answered after the roll
    LetCardsLand();
    EXPECT_EQ(Sends(), (Strings{"200 1"}));
    EXPECT_GT(shown.size(), 40u);  // the money rises step by step
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 5800);
    EXPECT_EQ(MoneyOf(1), "$ 5,800");
    EXPECT_EQ(frame_->Money().m_SeatToJP[1], 5000);
    EXPECT_EQ(Played("sound//bj_jp.wav"), 1);
    EXPECT_GE(Played("sound//pkjp_roll.wav"), 50);
    EXPECT_FALSE(jackpot.m_pBack[1]->IsVisible());
    EXPECT_EQ(jackpot.m_pValue[4]->value, 1195000);  // the pool rolled down by the win
    Server("246");
    EXPECT_EQ(frame_->Players().m_FreeIDToDB[10001].Money(), 5800);
    for (int seat : {-1, 4})
        EXPECT_FALSE(frame_->StartSeatJackpot(seat)) << seat;
}

// Without the display no win rolls, so the deal must not wait for one; the jackpot's text still
// runs, on a display loaded for it.
TEST_F(Seats, WithoutTheDisplayNoWinRolls) {
    EXPECT_FALSE(frame_->StartSeatJackpot(1));
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::AnimaJackpot2));
    ASSERT_NE(frame_->Widgets().m_pJPDlg.Get(), nullptr);
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::JackpotMarqueeTick));
}

}  // namespace

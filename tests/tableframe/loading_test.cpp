// The frame's widget loading: one sub-step per UM_LOADGAME, the built widgets listed and shown
// as their loaders say, shells dropped without a word, a damaged file of a built widget
// reported by its loader's box (the deal control dropped when the seat cards it deals to are
// missing), and the panels registered with the screen at the end.
#include <fstream>

#include "AllWidgets.h"
#include "frame_testing.h"
#include "picture/wad.h"
#include "plat/msgbox.h"
#include "ui/screen.h"

namespace {

using namespace frame_testing;
using Strings = std::vector<std::string>;

class Loading : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The room's record is the process's: no table's minimum bet from an earlier test.
        g_ServerInfo = ServerInfo{};
        lobby_.answers[REQUEST_PARAMETER] = "0 0 0";
        frame_ = std::make_unique<CMainFrame>();
        frame_->SetStartCommand(true, false, "R1");
        frame_->UseProfile(plat::MakeMemoryProfile());
    }
    void TearDown() override {
        frame_.reset();
        FrameTest::TearDown();
    }
    // The game folder's resource/ as a folder of its own, each file linked to the build's, so
    // that a test can change one.
    void OwnResourceFolder() {
        const fs::path res = root_ / "game" / "resource";
        fs::remove(res);
        fs::create_directory(res);
        for (const auto& e : fs::directory_iterator(fs::path(QNV_GAME_PACK) / "resource"))
            fs::create_symlink(e.path(), res / e.path().filename());
    }
    // Replaces a file of resource/ by its first bytes.
    void Damage(const std::string& name) {
        const fs::path p = root_ / "game" / "resource" / name;
        const std::string bytes =
            plat::ReadWholeFile((fs::path(QNV_GAME_PACK) / "resource" / name).string())
                .value_or("");
        fs::remove(p);
        std::ofstream(p, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    }
    // Up to the LOAD step's first UM_LOADGAME.
    void StartToLoad() {
        ASSERT_TRUE(frame_->CreateFrame());
        Pump([&] { return frame_->StartupStep() > LOAD; });
    }
    bool Listed(DialogBase* d) const { return d && frame_->FindDialog(d) >= 0; }

    FakeLobby lobby_;
    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(Loading, RunsEverySubStepInOrder) {
    StartToLoad();
    // What stands after each UM_LOADGAME: the message's sub-step and what it loaded.
    struct After {
        int step;
        bool pool, tables, cards, deal, castes, betChip, actions, music, clock, banker, marker;
    };
    std::vector<After> after;
    std::vector<std::uint32_t> seen;
    plat::Message m;
    while (frame_->StartupStep() == QNVAPI && plat::PeekMessage(&m)) {
        seen.push_back(m.id);
        const int step = frame_->LoadingStep();
        plat::DispatchMessage(m);
        if (m.id != UM_LOADGAME) continue;
        auto played = [&] {
            return std::find(sounds_.calls.begin(), sounds_.calls.end(),
                             "load 1 sound//pk_bgmnormal.wav") != sounds_.calls.end();
        };
        after.push_back({step, frame_->Widgets().m_pPoolPic[POOL_JACKPOT_GREY].Get() != nullptr,
                         frame_->Widgets().m_SeatCardPics.tell[5].Get() != nullptr,
                         Listed(frame_->Widgets().m_pSeatCards[3].Get()) &&
                             frame_->Widgets().m_pBankerCards.Get(),
                         Listed(frame_->Widgets().m_pDealCtrl.Get()),
                         frame_->Widgets().m_pCastePic[4].Get() != nullptr,
                         Listed(frame_->Widgets().m_pBetDlg.Get()) &&
                             Listed(frame_->Widgets().m_pChipDlg.Get()),
                         Listed(frame_->Widgets().m_pAutoSelect.Get()), played(),
                         Listed(frame_->Widgets().m_pTimeInfoDlg.Get()),
                         Listed(frame_->Widgets().m_pBankerDlg.Get()),
                         Listed(frame_->Widgets().m_pCurrentSeatCtrl.Get())});
        if (after.size() > 30) break;
    }
    ASSERT_EQ(after.size(), 25u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), UM_LOADGAME), 25);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), UM_INITIALIZE), 1);
    for (int k = 0; k < 25; ++k) {
        const After& a = after[k];
        EXPECT_EQ(a.step, std::min(k, 24)) << k;
        EXPECT_EQ(a.pool, k >= 0) << k;
        EXPECT_EQ(a.tables, k >= 3) << k;
        EXPECT_EQ(a.cards, k >= 3) << k;
        EXPECT_EQ(a.deal, k >= 4) << k;
        EXPECT_EQ(a.castes, k >= 7) << k;
        EXPECT_EQ(a.betChip, k >= 8) << k;
        EXPECT_EQ(a.actions, k >= 10) << k;
        EXPECT_EQ(a.music, k >= 12) << k;
        EXPECT_EQ(a.clock, k >= 13) << k;
        EXPECT_EQ(a.banker, k >= 14) << k;
        EXPECT_EQ(a.marker, k >= 15) << k;
    }
    EXPECT_TRUE(boxes_.boxes.empty());
    // More loading messages change nothing: the loading runs once.
    Pump();
    frame_->WindowProc({frame_->GetSafeHwnd(), UM_LOADGAME, 0, 0});
    EXPECT_EQ(plat::PendingMessageCount(), 0u);

    // The built widgets as their loaders leave them; the shells are gone.
    EXPECT_TRUE(frame_->Widgets().m_pBetDlg->hidden);
    EXPECT_EQ(frame_->Widgets().m_pBetDlg->m_pFinishBtn->GetState(), Button::kDisabled);
    EXPECT_TRUE(frame_->Widgets().m_pChipDlg->hidden);
    EXPECT_FALSE(frame_->Widgets().m_pBankerDlg->hidden);
    EXPECT_EQ(frame_->Widgets().m_pBetDlg->ChipSet(), 0);  // no minimum bet yet
    EXPECT_FALSE(frame_->Widgets().m_pFunction->hidden);
    EXPECT_FALSE(frame_->Widgets().m_pChatInfoDlg->hidden);
    EXPECT_TRUE(frame_->Widgets().m_pEmotionCtrl->hidden);  // drawn, but never takes input
    EXPECT_FALSE(frame_->Widgets().m_pDealCtrl->hidden);    // shown, its pictures hidden
    EXPECT_FALSE(frame_->Widgets().m_pBankerCards->hidden);
    EXPECT_EQ(frame_->FindDialog(frame_->Widgets().m_pBankerCards.Get()), -1);  // it takes no input
    // The turn's widgets: the action panel shown with nothing on it, the clock shown and
    // started with its limit panel collapsed, the seat marker without circles, stepped.
    AutoSelect* actions = frame_->Widgets().m_pAutoSelect.Get();
    EXPECT_FALSE(actions->hidden);
    EXPECT_FALSE(actions->m_pBack->IsVisible());
    for (auto& button : actions->m_pButton)
        EXPECT_FALSE(button->IsVisible());
    TimeInfoDlg* clock = frame_->Widgets().m_pTimeInfoDlg.Get();
    EXPECT_FALSE(clock->hidden);
    EXPECT_TRUE(clock->m_Started);
    EXPECT_EQ(clock->LimitWidth(), 0);
    EXPECT_FALSE(clock->IsLimitIn());
    CurrentSeatCtrl* marker = frame_->Widgets().m_pCurrentSeatCtrl.Get();
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_FALSE(marker->m_pCircle2[seat]->IsVisible()) << seat;
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::CircleTick));
    // The seat panels are built, hidden, with the ids the frame gives their elements.
    for (int seat = 0; seat < 4; ++seat) {
        const InfoDialog* panel = frame_->Widgets().m_pInfoDialog[seat].Get();
        ASSERT_NE(panel, nullptr) << seat;
        EXPECT_TRUE(panel->hidden) << seat;
        EXPECT_EQ(panel->m_pJoinBtn->id, 656 + seat);
        EXPECT_EQ(panel->m_pMoney->id, 661 + 10 * seat);
        EXPECT_EQ(panel->m_pFace->id, 670 + 10 * seat);
    }
    // The exit button waits for a player; the shoe waits for the first shuffle.
    ASSERT_NE(frame_->Widgets().m_pExitDlg.Get(), nullptr);
    EXPECT_FALSE(frame_->Widgets().m_pExitDlg->hidden);
    EXPECT_FALSE(frame_->Widgets().m_pExitDlg->IsExitUsable());
    EXPECT_FALSE(frame_->Widgets().m_pExitDlg->IsShoeShown());
    // The screen: the five card rows at the bottom, the four self-registered panels, the
    // thirteen registered at the end of loading in their order, the overlay raised above them.
    std::vector<Element*> entries;
    for (const auto& e : frame_->Widgets().m_pScreen->Entries())
        entries.push_back(e.element);
    ASSERT_EQ(entries.size(), 24u);
    EXPECT_EQ(entries.front(), frame_->Widgets().m_pBankerCards->panel.Get());
    EXPECT_EQ(std::vector<Element*>(entries.begin() + 9, entries.end()),
              (std::vector<Element*>{frame_->Widgets().m_pInfoDialog[0]->panel.Get(),
                                     frame_->Widgets().m_pInfoDialog[1]->panel.Get(),
                                     frame_->Widgets().m_pInfoDialog[2]->panel.Get(),
                                     frame_->Widgets().m_pInfoDialog[3]->panel.Get(),
                                     frame_->Widgets().m_pChatInfoDlg->panel.Get(),
                                     frame_->Widgets().m_pFunction->panel.Get(),
                                     frame_->Widgets().m_pExitDlg->panel.Get(),
                                     actions->panel.Get(), clock->panel.Get(), marker->panel.Get(),
                                     frame_->Widgets().m_pEffectCtrl->panel.Get(),
                                     frame_->Widgets().m_pMiracleCtrl->panel.Get(),
                                     frame_->Widgets().m_pPhraseCtrl->panel.Get(),
                                     frame_->Widgets().m_pEmotionCtrl->panel.Get(),
                                     frame_->Widgets().m_pLoadingCtrl->panel.Get()}));
    const std::size_t listed = frame_->Dialogs().size();
    EXPECT_EQ(frame_->FindDialog(frame_->Widgets().m_pLoadingCtrl.Get()),
              static_cast<int>(listed) - 1);

    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(Loading, RegistersThePanelsAtTheEndInTheirOrder) {
    StartToLoad();
    Pump([&] { return frame_->LoadingStep() == 24; });
    // Widgets that stand built by now (shells here: their panels are what counts).
    Screen* screen = frame_->Widgets().m_pScreen.Get();
    frame_->Widgets().m_pInfoDialog[1].Assign(new InfoDialog(screen, IDD_SEATINFO0 + 1));
    frame_->Widgets().m_pChatInfoDlg.Assign(new ChatInfoDlg(screen, IDD_CHATINFO));
    frame_->Widgets().m_pFunction.Assign(new Function(screen, IDD_FUNCTION));
    frame_->Widgets().m_pEmotionCtrl.Assign(new EmotionCtrl(screen, IDD_EMOTIONCTRL));
    frame_->Widgets().m_pExitDlg.Assign(new ExitDlg(screen, IDD_EXIT));
    const std::size_t before = screen->Entries().size();
    Pump([&] { return frame_->StartupStep() > QNVAPI; });
    std::vector<Element*> order;
    for (const auto& e : screen->Entries())
        order.push_back(e.element);
    ASSERT_EQ(order.size(), before + 19);
    // The card rows are shown by the base Show, one after the other: each below every other
    // panel, so the banker's lies lowest.
    const std::vector<Element*> head(order.begin(), order.begin() + 5);
    EXPECT_EQ(head, (std::vector<Element*>{frame_->Widgets().m_pBankerCards->panel.Get(),
                                           frame_->Widgets().m_pSeatCards[3]->panel.Get(),
                                           frame_->Widgets().m_pSeatCards[2]->panel.Get(),
                                           frame_->Widgets().m_pSeatCards[1]->panel.Get(),
                                           frame_->Widgets().m_pSeatCards[0]->panel.Get()}));
    EXPECT_FALSE(frame_->Widgets().m_pSeatCards[2]->hidden);
    const std::vector<Element*> tail(order.end() - 15, order.end());
    EXPECT_EQ(tail, (std::vector<Element*>{frame_->Widgets().m_pInfoDialog[0]->panel.Get(),
                                           frame_->Widgets().m_pInfoDialog[1]->panel.Get(),
                                           frame_->Widgets().m_pInfoDialog[2]->panel.Get(),
                                           frame_->Widgets().m_pInfoDialog[3]->panel.Get(),
                                           frame_->Widgets().m_pChatInfoDlg->panel.Get(),
                                           frame_->Widgets().m_pFunction->panel.Get(),
                                           frame_->Widgets().m_pExitDlg->panel.Get(),
                                           frame_->Widgets().m_pAutoSelect->panel.Get(),
                                           frame_->Widgets().m_pTimeInfoDlg->panel.Get(),
                                           frame_->Widgets().m_pCurrentSeatCtrl->panel.Get(),
                                           frame_->Widgets().m_pEffectCtrl->panel.Get(),
                                           frame_->Widgets().m_pMiracleCtrl->panel.Get(),
                                           frame_->Widgets().m_pPhraseCtrl->panel.Get(),
                                           frame_->Widgets().m_pEmotionCtrl->panel.Get(),
                                           frame_->Widgets().m_pLoadingCtrl->panel.Get()}));
}

TEST_F(Loading, ADamagedFileOfABuiltWidgetShowsItsLoadersBox) {
    const std::string hall = HallTitle;
    const struct {
        const char* file;
        bool remove;
        Strings boxes;
    } cases[] = {
        {"bankerdlg.wad", false, {"ERROR|load banker dialog fail!!"}},
        {"betdlg.wad", false, {"ERROR|load bet dialog fail!!"}},
        {"chipdlg.wad", true, {"ERROR|load chip dialog fail!!"}},
        // Without the card sheets no row is built, and the deal has nowhere to deal to.
        {"pool.wad",
         true,
         {hall + "|load pool.wad fail!!", "ERROR|seat0 card load fail!!",
          "ERROR|seatcard dialog is empty!!"}},
        {"exitdlg.wad", false, {"ERROR|load exitdlg fail!!"}},
        {"autoselect.wad", false, {"ERROR|load autoselect fail!!"}},
        {"timeinfo.wad", true, {"ERROR|timeinfo load fail!!"}},
        {"currentctrl.wad", false, {"ERROR|current ctrl load fail!!"}},
        // Without their caste pictures the seat panels do not build: the first one says so,
        // and the loader stops there.
        {"caste.wad",
         true,
         {hall + "|load caste.wad fail!!", hall + "|load castepic fail!!",
          hall + "|load castepic fail!!", hall + "|load castepic fail!!",
          hall + "|load castepic fail!!", hall + "|load castepic fail!!",
          "ERROR|load other info 0 fail!!"}},
        {"seatinfo2.wad", true, {"ERROR|load other info 2 fail!!"}},
        // The seat cards' pictures are not reported, the rows that need them are.
        {"seatcardres.wad",
         true,
         {"ERROR|seat0 card load fail!!", "ERROR|seatcard dialog is empty!!"}},
        // Seat 2's row stops the rows there (the same box for every seat).
        {"seatcard2.wad",
         true,
         {"ERROR|seat0 card load fail!!", "ERROR|seatcard dialog is empty!!"}},
        {"bankercard.wad", false, {"ERROR|banker card load fail!!"}},
        {"dealctrl2.wad", false, {"ERROR|load  deal ctrl 2 fail!!"}},
        {"function.wad", true, {"ERROR|load funtiondlg fail!!"}},
        {"chatinfo.wad", false, {"ERROR|load chatinfo fail!!"}},
        {"effectctrl.wad", true, {"ERROR|effect ctrl load fail!!"}},
        {"miraclectrl.wad", false, {"ERROR|miracle ctrl load fail!!"}},
        {"phrasectrl.wad", true, {}},  // the phrase bubbles fail silently
        {"emoctrl.wad", true, {"ERROR|emotion ctrl load fail!!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OwnResourceFolder();
        if (c.remove)
            fs::remove(root_ / "game" / "resource" / c.file);
        else
            Damage(c.file);
        boxes_.boxes.clear();
        frame_ = std::make_unique<CMainFrame>();
        frame_->SetStartCommand(true, false, "R1");
        frame_->UseProfile(plat::MakeMemoryProfile());
        ASSERT_TRUE(frame_->CreateFrame());
        Pump([&] { return frame_->StartupStep() > QNVAPI; });
        EXPECT_EQ(boxes_.boxes, c.boxes);
        // A widget that failed is gone: off the list and the screen.
        const std::initializer_list<DialogBase*> widgets = {
            frame_->Widgets().m_pBankerDlg.Get(),    frame_->Widgets().m_pBetDlg.Get(),
            frame_->Widgets().m_pChipDlg.Get(),      frame_->Widgets().m_pAutoSelect.Get(),
            frame_->Widgets().m_pTimeInfoDlg.Get(),  frame_->Widgets().m_pCurrentSeatCtrl.Get(),
            frame_->Widgets().m_pChatInfoDlg.Get(),  frame_->Widgets().m_pFunction.Get(),
            frame_->Widgets().m_pEffectCtrl.Get(),   frame_->Widgets().m_pMiracleCtrl.Get(),
            frame_->Widgets().m_pPhraseCtrl.Get(),   frame_->Widgets().m_pEmotionCtrl.Get(),
            frame_->Widgets().m_pDealCtrl.Get(),     frame_->Widgets().m_pSeatCards[0].Get(),
            frame_->Widgets().m_pSeatCards[1].Get(), frame_->Widgets().m_pSeatCards[2].Get(),
            frame_->Widgets().m_pSeatCards[3].Get(), frame_->Widgets().m_pExitDlg.Get()};
        std::size_t built = 0;
        for (DialogBase* d : widgets) {
            EXPECT_TRUE(!d || Listed(d));
            built += d ? 1 : 0;
        }
        built += frame_->Widgets().m_pBankerCards.Get() ? 1 : 0;
        for (auto& panel : frame_->Widgets().m_pInfoDialog)
            built += panel.Get() ? 1 : 0;
        // With the overlay.
        EXPECT_EQ(frame_->Widgets().m_pScreen->Entries().size(), built + 1);
        frame_.reset();
        Pump();
        fs::remove_all(root_ / "game" / "resource");
    }
}

TEST_F(Loading, SeatCardPictureCountsBeyondTheTablesEndTheReading) {
    OwnResourceFolder();
    ASSERT_TRUE(frame_->CreateFrame());
    // The build's archive with its script as the case has it.
    const fs::path archive = root_ / "game" / "resource" / "seatcardres.wad";
    WadFile build;
    ASSERT_TRUE(build.Open((fs::path(QNV_GAME_PACK) / "resource" / "seatcardres.wad").c_str()));
    const std::string script = build.ReadText("seatcardres.scp");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = script;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const struct {
        std::string name, script;
        bool effects, scores, tells;
    } cases[] = {
        {"whole", script, true, true, true},
        {"a tenth frame", replaced("EFFECTPIC = 4 6 6 6 6", "EFFECTPIC = 4 6 6 6 10"), false, false,
         false},
        {"a fifth row", replaced("EFFECTPIC = 4 6 6 6 6", "EFFECTPIC = 5 6 6 6 6"), false, false,
         false},
        {"a negative count", replaced("SCOREPIC = 3 5 5 5", "SCOREPIC = 3 5 -1 5"), true, false,
         false},
        {"a template of text", replaced("seat_effect0_%d.bmp", "seat_effect0_%s.bmp"), false, false,
         false},
        {"a template of two numbers", replaced("seat_score1_%d.bmp", "seat_score1_%d_%d.bmp"), true,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::uint8_t>> keep;
        std::vector<WadSource> entries;
        for (std::uint32_t i = 0; i < build.Count(); ++i) {
            const WadEntry& e = build.Entries()[i];
            const std::uint8_t* raw = build.ReadRaw(e.name);
            keep.push_back(std::string(e.name) == "seatcardres.scp"
                               ? std::vector<std::uint8_t>(c.script.begin(), c.script.end())
                               : std::vector<std::uint8_t>(raw, raw + e.size));
        }
        for (std::uint32_t i = 0; i < build.Count(); ++i)
            entries.push_back({build.Entries()[i].name, keep[i]});
        fs::remove(archive);
        ASSERT_TRUE(WadWriteFile(archive.c_str(), entries));
        for (auto& row : frame_->Widgets().m_SeatCardPics.effect)
            for (auto& p : row)
                p.Reset();
        frame_->Widgets().m_SeatCardPics.score[2][4].Reset();
        frame_->Widgets().m_SeatCardPics.tell[5].Reset();
        std::string error;
        frame_->Widgets().m_SeatCardPics.Load(kSeatCardResArchive, error);
        EXPECT_EQ(frame_->Widgets().m_SeatCardPics.effect[3][5].Get() != nullptr, c.effects);
        EXPECT_EQ(frame_->Widgets().m_SeatCardPics.score[2][4].Get() != nullptr, c.scores);
        EXPECT_EQ(frame_->Widgets().m_SeatCardPics.tell[5].Get() != nullptr, c.tells);
        EXPECT_EQ(frame_->Widgets().m_SeatCardPics.effect[0][6].Get(),
                  nullptr);  // beyond the six frames
    }
    EXPECT_TRUE(boxes_.boxes.empty());  // none of this is reported
}

}  // namespace

#include <climits>

#include "InfoDialog.h"
#include "WidgetScript.h"
#include "WidgetTable.h"
#include "avatar_testing.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//seatinfo0.scp";

class SeatPanel : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WriteArchive("caste.wad");
        WadFile castes;
        ASSERT_TRUE(castes.Open("resource/caste.wad"));
        for (int c = 0; c < InfoDialog::kCastes; ++c) {
            const PictureFiles names = CastePicture(c);
            ASSERT_TRUE(castePic_[c].LoadFromWadKeyed(&castes, names.colour.c_str(),
                                                      names.alpha.c_str(), 0, kWidgetMaskKey, 1));
            castes_[c] = &castePic_[c];
        }
        avatars_.LoadPack();
    }
    // The generator's panel of seat 0, with its script as edit leaves it.
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("seatinfo0.wad", edit);
        panel_ = std::make_unique<InfoDialog>(&screen_, IDD_SEATINFO0);
        panel_->SetAvatarLibrary(&avatars_);
        if (!panel_->Create(kPath, castes_)) return false;
        screen_.AddEntry(panel_->panel.Get(), CHILD_PANEL);
        return true;
    }
    std::vector<int> Drawn() const {
        std::vector<int> out;
        for (const auto& item : panel_->m_pFace->Items())
            out.push_back(item->itemId);
        return out;
    }
    const SpriteSet::Item* Item(int code) const {
        for (const auto& item : panel_->m_pFace->Items())
            if (item->itemId == code) return item.get();
        return nullptr;
    }
    // A player as the frame fills the panel.
    void Fill(const char* name, int money, int caste, const char* avatar) {
        panel_->SetName(name);
        panel_->SetMoney(money, 0);
        panel_->SetAvatar(avatar);
        panel_->SetCaste(caste);
    }

    Image castePic_[InfoDialog::kCastes];
    Image* castes_[InfoDialog::kCastes] = {};
    FakeAvatars avatars_;
    std::unique_ptr<InfoDialog> panel_;
};

// Every layer kind of the pack, the lower body and the accessories included.
constexpr const char* kCarol =
    "000030 010030 020030 030001 620010 630000 750000 760000 900010 "
    "950001";

TEST_F(SeatPanel, CreateBuildsFromTheGeneratedPackAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_FALSE(panel_->hidden);  // the frame hides it after loading
    EXPECT_EQ(panel_->panel->origin.x, 405);
    EXPECT_EQ(panel_->panel->origin.y, 496);
    // Cleaned: no player, blank labels, the face and the badge hidden, the join button
    // disabled; the second badge keeps caste 0's frame.
    EXPECT_EQ(panel_->m_FreeID, -1);
    EXPECT_EQ(panel_->m_FaceImgStatus, -1);
    EXPECT_EQ(panel_->m_bFilled, 0);
    EXPECT_EQ(panel_->m_pName->text, " ");
    EXPECT_EQ(panel_->m_pMoney->text, " ");
    EXPECT_FALSE(panel_->m_pFace->IsVisible());
    EXPECT_FALSE(panel_->m_pCaste->IsVisible());
    EXPECT_TRUE(panel_->m_pCaste2->IsVisible());
    EXPECT_EQ(panel_->m_pCaste2->image, castes_[0]);
    EXPECT_EQ(panel_->m_pJoinBtn->GetState(), Button::kDisabled);
    EXPECT_EQ(panel_->m_pJoinBtn->id, 656);
    EXPECT_FALSE(panel_->IsJoinActive());
    for (const SeatItemSlot& slot : panel_->m_SeatItems)
        EXPECT_EQ(slot.itemCode, -1);
    EXPECT_STREQ(FindWidget(IDD_SEATINFO0 + 2)->failText, "load other info 2 fail!!");

    const std::vector<ScriptEdit> cases = BrokenScripts(
        {"GROUP", "SHADOW_PIC", "SHADOW_IMG", "FACE_IMG", "CASTE_IMG", "CASTE_OFFSET", "NAME_LAB",
         "MONEY_LAB", "JOIN_PIC", "JOIN_BTN"},
        {
            {"JOIN_BTN", "47 26 96 0"},  // no frame height
            {"JOIN_BTN", "47 26 96"},
            {"CASTE_OFFSET", "5"},
            {"SHADOW_PIC", "resource/seat_shadow.bmp"},
            {"JOIN_PIC", "resource/" + std::string(120, 'j') + ".bmp resource/seat_joina.bmp"},
            {"SHADOW_PIC", "resource/seat_shadow.bmp resource/nowhere.bmp"},
        });
    for (const ScriptEdit& c : cases)
        EXPECT_FALSE(Build(c.edit)) << c.name;

    // A picture missing from the archive; a caste picture the frame could not load.
    WriteArchive("seatinfo0.wad", {}, {"seat_join.bmp"});
    InfoDialog missing(&screen_, IDD_SEATINFO0);
    EXPECT_FALSE(missing.Create(kPath, castes_));
    WriteArchive("seatinfo0.wad");
    for (int c = 0; c < InfoDialog::kCastes; ++c) {
        Image* castes[InfoDialog::kCastes] = {castes_[0], castes_[1], castes_[2], castes_[3],
                                              castes_[4]};
        Image empty;
        castes[c] = c % 2 ? nullptr : &empty;
        InfoDialog noCaste(&screen_, IDD_SEATINFO0);
        EXPECT_FALSE(noCaste.Create(kPath, castes)) << c;
    }
    InfoDialog noCastes(&screen_, IDD_SEATINFO0);
    EXPECT_FALSE(noCastes.Create(kPath, nullptr));

    // Loose files, without the archive.
    fs::remove("resource/seatinfo0.wad");
    WriteLoose("seatinfo0.wad");
    InfoDialog loose(&screen_, IDD_SEATINFO0);
    EXPECT_TRUE(loose.Create("resource/seatinfo0.scp", castes_));
}

TEST_F(SeatPanel, MoneyIsShownWithItsThousandsSeparated) {
    ASSERT_TRUE(Build());
    const struct {
        int money;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {4500, "4,500"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {1234567, "1,234,567"},
        {INT_MAX, "2,147,483,647"},
        {-1, "-1"},
        {-123, "-123"},
        {-1000, "-1,000"},
        {-1234, "-1,234"},
        {-999999, "-999,999"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InfoDialog::FormatMoney(c.money), c.text) << c.money;
        panel_->SetMoney(c.money, 250);
        EXPECT_EQ(panel_->m_pMoney->text, std::string("$ ") + c.text) << c.money;
        EXPECT_EQ(panel_->shownMoney, c.money);
        EXPECT_EQ(panel_->shownChange, 250);
    }
}

TEST_F(SeatPanel, OperationsShowAndHideTheirElements) {
    ASSERT_TRUE(Build());
    Fill("Carol", 1234567, 2, kCarol);
    EXPECT_EQ(panel_->m_pName->text, "Carol");
    EXPECT_TRUE(panel_->m_pCaste->IsVisible());
    EXPECT_EQ(panel_->m_pCaste->image, castes_[2]);
    // Castes outside 0..4 change nothing.
    for (int caste : {5, -1, 100}) {
        panel_->SetCaste(caste);
        EXPECT_EQ(panel_->m_pCaste->image, castes_[2]) << caste;
    }
    panel_->SetCaste(4);
    EXPECT_EQ(panel_->m_pCaste->image, castes_[4]);

    auto shown = [&] {
        return std::vector<bool>{panel_->m_pShadow->IsVisible(), panel_->m_pName->IsVisible(),
                                 panel_->m_pMoney->IsVisible(), panel_->m_pFace->IsVisible()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true}));
    panel_->HideNameMoneyFace();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));
    panel_->ShowInfo();  // the face shows only while the avatar is its face
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false}));
    panel_->HideInfo();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));
    panel_->SetInfoAlpha(100);
    EXPECT_EQ(panel_->m_pFace->alpha, 100);
    EXPECT_EQ(panel_->m_pShadow->alpha, 100);
    EXPECT_EQ(panel_->m_pCaste->alpha, 255);

    // The join button: shown and enabled, or hidden and disabled; cleaning disables it.
    panel_->SetJoinActive(true);
    EXPECT_TRUE(panel_->IsJoinActive());
    EXPECT_EQ(panel_->m_pJoinBtn->GetState(), Button::kNormal);
    panel_->SetJoinActive(false);
    EXPECT_FALSE(panel_->m_pJoinBtn->IsVisible());
    panel_->SetJoinActive(true);
    panel_->m_FreeID = 1003;
    panel_->m_bFilled = 1;
    panel_->Clean();
    EXPECT_EQ(panel_->m_pJoinBtn->GetState(), Button::kDisabled);
    EXPECT_FALSE(panel_->IsJoinActive());
    EXPECT_EQ(panel_->m_FreeID, -1);
    EXPECT_EQ(panel_->m_bFilled, 0);
    EXPECT_FALSE(panel_->m_pCaste->IsVisible());
    EXPECT_EQ(panel_->m_pCaste->image, castes_[0]);
    // The face's pictures go with the player; its layer list waits for the next avatar.
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(panel_->m_pAvatarCtrl->LayerSize(), 6);

    panel_->SetControlIds(659, 691, 700);
    EXPECT_EQ(panel_->m_pJoinBtn->id, 659);
    EXPECT_EQ(panel_->m_pMoney->id, 691);
    EXPECT_EQ(panel_->m_pFace->id, 700);
}

// The bust view: the lower body goes, the accessories of the whole figure come down 30 pixels.
TEST_F(SeatPanel, TheAvatarShowsTheBust) {
    ASSERT_TRUE(Build());
    panel_->SetAvatar(kCarol);
    EXPECT_EQ(Drawn(), (std::vector<int>{30, 10030, 20030, 30001, 900010, 950001}));
    const SpriteSet::Item* head = Item(10030);
    EXPECT_EQ(Item(900010)->destY, head->destY + 30);
    EXPECT_EQ(Item(950001)->destY, head->destY + 30);
    EXPECT_EQ(head->destX, 405);  // the avatar's (80, 2) at the face's corner
    EXPECT_EQ(head->destY, 496);
    EXPECT_TRUE(panel_->IsAvatarAnimated());
    EXPECT_TRUE(panel_->m_pFace->IsVisible());
    EXPECT_TRUE(panel_->m_pShadow->IsVisible());

    // Replaced by another avatar: nothing of the first one stays.
    panel_->SetAvatar("010010 750000 750000 900000");
    EXPECT_EQ(Drawn(), (std::vector<int>{10010, 900000}));
    EXPECT_FALSE(panel_->IsAvatarAnimated());

    // An avatar of no layer hides the face, not the shadow.
    panel_->SetAvatar("");
    EXPECT_FALSE(panel_->m_pFace->IsVisible());
    EXPECT_TRUE(panel_->m_pShadow->IsVisible());

    // The face's status decides: a computer's or a player's own face hides the avatar.
    const struct {
        int status;
        bool face;
    } statuses[] = {{InfoDialog::FACESTATUS_LOADING, true},
                    {InfoDialog::FACESTATUS_COMPUTER, false},
                    {InfoDialog::FACESTATUS_CUSTOM, false},
                    {-1, true}};
    for (const auto& s : statuses) {
        panel_->m_FaceImgStatus = s.status;
        panel_->SetAvatar(kCarol);
        EXPECT_EQ(panel_->m_pFace->IsVisible(), s.face) << s.status;
    }
    // After Clean (status -1) the avatar shows, and ShowInfo hides it again.
    panel_->Clean();
    panel_->SetAvatar(kCarol);
    EXPECT_TRUE(panel_->m_pFace->IsVisible());
    panel_->ShowInfo();
    EXPECT_FALSE(panel_->m_pFace->IsVisible());
}

// The badge is moved by CASTE_OFFSET and cut where it would leave the screen's sides, by its
// own width.
TEST_F(SeatPanel, TheBadgeIsCutAtTheScreenSides) {
    const struct {
        const char* group;
        const char* offset;
        int x, y, srcX, srcW;
    } cases[] = {
        {"10 300 190 100", "5 3", 15, 379, 0, 178},
        {"0 300 190 100", "-20 0", 0, 376, 20, 158},  // from its 21st column, 158 wide
        {"-100 300 190 100", "0 0", 0, 376, 100, 78},
        {"700 300 190 100", "0 0", 700, 376, 0, 99},  // the screen's last column stays
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Build([&](std::string s) {
            return WithValue(WithValue(s, "GROUP", c.group), "CASTE_OFFSET", c.offset);
        }));
        for (const Picture* badge : {panel_->m_pCaste.Get(), panel_->m_pCaste2.Get()}) {
            EXPECT_EQ(badge->screenX, c.x) << c.group;
            EXPECT_EQ(badge->screenY, c.y) << c.group;
            EXPECT_EQ(badge->srcX, c.srcX) << c.group;
            EXPECT_EQ(badge->srcW, c.srcW) << c.group;
        }
    }
    // A badge narrower than the layout's 178 pixels is never read past its end.
    PicBitmap colour{100, 24, std::vector<std::uint32_t>(2400, 0xC0C0C0)};
    PicBitmap alpha{100, 24, std::vector<std::uint32_t>(2400, 0xFFFFFF)};
    Image narrow[InfoDialog::kCastes];
    for (int c = 0; c < InfoDialog::kCastes; ++c) {
        ASSERT_TRUE(narrow[c].LoadFromBitmaps(&colour, &alpha));
        castes_[c] = &narrow[c];
    }
    ASSERT_TRUE(Build([](std::string s) {
        return WithValue(WithValue(s, "GROUP", "0 300 190 100"), "CASTE_OFFSET", "-20 0");
    }));
    EXPECT_EQ(panel_->m_pCaste->srcX, 20);
    EXPECT_EQ(panel_->m_pCaste->srcW, 80);
    screen_.Render();  // drawn within the picture (the sanitizer build checks)
}

TEST_F(SeatPanel, GoldenPanels) {
    ASSERT_TRUE(Build());
    Fill("Carol", 1234567, 2, kCarol);
    panel_->SetJoinActive(false);  // a seated seat's, as the frame's rule leaves it
    panel_->m_pAvatarCtrl->Tick(1);
    EXPECT_EQ(CompareGolden("seat_filled", screen_), "");
    panel_->SetMoney(-2500, 0);
    panel_->SetCaste(4);
    panel_->m_pAvatarCtrl->random = [] { return 0u; };
    // The eyes close for a blink: their frame 2, 80 ms after frame 1.
    for (std::uint32_t now : {3002u, 3083u})
        panel_->m_pAvatarCtrl->Tick(now);
    EXPECT_EQ(CompareGolden("seat_blink", screen_), "");
    panel_->Clean();
    panel_->SetJoinActive(true);
    EXPECT_EQ(CompareGolden("seat_free", screen_), "");
}

}  // namespace

#include "AutoSelect.h"
#include "InsuranceDlg.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource\\insurancedlg.scp";

class Insurance : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("insurancedlg.wad", edit, drop);
        offer_ = std::make_unique<InsuranceDlg>(&screen_, IDD_INSURANCE);
        return offer_->Create(kPath);
    }
    // What shows: the two captions and the four buttons, and which buttons take clicks.
    struct Look {
        bool insurCaption, evenCaption;
        std::array<bool, 4> shown, enabled;
        bool operator==(const Look&) const = default;
    };
    Look Seen() const {
        Look l{offer_->m_pInsurCaption->IsVisible(), offer_->m_pEvenCaption->IsVisible(), {}, {}};
        for (int k = 0; k < 4; ++k) {
            l.shown[k] = offer_->m_pButton[k]->IsVisible();
            l.enabled[k] = offer_->m_pButton[k]->GetState() != Button::kDisabled;
        }
        return l;
    }

    std::unique_ptr<InsuranceDlg> offer_;
};

// Which of the four buttons: the insurance pair, the even-money pair, all, none.
constexpr std::array<bool, 4> kInsurPair = {true, true, false, false};
constexpr std::array<bool, 4> kEvenPair = {false, false, true, true};
constexpr std::array<bool, 4> kAll = {true, true, true, true};
constexpr std::array<bool, 4> kNone = {false, false, false, false};

TEST_F(Insurance, CreateBuildsTheOfferAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(screen_.Count(), 1);  // its constructor lists its panel
    EXPECT_STREQ(FindWidget(IDD_INSURANCE)->failText, "load insur dialog fail!!");
    EXPECT_EQ(Seen(), (Look{true, true, kAll, kAll}));
    EXPECT_TRUE(offer_->m_pBack->IsVisible());
    // The back fills the dialog.
    EXPECT_EQ(offer_->m_pBack->rect.Width(), offer_->panel->rect.Width());
    EXPECT_EQ(offer_->m_pBack->rect.Height(), offer_->panel->rect.Height());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(offer_->m_pButton[k]->id, 2601 + k);

    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key : {"GROUP", "BACK_IMG", "INSUR_IMG", "EVEN_IMG", "INSUR_BTN",
                            "INSUR_NO_BTN", "EVEN_BTN", "EVEN_NO_BTN"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    cases.push_back({"a back without its alpha", [](std::string s) {
                         return WithValue(s, "BACK_IMG", "resource/insur_back.bmp");
                     }});
    cases.push_back({"a caption without its rectangle", [](std::string s) {
                         return WithValue(s, "EVEN_IMG",
                                          "resource/even_caption.bmp resource/even_captiona.bmp");
                     }});
    cases.push_back({"a button of no height", [](std::string s) {
                         return WithValue(
                             s, "EVEN_NO_BTN",
                             "138 80 100 0 resource/even_no.bmp resource/even_noa.bmp");
                     }});
    cases.push_back({"a caption that is nowhere", [](std::string s) {
                         return WithValue(s, "INSUR_IMG",
                                          "10 10 240 56 resource/none.bmp resource/nonea.bmp");
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    EXPECT_FALSE(Build({}, {"insur_noa.bmp"}));
}

TEST_F(Insurance, TheFlagChoosesTheOfferAndMoneyPlaysNoPart) {
    ASSERT_TRUE(Build());
    const struct {
        int flag, money, bet;
        Look look;  // after this call, in sequence
    } steps[] = {
        {0x20, 1000, 200, {true, false, kInsurPair, kAll}},
        {0x40, 1000, 200, {false, true, kEvenPair, kAll}},
        {0x60, 0, 0, {true, false, kInsurPair, kAll}},    // insurance wins over even money
        {1, 1000, 200, {true, false, kInsurPair, kAll}},  // nothing offered: nothing changes
        {0, 0, 0, {true, false, kInsurPair, kAll}},
        {0x40 | 0x1F, -5, 1 << 30, {false, true, kEvenPair, kAll}},
        {0x20, 0, 1000, {true, false, kInsurPair, kAll}},  // however short the money
    };
    for (const auto& s : steps) {
        offer_->ShowDoMode(s.flag, s.money, s.bet);
        EXPECT_EQ(Seen(), s.look) << s.flag;
        EXPECT_TRUE(offer_->m_pBack->IsVisible());
    }
}

TEST_F(Insurance, AnAnswerDisablesTheButtonsUntilTheNextOffer) {
    ASSERT_TRUE(Build());
    offer_->ShowDoMode(0x40, 100, 100);
    // The frame answers a click by disabling all four.
    for (auto& b : offer_->m_pButton)
        b->Disable();
    EXPECT_EQ(Seen(), (Look{false, true, kEvenPair, kNone}));
    offer_->ShowDoMode(0x40, 100, 100);
    EXPECT_EQ(Seen(), (Look{false, true, kEvenPair, {false, false, true, true}}));
    const Button& yes = *offer_->m_pButton[InsuranceDlg::EVEN_YES];
    EXPECT_EQ(offer_->panel->HitTest(yes.screenX + 20, yes.screenY + 10), &yes);
}

TEST_F(Insurance, GoldenPictures) {
    ASSERT_TRUE(Build());
    offer_->Show();
    offer_->ShowDoMode(0x20, 0, 0);
    EXPECT_EQ(CompareGolden("insurance_offer", screen_), "");
    offer_->ShowDoMode(0x40, 0, 0);
    offer_->m_pButton[InsuranceDlg::EVEN_NO]->Disable();
    EXPECT_EQ(CompareGolden("insurance_evenmoney", screen_), "");
}

// The turn's action buttons come right after the offer goes: a click aimed at an answer that
// comes too late must not land on an action (a late 不買 must not surrender a hand). Over the
// generator's two scripts, no answer of either offer overlaps a button the action widget shows
// at any seat's place (the one-player table's boxes take the same four), for any actions
// offered, with or without the money for a double or split, however many cards raise the block.
TEST_F(Insurance, NoAnswerLiesWhereAnActionButtonMayStand) {
    ASSERT_TRUE(Build());
    WriteArchive("autoselect.wad");
    AutoSelect actions(&screen_, IDD_AUTOSELECT);
    ASSERT_TRUE(actions.Create("resource//autoselect.scp"));
    struct Place {
        int x0, y0, x1, y1;
        bool Meets(const Place& o) const {
            return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
    };
    auto placeOf = [](const Element& e) {
        return Place{e.screenX, e.screenY, e.screenX + e.width, e.screenY + e.height};
    };
    std::vector<std::pair<int, Place>> answers;  // control id, place
    for (int flag : {0x20, 0x40}) {
        offer_->ShowDoMode(flag, 0, 0);
        for (const auto& b : offer_->m_pButton)
            if (b->IsVisible()) answers.push_back({b->id, placeOf(*b)});
    }
    ASSERT_EQ(answers.size(), 4u);
    std::string met;
    for (int seat = 0; seat < 4; ++seat)
        for (int flag = 1; flag < 32; ++flag)
            for (int money : {0, 1000})
                for (int cards = 0; cards <= 5; ++cards) {
                    actions.SetCanDoFlag(flag, seat, money, 500, cards);
                    for (const auto& b : actions.m_pButton) {
                        if (!b->IsVisible()) continue;
                        for (const auto& [id, answer] : answers)
                            if (answer.Meets(placeOf(*b)) && met.size() < 2000)
                                met += "answer " + std::to_string(id) + " under action " +
                                       std::to_string(b->id) + " at seat " + std::to_string(seat) +
                                       ", flag " + std::to_string(flag) + ", " +
                                       std::to_string(cards) + " cards\n";
                    }
                }
    EXPECT_EQ(met, "");
}

}  // namespace

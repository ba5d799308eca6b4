/*
 * Tests the action panel, which picks which buttons to show and where from the offered-action
 * bits, the member's money and bet, the seat and the card count. Build writes the resource archive
 * through WidgetTest, optionally with an edited script or missing files, then creates a fresh
 * AutoSelect from it. The tests cover Create's refusal of broken scripts, the choice and placement
 * of buttons, the disable-then-hide cycle after a click, short and long rows of points, and golden
 * screen pictures. Expected places come from the mkres layout helpers rather than from literal
 * numbers.
 */
#include "AutoSelect.h"
#include "WidgetTable.h"
#include "layout.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//autoselect.scp";
// One bit per button, in the order of the buttons' control ids: HIT is 400, DOUBLE 401, STAND 402,
// SPLIT 403 and SURRENDER 404, as the case tables show.
constexpr int HIT = 1, DOUBLE = 2, STAND = 4, SPLIT = 8, SURRENDER = 16;

class Actions : public WidgetTest {
protected:
    // edit rewrites the script text before it is archived, and drop leaves the named files out of
    // the archive. Each call replaces actions_, so every case starts from a newly created panel.
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("autoselect.wad", edit, drop);
        actions_ = std::make_unique<AutoSelect>(&screen_, IDD_AUTOSELECT);
        return actions_->Create(kPath);
    }
    // The control ids of the shown buttons, in their order.
    std::vector<int> Shown() const {
        // Walks m_pButton in array order, so the ids come out ascending, and hidden buttons are
        // skipped.
        std::vector<int> ids;
        for (auto& b : actions_->m_pButton)
            if (b->IsVisible()) ids.push_back(b->id);
        return ids;
    }
    static Point At(const Element* e) { return {e->screenX, e->screenY}; }
    // Where the layout puts button j of n, at any seat, raised by raise.
    static Point ButtonAt(int j, int n, int raise) {
        // Only y takes the raise. For three cards the raise is -20, so each button stands 20
        // pixels above its two-card place.
        const mkres::Spot s = mkres::kActionBlock;
        const mkres::Spot at = mkres::ActionButtonAt(j, n);
        return {s.x + at.x, s.y + at.y + raise};
    }

    std::unique_ptr<AutoSelect> actions_;
};

TEST_F(Actions, CreateBuildsTheButtonsAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(screen_.Count(), 0);  // the frame lists its panel
    EXPECT_STREQ(FindWidget(IDD_AUTOSELECT)->failText, "load autoselect fail!!");
    // Everything is left visible for the frame's first calls.
    EXPECT_TRUE(actions_->m_pBack->IsVisible());
    // The backing is chosen by the number of shown buttons. Pictures exist for 1 to 5, and 0 and 6
    // give null.
    EXPECT_EQ(actions_->m_pBack->image, actions_->BackPicture(1));
    for (int k = 0; k < AutoSelect::kButtons; ++k) {
        EXPECT_EQ(actions_->m_pButton[k]->id, 400 + k);
        EXPECT_TRUE(actions_->m_pButton[k]->IsVisible());
        EXPECT_EQ(actions_->m_pButton[k]->GetState(), Button::kNormal);
    }
    EXPECT_EQ(actions_->BackPicture(0), nullptr);
    EXPECT_EQ(actions_->BackPicture(6), nullptr);

    // Each case breaks the script in one way: a key removed, a file that is not there, a missing
    // alpha, a zero height, or a point or count that cannot be read. Create must refuse every one.
    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key :
         {"GROUP", "BACK_PIC", "BACK_IMG", "HIT_BTN", "DOUBLE_BTN", "STAND_BTN", "SPLIT_BTN",
          "SURRENDER_BTN", "SEAT2POS", "BUTTON2SEAT1", "BUTTON2SEAT3", "BUTTON2SEAT5"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    cases.push_back({"a backing that is not there", [](std::string s) {
                         return WithListLine(s, "BACK_PIC", 4, "resource/none.bmp x.bmp");
                     }});
    cases.push_back({"a button without its alpha", [](std::string s) {
                         return WithValue(s, "STAND_BTN", "368 370 72 28 resource/as_stand.bmp");
                     }});
    cases.push_back({"a button of no height", [](std::string s) {
                         return WithValue(s, "HIT_BTN",
                                          "368 306 72 0 resource/as_hit.bmp resource/as_hita.bmp");
                     }});
    cases.push_back({"a seat point without its y",
                     [](std::string s) { return WithListLine(s, "SEAT2POS", 3, "40"); }});
    cases.push_back({"a row's count that is not a number",
                     [](std::string s) { return WithValue(s, "BUTTON2SEAT2", "two"); }});
    cases.push_back({"a row point without its y",
                     [](std::string s) { return WithListLine(s, "BUTTON2SEAT2", 1, "6"); }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    // Dropping a single alpha picture from the archive is enough to make Create fail.
    EXPECT_FALSE(Build({}, {"as_surrendera.bmp"}));

    // Without the archive the loose script and pictures do.
    fs::remove("resource/autoselect.wad");
    WriteLoose("autoselect.wad");
    AutoSelect loose(&screen_, IDD_AUTOSELECT);
    EXPECT_TRUE(loose.Create(kPath));
}

TEST_F(Actions, OfferedActionsAndMoneyChooseTheButtonsAndTheirPlaces) {
    ASSERT_TRUE(Build());
    const struct {
        const char* what;
        int flag, seat, money, bet, cards;
        std::vector<int> shown;  // control ids, in order; each takes the row's next point
        int kept;                // the offered actions as laid out
        int raise;
    } cases[] = {
        {"everything, money enough", 31, 1, 500, 200, 2, {400, 401, 402, 403, 404}, 31, 0},
        {"everything, money short", 31, 1, 100, 200, 2, {400, 402, 404}, 21, 0},
        {"money equal to the bet", 31, 0, 200, 200, 2, {400, 401, 402, 403, 404}, 31, 0},
        {"hit and stand", HIT | STAND, 2, 0, 200, 2, {400, 402}, 5, 0},
        {"double alone, money short", DOUBLE, 3, 10, 200, 2, {}, 0, 0},
        {"split and surrender, no money", SPLIT | SURRENDER, 0, 0, 1, 2, {404}, 16, 0},
        {"stand and split, no bet", STAND | SPLIT, 0, 0, 0, 2, {402, 403}, 12, 0},
        {"insurance alone", 0x20, 1, 500, 200, 2, {}, 0x20, 0},
        {"even money alone", 0x40, 1, 500, 200, 2, {}, 0x40, 0},
        {"with the insurance bit", HIT | STAND | 0x20, 1, 500, 200, 2, {400, 402}, 0x25, 0},
        {"bits above the five", 0x7FFFFF80 | DOUBLE, 2, 500, 200, 2, {401}, 0x7FFFFF82, 0},
        {"three cards", HIT | STAND, 1, 500, 200, 3, {400, 402}, 5, -20},
        {"four cards", HIT | STAND, 0, 500, 200, 4, {400, 402}, 5, -40},
        {"five cards", HIT | STAND, 3, 500, 200, 5, {400, 402}, 5, -60},
        {"no cards", HIT | STAND, 3, 500, 200, 0, {400, 402}, 5, 0},
        {"a negative count", HIT | STAND, 3, 500, 200, -7, {400, 402}, 5, 0},
        {"negative money", 31, 2, -1, 0, 2, {400, 402, 404}, 21, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's buttons, so each row starts from nothing shown.
        actions_->HideAll();
        actions_->SetCanDoFlag(c.flag, c.seat, c.money, c.bet, c.cards);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(actions_->CanDoFlag(), c.kept);
        EXPECT_EQ(actions_->CurrSeat(), c.seat);
        const int n = static_cast<int>(c.shown.size());
        // The backing fits the shown buttons; with none it is hidden, but still moved.
        EXPECT_EQ(actions_->m_pBack->IsVisible(), n > 0);
        if (n > 0) {
            EXPECT_EQ(actions_->m_pBack->image, actions_->BackPicture(n));
        }
        const mkres::Spot block = mkres::kActionBlock;
        EXPECT_EQ(At(actions_->m_pBack.Get()), (Point{block.x, block.y + c.raise}));
        for (int j = 0; j < n; ++j) {
            // Maps a control id back to its slot in m_pButton (id 400 is slot 0).
            Button& b = *actions_->m_pButton[c.shown[j] - 400];
            EXPECT_EQ(At(&b), ButtonAt(j, n, c.raise)) << c.shown[j];
            EXPECT_EQ(b.GetState(), Button::kNormal);
            EXPECT_TRUE(b.enabled);
        }
    }
}

TEST_F(Actions, SeatsOutsideTheTableAndNoSeat) {
    ASSERT_TRUE(Build());
    actions_->SetCanDoFlag(HIT | STAND | DOUBLE, 1, 500, 200, 3);
    const std::vector<int> before = Shown();
    const Point back = At(actions_->m_pBack.Get());
    // Another seat (the banker's 4, or anything outside -1..3) changes nothing at all.
    for (int seat : {4, -2, 65535, INT_MIN}) {
        actions_->SetCanDoFlag(31, seat, 0, 0, 5);
        EXPECT_EQ(Shown(), before) << seat;
        EXPECT_EQ(actions_->CurrSeat(), 1) << seat;
        EXPECT_EQ(actions_->CanDoFlag(), HIT | STAND | DOUBLE) << seat;
        EXPECT_EQ(At(actions_->m_pBack.Get()), back) << seat;
    }
    // No seat hides the buttons; the backing stays as and where it was.
    actions_->SetCanDoFlag(31, -1, 500, 200, 2);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(actions_->m_pBack->IsVisible());
    EXPECT_EQ(At(actions_->m_pBack.Get()), back);
    EXPECT_EQ(actions_->CurrSeat(), -1);
}

TEST_F(Actions, AClickDisablesThenHideAllReadiesTheNextOffer) {
    ASSERT_TRUE(Build());
    actions_->SetCanDoFlag(31, 0, 500, 200, 2);
    // After the offer of all five, the buttons stay visible but turn disabled.
    actions_->DisableAll();
    EXPECT_EQ(Shown().size(), 5u);
    for (auto& b : actions_->m_pButton) {
        EXPECT_EQ(b->GetState(), Button::kDisabled);
        EXPECT_FALSE(b->enabled);
    }
    // A disabled button takes no hits.
    const Point hit5 = ButtonAt(0, 5, 0);
    // A point inside the first of five buttons finds nothing, because disabled buttons are skipped
    // by hit testing.
    EXPECT_EQ(actions_->panel->HitTest(hit5.x + 30, hit5.y + 14), nullptr);
    // HideAll hides the backing too and returns every button to its normal state, so the next
    // offer can be clicked.
    actions_->HideAll();
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(actions_->m_pBack->IsVisible());
    for (auto& b : actions_->m_pButton)
        EXPECT_EQ(b->GetState(), Button::kNormal);
    actions_->SetCanDoFlag(HIT | STAND, 0, 500, 200, 2);
    EXPECT_EQ(Shown(), (std::vector<int>{400, 402}));
    const Point hit = ButtonAt(0, 2, 0);
    // After the new offer, the same kind of point finds the enabled hit button, and the second
    // place finds stand.
    EXPECT_EQ(actions_->panel->HitTest(hit.x + 30, hit.y + 14), actions_->m_pButton[0].Get());
    const Point stand = ButtonAt(1, 2, 0);
    EXPECT_EQ(actions_->panel->HitTest(stand.x + 30, stand.y + 14), actions_->m_pButton[2].Get());
}

TEST_F(Actions, ShortAndLongRowsOfTheScript) {
    // Row 3 lists one point: the other two buttons stand at the seat's own point. Row 5 lists
    // seven: the two past a row's five are not read.
    ASSERT_TRUE(Build([](std::string s) {
        // With three buttons the row listing one point is used. Only the first button gets a
        // listed place, and the others fall back to the block's own point, as the checks below
        // show.
        s = WithValue(s, "BUTTON2SEAT3", "1");
        // Row 5 is the script's last key.
        return s.substr(0, KeyLine(s, "BUTTON2SEAT5")) +
               "BUTTON2SEAT5 = 7\n+ = 10 10\n+ = 20 20\n+ = 30 30\n+ = 40 40\n+ = 50 50\n"
               "+ = 60 60\n+ = 70 70\n";
    }));
    const mkres::Spot seat = mkres::kActionBlock;
    actions_->SetCanDoFlag(HIT | STAND | SURRENDER, 2, 0, 0, 2);
    const Point first = ButtonAt(0, 3, 0);
    EXPECT_EQ(At(actions_->m_pButton[0].Get()), first);
    EXPECT_EQ(At(actions_->m_pButton[2].Get()), (Point{seat.x, seat.y}));
    EXPECT_EQ(At(actions_->m_pButton[4].Get()), (Point{seat.x, seat.y}));
    // With five buttons, the fifth takes row 5's fifth point (50, 50). The sixth and seventh
    // points are never used.
    actions_->SetCanDoFlag(31, 2, 500, 200, 2);
    EXPECT_EQ(At(actions_->m_pButton[4].Get()), (Point{seat.x + 50, seat.y + 50}));
}

TEST_F(Actions, GoldenPictures) {
    ASSERT_TRUE(Build());
    actions_->Show();
    // The panel is registered with the screen only here, so the rendered screen includes it for
    // the golden comparison. An empty result means the pictures match.
    screen_.AddEntry(actions_->panel.Get(), CHILD_PANEL);
    actions_->SetCanDoFlag(31, 1, 500, 200, 2);
    EXPECT_EQ(CompareGolden("actions_all_seat1", screen_), "");
    // Money short on a third card at seat 0, the member has clicked.
    actions_->SetCanDoFlag(31, 0, 100, 200, 3);
    actions_->DisableAll();
    EXPECT_EQ(CompareGolden("actions_disabled_seat0", screen_), "");
}

}  // namespace

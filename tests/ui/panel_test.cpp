// Elements, panels and dialogs: positions, hit tests, the focus walk, drawing order changes.
#include <gtest/gtest.h>

#include <climits>

#include "ui/dialog_base.h"
#include "ui/input_elements.h"
#include "ui/picture_elements.h"
#include "ui/screen.h"
#include "ui_testing.h"

namespace {

TEST(ElementTest, ScreenPositionAndEdges) {
    Element e;
    Rect r = Rect::FromSize(10, 20, 30, 40);
    Point o{100, 200};
    e.Init(&r, &o);
    e.UpdatePosition();
    EXPECT_EQ(e.screenX, 110);
    EXPECT_EQ(e.screenY, 220);
    EXPECT_TRUE(e.PtIn(140, 260));  // right and bottom edges are inside
    EXPECT_FALSE(e.PtIn(141, 260));
    EXPECT_FALSE(e.PtIn(109, 230));
    e.SetAlpha(-1);
    e.SetAlpha(256);
    EXPECT_EQ(e.alpha, 255);
    e.SetPosition(0, 0);
    EXPECT_EQ(e.screenX, 100);
    EXPECT_EQ(e.width, 30);
    // Far-off positions saturate instead of wrapping round to the other side.
    e.Move(40000, 0);
    EXPECT_EQ(e.screenX, 32767);
}

TEST(ElementTest, HitTestReadsTheMaskAtTheSourceRow) {
    // Rows 0..1 transparent, rows 2..3 opaque: a source starting at row 2 hits at its top.
    auto img = uitest::Painted({"....", "....", "rrrr", "rrrr"}, uitest::kPalette);
    Picture p;
    Rect r = Rect::FromSize(0, 0, 4, 2);
    Rect top = Rect::FromSize(0, 0, 4, 2), low = Rect::FromSize(0, 2, 4, 2);
    ASSERT_TRUE(p.Create(1, &r, nullptr, img.get(), &top, true));
    p.enabled = 1;
    EXPECT_EQ(p.HitTest(1, 0), nullptr);
    p.SetImage(img.get(), &low);
    EXPECT_EQ(p.HitTest(1, 0), &p);
    EXPECT_FALSE(img->PtInPixel(4, 2));  // one column past the picture
    EXPECT_FALSE(img->PtInPixel(-1, 2));
}

// Script values can be any int: corners, sizes and hit tests near the ends of the range
// saturate instead of wrapping round (or, in a sanitized build, aborting).
TEST(ElementTest, ScriptValuesAtTheEndsOfTheIntRange) {
    const Rect far = Rect::FromSize(INT_MAX - 5, INT_MIN + 5, 100, -100);
    EXPECT_EQ(far.right, INT_MAX);
    EXPECT_EQ(far.bottom, INT_MIN);
    EXPECT_EQ((Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}).Width(), INT_MAX);
    EXPECT_EQ((Rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN}).Height(), INT_MIN);

    // A panel whose right edge lies past the end of the range still holds points before it.
    Panel p;
    const Rect across{-100, 0, 100, 10};
    const Point o{INT_MAX - 10, 0};
    p.Init(nullptr, &across, &o);
    EXPECT_TRUE(p.PtIn(INT_MAX - 50, 5));
    EXPECT_FALSE(p.PtIn(0, 5));

    // A source corner far off names no pixel of the picture.
    auto img = uitest::Solid(4, 4, uitest::kRed);
    Picture pic;
    const Rect r = Rect::FromSize(0, 0, 4, 4), src = Rect::FromSize(INT_MAX, INT_MIN, 4, 4);
    ASSERT_TRUE(pic.Create(1, &r, nullptr, img.get(), &src, true));
    pic.enabled = 1;
    EXPECT_EQ(pic.HitTest(100, 100), nullptr);
    EXPECT_EQ(pic.HitTest(-100, -100), nullptr);

    // A radio spot at the end of the range is cut there and still takes the points before it.
    RadioGroup g;
    const Point spots[] = {{INT_MAX - 2, INT_MIN}}, at{0, 0};
    ASSERT_TRUE(g.Create(9, &at, img.get(), nullptr, spots, 1, true));
    EXPECT_TRUE(g.PtIn(INT_MAX - 1, INT_MIN));
    EXPECT_FALSE(g.PtIn(0, 0));
}

TEST(ImageTest, PlainPictureHasNoMaskAndHitsEverywhere) {
    auto img = uitest::Solid(3, 3, uitest::kRed);
    EXPECT_EQ(img->Mask(), nullptr);
    EXPECT_TRUE(img->PtInPixel(2, 2));
    EXPECT_FALSE(img->PtInPixel(3, 0));
    Image empty;
    EXPECT_FALSE(empty.PtInPixel(0, 0));
}

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        img = uitest::Solid(10, 10, uitest::kRed);
        masked = uitest::Painted({"....", "....", "....", "...."}, uitest::kPalette);
        panel.Init(nullptr, nullptr, nullptr);
        for (auto* p : {&a, &b}) {
            Rect r = Rect::FromSize(0, 0, 10, 10);
            p->Create(p == &a ? 1 : 2, &r, nullptr, img.get(), nullptr, true);
            p->enabled = 1;
            p->preciseHit = 0;
            panel.AddChild(p, p->id);
        }
    }
    std::unique_ptr<Image> img, masked;
    Panel panel;
    Picture a, b;
};

TEST_F(PanelTest, LastAddedChildWins) {
    EXPECT_EQ(panel.HitTest(5, 5), &b);
    b.Hide();
    EXPECT_EQ(panel.HitTest(5, 5), &a);
    b.Show();
    b.enabled = 0;  // drawn, but never hit
    EXPECT_EQ(panel.HitTest(5, 5), &a);
}

TEST_F(PanelTest, PreciseChildThatMissesLetsTheWalkGoOn) {
    Picture top;
    Rect r = Rect::FromSize(0, 0, 4, 4);
    ASSERT_TRUE(top.Create(3, &r, nullptr, masked.get(), nullptr, true));
    top.enabled = 1;
    top.preciseHit = 1;
    panel.AddChild(&top, 3);
    EXPECT_EQ(panel.HitTest(2, 2), &b);
}

TEST_F(PanelTest, ChildrenFollowThePanel) {
    panel.Move(50, 60);
    EXPECT_EQ(a.screenX, 50);
    EXPECT_EQ(b.screenY, 60);
    EXPECT_TRUE(panel.PtIn(50, 60));
    EXPECT_EQ(panel.HitTest(55, 65), &b);
    EXPECT_EQ(panel.HitTest(5, 5), nullptr);

    // A nested panel keeps its place relative to its parent.
    Panel inner;
    inner.Init(nullptr, nullptr, nullptr);
    inner.rect = Rect::FromSize(5, 5, 20, 20);
    Picture c;
    Rect r = Rect::FromSize(1, 1, 2, 2);
    c.Create(4, &r, nullptr, img.get(), nullptr, true);
    inner.AddChild(&c, 4);
    panel.AddChild(&inner, 0, CHILD_PANEL);
    panel.Move(100, 100);
    EXPECT_EQ(inner.origin.x, 105);
    EXPECT_EQ(c.screenX, 106);
}

struct Dialog : DialogBase {
    explicit Dialog(Screen* s, int dialogId) : DialogBase(s) { InitWidget(dialogId, true); }
};

TEST(DialogTest, WidgetConstructionRegistersAndHides) {
    Screen s;
    ASSERT_TRUE(s.Create(8, 8));
    Dialog d(&s, 7);
    EXPECT_EQ(d.id, 7);
    EXPECT_EQ(d.panel->id, 7);
    EXPECT_EQ(d.hidden, 1);
    EXPECT_EQ(s.IndexOf(d.panel.Get()), 0);
    DialogBase none;  // no screen: no panel
    none.InitWidget(3, true);
    EXPECT_EQ(none.panel.IsNull(), 1);
}

TEST(DialogTest, BringToTopAndTheBaseShowAndHide) {
    Screen s;
    ASSERT_TRUE(s.Create(8, 8));
    Dialog a(&s, 1), b(&s, 2), c(&s, 3);
    std::vector<DialogRecord> list = {{&a, 1}, {&b, 2}, {&c, 3}};
    b.BringToTop(&list);
    EXPECT_EQ(s.IndexOf(b.panel.Get()), 2);
    EXPECT_EQ(list.back().dialog, &b);
    EXPECT_EQ(list[0].dialog, &a);
    EXPECT_EQ(list[1].dialog, &c);
    EXPECT_EQ(b.onTop, 1);
    EXPECT_EQ(b.hidden, 0);

    b.Show();  // base form: to the bottom
    EXPECT_EQ(s.IndexOf(b.panel.Get()), 0);
    EXPECT_EQ(b.onTop, 0);
    a.Hide();  // base form: to the top, hidden
    EXPECT_EQ(s.IndexOf(a.panel.Get()), 2);
    c.ShowKeepOrder();
    EXPECT_EQ(s.IndexOf(c.panel.Get()), 1);
    EXPECT_TRUE(c.panel->visible);

    // The shop's form keeps the order.
    c.keepOrder = 1;
    c.Show();
    EXPECT_EQ(s.IndexOf(c.panel.Get()), 1);
}

TEST(DialogTest, DestroyedDialogLeavesTheScreen) {
    Screen s;
    ASSERT_TRUE(s.Create(8, 8));
    {
        Dialog d(&s, 1);
        EXPECT_EQ(s.Count(), 1);
    }
    EXPECT_EQ(s.Count(), 0);
    s.Render();
    // A dialog that outlives its screen leaves it alone.
    auto other = std::make_unique<Screen>();
    ASSERT_TRUE(other->Create(8, 8));
    Dialog late(other.get(), 2);
    other.reset();
}

TEST(DialogTest, FocusWalkWrapsRound) {
    Screen s;
    ASSERT_TRUE(s.Create(8, 8));
    Dialog d(&s, 1);
    Element e[4];
    for (int i = 0; i < 4; ++i) {
        e[i].id = 10 + i;
        e[i].focusable = 1;
        d.panel->AddChild(&e[i], 0);
    }
    e[2].enabled = 0;
    EXPECT_EQ(d.FirstFocusable(), &e[0]);
    EXPECT_EQ(d.NextFocusable(11), &e[3]);  // 12 is disabled
    EXPECT_EQ(d.NextFocusable(13), &e[0]);  // wraps round
    EXPECT_EQ(d.NextFocusable(99), &e[1]);  // no such id: child 0 is never the answer
    e[1].visible = 0;
    e[3].focusable = 0;
    EXPECT_EQ(d.NextFocusable(99), nullptr);
    EXPECT_EQ(d.NextFocusable(10), nullptr);
}

}  // namespace

// The element kinds: buttons, check boxes, radio groups, the edit box, number boxes, sprites,
// sprite sets and the text elements (on the fixed-cell font, whose metrics are exact).
#include <gtest/gtest.h>

#include <climits>

#include "picture/text.h"
#include "plat/clock.h"
#include "plat/font.h"
#include "ui/input_elements.h"
#include "ui/panel.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"
#include "ui_testing.h"

namespace {

// Four frames of 2 rows, one colour each: normal red, hover green, pressed blue, disabled white.
std::unique_ptr<Image> StateStrip(int w = 4, int frameHeight = 2) {
    std::vector<std::string> rows;
    for (char c : std::string("rgbw"))
        for (int i = 0; i < frameHeight; ++i)
            rows.push_back(std::string(w, c));
    return uitest::Painted(rows, uitest::kPalette);
}

// The colour a one-element drawing leaves at (x, y) of a small target.
std::uint16_t DrawnAt(Element& e, int x, int y) {
    std::vector<std::uint16_t> px(128 * 16, 0x1234);
    e.Draw(DrawTarget{px.data(), 256, 128, 16});
    return px[y * 128 + x];
}

class ElementsTest : public ::testing::Test {
protected:
    void SetUp() override { plat::UseFontBackend(plat::FixedCellFontBackend()); }
    void TearDown() override {
        plat::UseFontBackend(plat::RealFontBackend());
        plat::SetClock(nullptr);
    }
};

TEST_F(ElementsTest, ButtonStatesAndFrames) {
    auto strip = StateStrip();
    Button b;
    ASSERT_TRUE(b.Create(5, nullptr, nullptr, strip.get(), 2, true));
    EXPECT_EQ(b.srcH, 2);
    EXPECT_EQ(DrawnAt(b, 0, 0), uitest::kRed);
    b.OnMouseOver();
    EXPECT_EQ(DrawnAt(b, 0, 0), uitest::kGreen);
    b.OnLButtonDown(-1);
    EXPECT_EQ(DrawnAt(b, 1, 1), uitest::kBlue);
    b.OnLButtonUp(-1);
    EXPECT_EQ(b.GetState(), Button::kNormal);

    b.Disable();
    EXPECT_EQ(DrawnAt(b, 0, 0), uitest::kWhite);
    for (auto event : {&Element::OnMouseOver, &Element::OnMouseLeave, &Element::OnSetFocus,
                       &Element::OnKillFocus}) {
        (b.*event)();
        EXPECT_EQ(b.GetState(), Button::kDisabled);
    }
    b.OnLButtonDown(-1);
    EXPECT_EQ(b.GetState(), Button::kDisabled);
    EXPECT_FALSE(b.enabled);
    b.Enable();
    EXPECT_EQ(b.GetState(), Button::kNormal);
    b.OnSetFocus();
    EXPECT_EQ(b.GetState(), Button::kHover);

    // The shop's form changes the frame even while disabled.
    SetEngineForm(EngineForm::Shop);
    Button shop;
    SetEngineForm(EngineForm::Table);
    ASSERT_TRUE(shop.Create(6, nullptr, nullptr, strip.get(), 2, true));
    EXPECT_EQ(shop.edgeCut, 0);
    shop.Disable();
    shop.OnMouseOver();
    EXPECT_EQ(shop.GetState(), Button::kHover);
}

// A frame height read from a script may be any int: the frames it names past the picture draw
// nothing, for the button and the check box alike, instead of wrapping round onto it.
TEST_F(ElementsTest, FrameHeightsPastThePictureDrawNothing) {
    auto strip = StateStrip();
    Button b;
    ASSERT_TRUE(b.Create(5, nullptr, nullptr, strip.get(), INT_MAX, true));
    CheckBox c;
    ASSERT_TRUE(c.Create(6, nullptr, nullptr, strip.get(), INT_MAX, true));
    EXPECT_EQ(DrawnAt(b, 0, 0), uitest::kRed) << "frame 0 starts at the top";
    for (int state : {1, 2, 3}) {
        SCOPED_TRACE(state);
        b.state = state;
        c.SetState(state);
        for (int y : {0, 2, 6}) {
            EXPECT_EQ(DrawnAt(b, 0, y), 0x1234);
            EXPECT_EQ(DrawnAt(c, 0, y), 0x1234);
        }
    }
}

TEST_F(ElementsTest, CheckBoxTogglesUnlessLocked) {
    auto strip = StateStrip();
    CheckBox c;
    ASSERT_TRUE(c.Create(1, nullptr, nullptr, strip.get(), 2, true));
    c.OnLButtonUp(-1);
    EXPECT_EQ(c.GetState(), 1);
    EXPECT_EQ(DrawnAt(c, 0, 0), uitest::kGreen);
    c.OnLButtonUp(-1);
    EXPECT_EQ(c.GetState(), 0);
    c.SetLock(1);
    EXPECT_EQ(c.GetState(), 2);
    c.OnLButtonUp(-1);
    c.Disable();
    EXPECT_EQ(c.GetState(), 2);
    EXPECT_TRUE(c.enabled);
    c.SetLock(0);
    EXPECT_EQ(c.GetState(), 3);
    c.OnLButtonUp(-1);
    EXPECT_EQ(c.GetState(), 3);
    c.SetState(0);
    c.SetState(4);
    c.OnLButtonUp(-1);
    EXPECT_EQ(c.GetState(), 1);
}

TEST_F(ElementsTest, RadioGroupPicksTheSpotUnderThePointer) {
    auto strip = StateStrip(40, 10);
    Panel panel;
    panel.Init(nullptr, nullptr, nullptr);
    const Point spots[] = {{0, 0}, {50, 0}};
    Point origin{0, 0};
    RadioGroup g;
    ASSERT_TRUE(g.Create(9, &origin, strip.get(), nullptr, spots, 2, true));
    panel.AddChild(&g, 9);
    panel.Move(100, 100);
    EXPECT_FALSE(g.PtIn(145, 105));
    EXPECT_EQ(g.HitTest(145, 105), nullptr);
    ASSERT_TRUE(g.PtIn(160, 105));
    EXPECT_EQ(g.HitTest(160, 105), &g);
    g.OnLButtonUp(-1);
    EXPECT_EQ(g.Selected(), 1);
    EXPECT_EQ(g.screenX, 150);
    g.Select(-1);
    g.Select(2);
    EXPECT_EQ(g.Selected(), 1);
    g.Select(0);
    EXPECT_EQ(g.screenX, 100);
    RadioGroup none;
    EXPECT_FALSE(none.Create(1, nullptr, strip.get(), nullptr, spots, 2, true));
}

TEST_F(ElementsTest, EditBoxTakesTwoByteCharactersWhole) {
    EditBox e;
    Rect r = Rect::FromSize(0, 0, 100, 16);
    ASSERT_TRUE(e.Create(600, &r, nullptr, nullptr, "", 0xFFFFFF, 0, true, true));
    e.OnChar('a', 0);
    e.OnChar('b', 0);
    e.OnChar(0xB35C, 0);  // 許, trail byte 0x5C
    EXPECT_EQ(e.GetText(), "ab\xB3\x5C");
    EXPECT_EQ(e.display, "ab\xB3\x5C_");
    e.OnChar(8, 0);
    EXPECT_EQ(e.GetText(), "ab");
    // Byte by byte, the lead waits for its trail.
    e.OnChar(0xA5, 0);
    EXPECT_EQ(e.GetText(), "ab");
    e.OnChar(0x5C, 0);
    EXPECT_EQ(e.GetText(), "ab\xA5\x5C");
    e.OnChar(13, 0);
    e.OnChar(27, 0);
    EXPECT_EQ(e.GetText(), "ab\xA5\x5C");

    // 64 bytes at most; a character that does not fit whole is refused whole.
    e.SetText(std::string(63, 'x').c_str());
    e.OnChar(0xB35C, 0);
    EXPECT_EQ(e.GetText().size(), 63u);
    e.OnChar(0xB3, 0);
    e.OnChar(0x5C, 0);
    EXPECT_EQ(e.GetText().size(), 63u);
    e.OnChar('y', 0);
    e.OnChar('z', 0);  // the 65th byte
    EXPECT_EQ(e.GetText(), std::string(63, 'x') + "y");

    // A text that ends in a lone lead byte loses just that byte.
    e.SetText("a\xB3");
    e.OnChar(8, 0);
    EXPECT_EQ(e.GetText(), "a");
    e.OnChar(8, 0);
    e.OnChar(8, 0);
    EXPECT_EQ(e.GetText(), "");
    // A text given longer than the limit is cut on a whole character.
    e.SetText((std::string(63, 'x') + "\xB3\x5C").c_str());
    EXPECT_EQ(e.GetText().size(), 63u);
}

TEST_F(ElementsTest, EditBoxCaretBlinksAndTheRightEndShows) {
    plat::FakeClock clock(1000);
    plat::SetClock(&clock);
    EditBox e;
    Rect r = Rect::FromSize(0, 0, 40, 16);  // 16-pixel cells: half-width characters are 8 wide
    ASSERT_TRUE(e.Create(600, &r, nullptr, nullptr, "abcdefghij", 0xFFFFFF, 0, true, true));
    e.OnLButtonDown(-1);
    EXPECT_EQ(e.focused, 1);
    std::vector<std::uint16_t> px(64 * 16, 0x1234);
    DrawTarget t{px.data(), 128, 64, 16};
    clock.Set(1299);
    e.Draw(t);
    EXPECT_EQ(e.caretOn, 1);
    clock.Set(1300);
    e.Draw(t);
    EXPECT_EQ(e.caretOn, 0);
    clock.Set(1600);
    std::fill(px.begin(), px.end(), 0x1234);
    e.Draw(t);
    EXPECT_EQ(e.caretOn, 1);
    // Only the last 40 pixels of "abcdefghij_" are drawn.
    for (int x = 40; x < 64; ++x)
        EXPECT_EQ(px[8 * 64 + x], 0x1234) << x;
    bool drawn = false;
    for (int x = 0; x < 40; ++x)
        drawn |= px[8 * 64 + x] == 0x7FFF;
    EXPECT_TRUE(drawn);
    e.OnKillFocus();
    EXPECT_EQ(e.focused, 0);
}

TEST_F(ElementsTest, NumberBoxDigits) {
    // Ten cells of 10 pixels, cell d painted in the colour d + 1.
    SPic16_* pic = PicNew16_(100, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 100; ++x)
            PicPixels16_(pic)[y * 100 + x] = static_cast<std::uint16_t>(x / 10 + 1);
    Image digits;
    digits.TakePicture(pic, static_cast<int>(PicBlockSize_(pic)), -1, 0);

    NumberBox n;
    Rect r = Rect::FromSize(0, 0, 100, 2);
    ASSERT_TRUE(n.Create(1, &r, nullptr, &digits, -3, 2, 1, true));
    EXPECT_EQ(n.digits, "0");  // a negative start value shows 0
    n.SetNumber(1234);
    EXPECT_EQ(n.startOffset, 100 - 4 * 12);
    EXPECT_EQ(DrawnAt(n, 52, 0), 2);       // "1"
    EXPECT_EQ(DrawnAt(n, 64, 0), 3);       // "2"
    EXPECT_EQ(DrawnAt(n, 62, 0), 0x1234);  // spacing between cells
    n.SetFlags(NumberBox::kPadZeros);
    n.SetNumber(7);
    EXPECT_EQ(n.digits, "07");
    n.SetNumber(-7);
    EXPECT_EQ(n.digits, "07");  // no sign
    EXPECT_EQ(n.value, -7);
    n.SetFlags(0);
    n.SetNumber(INT_MIN);
    EXPECT_EQ(n.digits, "2147483648");
    n.SetAlign(0);
    n.SetAlign(5);
    EXPECT_EQ(n.align, 0);
    n.SetNumber(45);
    EXPECT_EQ(DrawnAt(n, 0, 0), 5);
    n.SetSpacing(-4);  // overlapping cells are allowed
    EXPECT_EQ(n.startOffset, 100 - 2 * 6);
}

// A box and a spacing from a script may be any int: where the digits start, and where each
// is drawn, stay in range (the sums are taken wide and held at the int's ends).
TEST_F(ElementsTest, NumberBoxAtTheEndsOfTheIntRange) {
    auto digits = uitest::Solid(100, 2, uitest::kRed);
    struct Case {
        const char* what;
        int width, spacing;
        int start;  // after SetNumber(123456)
    };
    const Case cases[] = {
        {"the lowest width", INT_MIN, 0, INT_MIN},
        {"the highest width", INT_MAX, -10, INT_MAX},
        {"the highest spacing", 100, INT_MAX, INT_MIN},
        {"the lowest spacing", 100, INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NumberBox n;
        const Rect r{0, 0, c.width, 2};
        ASSERT_TRUE(n.Create(1, &r, nullptr, digits.get(), 0, 0, 1, true));
        n.SetSpacing(c.spacing);
        n.SetNumber(123456);
        EXPECT_EQ(n.startOffset, c.start);
        DrawnAt(n, 0, 0);
    }
}

TEST_F(ElementsTest, AnimaSpriteFrames) {
    auto strip = uitest::Solid(10, 160, uitest::kRed);
    AnimaSprite s;
    ASSERT_TRUE(s.Create(0, nullptr, nullptr, strip.get(), 40, true));
    EXPECT_EQ(s.frameCount, 4);
    EXPECT_FALSE(s.enabled);
    std::vector<int> steps;
    for (int i = 0; i < 4; ++i)
        steps.push_back(s.NextFrame());
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 1}));
    s.NextFrame();
    EXPECT_EQ(s.srcY, 40);
    // Frame heights that give no whole frame are refused.
    AnimaSprite bad;
    EXPECT_FALSE(bad.Create(1, nullptr, nullptr, strip.get(), 0, true));
    EXPECT_FALSE(bad.Create(1, nullptr, nullptr, strip.get(), 200, true));
    FrameSprite f;
    Rect sr = Rect::FromSize(5, 5, 10, 40);
    EXPECT_FALSE(f.Create(1, &sr, strip.get(), nullptr, -1, true));
    ASSERT_TRUE(f.Create(1, &sr, strip.get(), nullptr, 40, true));
    EXPECT_EQ(f.frameCount, 4);
    f.frame = 7;  // out of range: back to the first frame
    f.UpdatePosition();
    EXPECT_EQ(f.srcY, 0);
}

TEST_F(ElementsTest, SpriteSetItemsAreCutToTheArea) {
    PicBitmap colour{100, 10, std::vector<std::uint32_t>(1000, 0x00FF0000)};
    PicBitmap alpha{100, 10, std::vector<std::uint32_t>(1000, 0x000000FF)};
    PicBitmap small{10, 10, std::vector<std::uint32_t>(100, 0)};
    SpriteSet set;
    Rect area = Rect::FromSize(0, 0, 50, 10);
    Rect r = Rect::FromSize(0, 0, 50, 10);
    ASSERT_TRUE(set.Create(1, &r, nullptr, &area));
    EXPECT_FALSE(set.visible);
    Point pos{-10, 0};
    ASSERT_TRUE(set.AddItem(7, &colour, &alpha, &pos));
    EXPECT_FALSE(set.AddItem(8, &colour, nullptr, &pos));
    EXPECT_FALSE(set.AddItem(8, &colour, &small, &pos));  // sizes differ
    EXPECT_FALSE(set.AddAnimatedItem(8, &colour, &alpha, &pos, 0));
    const auto& item = *set.Items()[0];
    EXPECT_EQ(item.srcX, 10);
    EXPECT_EQ(item.width, 50);
    Panel panel;
    panel.Init(nullptr, nullptr, nullptr);
    panel.AddChild(&set, 1);
    for (int i = 0; i < 3; ++i)
        panel.Move(20 * i, 5);
    EXPECT_EQ(item.width, 50);
    EXPECT_EQ(item.destX, 40);
    // A moved item stays moved, by the same amount, whenever the set is placed again.
    set.MoveItem(7, 3, -2);
    EXPECT_EQ(item.destX, 43);
    EXPECT_EQ(item.destY, 3);
    panel.Move(10, 20);
    EXPECT_EQ(item.destX, 13);
    EXPECT_EQ(item.destY, 18);
    set.SetArea(0, 0, 50, 10);
    EXPECT_EQ(item.destX, 13);
    EXPECT_EQ(item.width, 50);
    set.MoveItem(7, -3, 2);
    panel.Move(0, 0);
    EXPECT_EQ(item.destX, 0);
    EXPECT_EQ(item.destY, 0);

    ASSERT_TRUE(set.AddAnimatedItem(9, &colour, &alpha, nullptr, 4));
    const auto& anim = *set.Items()[1];
    EXPECT_EQ(anim.frameStride, 25);
    EXPECT_EQ(anim.width, 25);
    set.SetFrame(9, -1);
    set.SetFrame(9, 4);
    EXPECT_EQ(anim.frame, 0);
    set.SetFrame(9, 3);
    EXPECT_EQ(anim.frame, 3);
    set.Remove(7);
    EXPECT_EQ(set.Items().size(), 1u);
    set.Clear();
    EXPECT_TRUE(set.Items().empty());
}

TEST_F(ElementsTest, LabelAlignsAndCutsItsText) {
    Label l;
    Rect r = Rect::FromSize(0, 0, 100, 12);
    ASSERT_TRUE(l.Create(1, &r, nullptr, nullptr, "abcdefg", 0xFFFFFF, 0, 12, 0, true, true, 0));
    const int textW = l.TextWidth();  // 7 cells of 6 pixels, rounded up to 44
    EXPECT_EQ(textW, 44);
    l.SetAlign(2);
    EXPECT_EQ(l.screenX, (100 - textW) / 2);
    l.SetAlign(1);
    EXPECT_EQ(l.screenX, 100 - textW);
    l.SetAlign(3);
    EXPECT_EQ(l.align, 1);
    l.SetText(std::string(30, 'x').c_str());  // wider than the rectangle
    EXPECT_EQ(l.screenX, 0);
    EXPECT_EQ(l.srcW, 100);
    l.SetNumber(-5);
    EXPECT_EQ(l.text, "-5");
    EXPECT_FALSE(l.Create(1, &r, nullptr, nullptr, nullptr, 0, 0, 12, 0, true, true, 0));
}

TEST_F(ElementsTest, TextBoxBreaksWithoutSplittingCharacters) {
    TextBox t;
    Rect r = Rect::FromSize(0, 0, 100, 60);
    ASSERT_TRUE(t.Create(1, &r, nullptr, nullptr, "", 0xFFFFFF, 0, 14, 0, true, true));
    // 7-pixel half-width cells: a run breaks once it measures 98 (98 + 8 > 100).
    t.SetText(std::string(30, 'a').c_str());
    EXPECT_EQ(t.text, std::string(14, 'a') + " " + std::string(14, 'a') + " aa ");
    // 14-pixel two-byte cells: 6 make 84, and 84 + 16 is not past 100; 7 make 98.
    std::string big5;
    for (int i = 0; i < 9; ++i)
        big5 += "\xB3\x5C";
    t.SetText(big5.c_str());
    std::string expected;
    for (int i = 0; i < 7; ++i)
        expected += "\xB3\x5C";
    expected += " \xB3\x5C\xB3\x5C ";
    EXPECT_EQ(t.text, expected);
    // A lone lead byte at the end is one character, and the text ends there.
    t.SetText("ab\xB3");
    EXPECT_EQ(t.text, "ab\xB3 ");
}

// The two breaking rules on 7-pixel half-width and 14-pixel two-byte cells: SetText breaks when
// the line would pass the box's width (+8 for a one-byte character, +16 for a two-byte one);
// Create breaks its first text already when a one-byte character reaches the width of the
// source rectangle (the box's own size when none is given).
TEST_F(ElementsTest, TextBoxBreakingRules) {
    std::string nine, six, three;
    for (int i = 0; i < 9; ++i)
        (i < 6 ? six : three) += "\xB3\x5C", nine += "\xB3\x5C";
    const std::string a13(13, 'a'), a14(14, 'a');
    struct Case {
        const char* what;
        int boxWidth;
        int srcWidth;  // 0: no source rectangle
        bool create;   // the text given to Create, else to SetText
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        // 84 + 16 passes 95 where 84 + 8 would not.
        {"two-byte +16", 95, 0, false, nine, six + " " + three + " "},
        // 91 + 8 reaches 99: Create breaks, SetText does not.
        {"create >=", 99, 0, true, a14, a13 + " a "},
        {"settext >", 99, 0, false, a14, a14 + " "},
        // Create measures against the source rectangle, SetText against the box.
        {"create by source", 200, 99, true, a14, a13 + " a "},
        {"settext by box", 200, 99, false, a14, a14 + " "},
    };
    for (const Case& c : cases) {
        TextBox t;
        Rect r = Rect::FromSize(0, 0, c.boxWidth, 60);
        Rect src = Rect::FromSize(0, 0, c.srcWidth, 60);
        ASSERT_TRUE(t.Create(1, &r, nullptr, c.srcWidth ? &src : nullptr,
                             c.create ? c.text.c_str() : "", 0xFFFFFF, 0, 14, 0, true, true));
        if (!c.create) t.SetText(c.text.c_str());
        EXPECT_EQ(t.text, c.expected) << c.what;
    }
}

// A kept run (a name in a sentence) that would break moves whole to a new line, ended by a line
// end, which the word wrap keeps; a run too wide for the box, or one that starts a line, breaks
// as any text. 7-pixel half-width and 14-pixel two-byte cells in a 100-pixel box.
TEST_F(ElementsTest, TextBoxKeepsARunWhole) {
    const std::string x = "\xB3\x5C", n = "\xA6\x57";  // two two-byte characters
    const std::string x5 = x + x + x + x + x, n4 = n + n + n + n, n8 = n4 + n4, n5 = n4 + n;
    struct Case {
        const char* what;
        std::string text;
        std::size_t keepFrom, keepLength;
        std::string expected;
    };
    const Case cases[] = {
        {"run moved", x5 + " " + n4 + " ", 11, 8, x5 + " \n" + n4 + "  "},
        {"nothing kept", x5 + " " + n4 + " ", 0, 0, x5 + " " + n + " " + n + n + n + "  "},
        {"letters moved", "abcdefghijkl mnop", 13, 4, "abcdefghijkl \nmnop "},
        {"break right before the run", x5 + x + x + n4, 14, 8, x5 + x + x + "\n" + n4 + " "},
        {"run wider than the box", x + " " + n8, 3, 16, x + " " + n5 + " " + n + n + n + " "},
        {"run before the break", n + " " + x5 + x, 0, 2, n + " " + x5 + " " + x + " "},
        {"run past the text", x5 + " " + n4, 40, 8, x5 + " " + n + " " + n + n + n + " "},
        {"run inside a character", x5 + " " + n4, 12, 7, x5 + " " + n + " " + n + n + n + " "},
    };
    for (const Case& c : cases) {
        TextBox t;
        Rect r = Rect::FromSize(0, 0, 100, 60);
        ASSERT_TRUE(t.Create(1, &r, nullptr, nullptr, "", 0xFFFFFF, 0, 14, 0, true, true));
        t.SetText(c.text.c_str(), c.keepFrom, c.keepLength);
        EXPECT_EQ(t.text, c.expected) << c.what;
    }
}

TEST_F(ElementsTest, LineListKeepsTheLastLines) {
    LineList list;
    Rect r = Rect::FromSize(0, 0, 200, 42);  // 12-pixel cells + 2: three rows
    ASSERT_TRUE(list.Create(1, &r, nullptr, 0xFFFFFF, 0));
    EXPECT_EQ(list.lineHeight, 14);
    EXPECT_EQ(list.rows, 3);
    list.AddLine(-1, "one", 0x0000FF);
    EXPECT_EQ(list.AddLine(-1, "two", 0x0000FF), 2);
    EXPECT_EQ(list.rowImages[2]->Width(), 8);  // a blank row: one blank cell, rounded to 4
    EXPECT_EQ(list.AddLine(0, "zero", 0x0000FF), 0);
    EXPECT_EQ(list.lines[0].text, "zero");
    for (int i = 3; i < 257; ++i)
        list.AddLine(-1, std::to_string(i).c_str(), 0xFF);
    EXPECT_EQ(list.LineCount(), 256);
    EXPECT_EQ(list.lines[0].text, "one");  // "zero" went first
    list.ScrollToEnd();
    EXPECT_EQ(list.first, 253);
    EXPECT_EQ(list.lines[list.first + 2].text, "256");
}

// A list taller than the screen makes no more rows than the screen's 600 pixels hold.
TEST_F(ElementsTest, LineListRowsAreBoundedByTheScreen) {
    struct Case {
        int top, bottom;
        int rows;
    };
    const Case cases[] = {
        {0, 600, 42},           {0, 601, 42}, {-300, 400, 42}, {0, 100000000, 42},
        {INT_MIN, INT_MAX, 42}, {0, 13, 0},   {50, 0, 0},
    };
    for (const Case& c : cases) {
        LineList list;
        const Rect r{0, c.top, 200, c.bottom};
        ASSERT_TRUE(list.Create(1, &r, nullptr, 0xFFFFFF, 0));
        EXPECT_EQ(list.rows, c.rows) << c.top << ".." << c.bottom;
        EXPECT_EQ(static_cast<int>(list.rowImages.size()), c.rows);
        list.AddLine(-1, "one", 0xFF);
        DrawnAt(list, 0, 0);
    }
}

}  // namespace

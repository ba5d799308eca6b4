// The Screen compositor: drawing order, hidden and passive dialogs, the 799/599 cut, alpha.
#include <gtest/gtest.h>

#include "ui/dialog_base.h"
#include "ui/picture_elements.h"
#include "ui/screen.h"
#include "ui_testing.h"

namespace {

using uitest::kPalette;
using uitest::Map;
using Rows = std::vector<std::string>;

// A dialog whose panel holds one coloured box.
struct BoxDialog : DialogBase {
    // The image member is declared before box, so box is destroyed first; the box's picture id is
    // dialogId * 10.
    BoxDialog(Screen* s, int dialogId, int x, int y, int w, int h, std::uint16_t colour)
        : DialogBase(s), image(uitest::Solid(w, h, colour)) {
        InitWidget(dialogId, true, false);
        Rect r = Rect::FromSize(x, y, w, h);
        box.Create(dialogId * 10, &r, nullptr, image.get(), nullptr, true);
        panel->AddChild(&box, 0);
    }
    std::unique_ptr<Image> image;
    Picture box;
};

class CompositorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An 8 by 4 screen makes Map return four rows of eight letters, with 'b' for the blue
        // background.
        ASSERT_TRUE(screen.Create(8, 4));
        FillBackground(uitest::kBlue);
    }
    void FillBackground(std::uint16_t colour) {
        // 32 is the pixel count of the 8 by 4 screen.
        SPic16_* pic = PicNew16_(8, 4);
        for (int i = 0; i < 32; ++i)
            PicPixels16_(pic)[i] = colour;
        ASSERT_TRUE(
            screen.background->TakePicture(pic, static_cast<int>(PicBlockSize_(pic)), 31, 0));
    }
    // Renders, then maps the whole screen to palette letters.
    Rows Render() {
        screen.Render();
        return Map(screen, 0, 0, 8, 4, kPalette);
    }
    Screen screen;
};

TEST_F(CompositorTest, EntriesDrawInListOrder) {
    // Red covers columns 1 to 4 of rows 1 and 2, and green covers columns 3 to 6 of rows 2 and 3;
    // green is added later, so it is drawn over red in row 2.
    BoxDialog red(&screen, 1, 1, 1, 4, 2, uitest::kRed);
    BoxDialog green(&screen, 2, 3, 2, 4, 2, uitest::kGreen);
    EXPECT_EQ(Render(), (Rows{"bbbbbbbb",  //
                              "brrrrbbb",  //
                              "brrggggb",  //
                              "bbbggggb"}));
    // Moving red to the end of the list draws it last, so it now wins columns 3 and 4 of row 2.
    screen.MoveToEnd(red.panel.Get());
    EXPECT_EQ(Render(), (Rows{"bbbbbbbb",  //
                              "brrrrbbb",  //
                              "brrrrggb",  //
                              "bbbggggb"}));
}

TEST_F(CompositorTest, HiddenPanelKeepsItsPlace) {
    BoxDialog red(&screen, 1, 1, 1, 4, 2, uitest::kRed);
    BoxDialog green(&screen, 2, 3, 2, 4, 2, uitest::kGreen);
    // The hidden panel keeps index 1, so ShowKeepOrder puts it back above red.
    green.HideKeepOrder();
    EXPECT_EQ(Render(), (Rows{"bbbbbbbb",  //
                              "brrrrbbb",  //
                              "brrrrbbb",  //
                              "bbbbbbbb"}));
    EXPECT_EQ(screen.IndexOf(green.panel.Get()), 1);
    green.ShowKeepOrder();
    EXPECT_EQ(Render()[2], "brrggggb");
    // A passive dialog takes no input but is drawn like any other.
    red.passive = 1;
    // Being passive does not take red out of drawing: moved to the end, it covers green.
    screen.MoveToEnd(red.panel.Get());
    EXPECT_EQ(Render()[2], "brrrrggb");
}

TEST_F(CompositorTest, HiddenChildIsNotDrawn) {
    BoxDialog red(&screen, 1, 1, 1, 4, 2, uitest::kRed);
    red.box.Hide();
    EXPECT_EQ(Render()[1], "bbbbbbbb");
    // A disabled child is drawn.
    red.box.Show();
    red.box.enabled = 0;
    EXPECT_EQ(Render()[1], "brrrrbbb");
}

TEST_F(CompositorTest, PanelsFollowTheirOrigin) {
    // The 2 by 1 box sits at the panel's origin, so Move(5, 3) puts it in columns 5 and 6 of row
    // 3.
    BoxDialog red(&screen, 1, 0, 0, 2, 1, uitest::kRed);
    red.panel->Move(5, 3);
    EXPECT_EQ(Render(), (Rows{"bbbbbbbb",  //
                              "bbbbbbbb",  //
                              "bbbbbbbb",  //
                              "bbbbbrrb"}));
    // Drawn past the buffer's edges, only what lies inside is written.
    red.panel->Move(7, 0);
    // At x 7 only the box's first column fits; at x -1 only its second does; at y -1 nothing is
    // drawn.
    EXPECT_EQ(Render()[0], "bbbbbbbr");
    red.panel->Move(-1, 3);
    EXPECT_EQ(Render()[3], "rbbbbbbb");
    red.panel->Move(0, -1);
    EXPECT_EQ(Render(), (Rows{"bbbbbbbb", "bbbbbbbb", "bbbbbbbb", "bbbbbbbb"}));
}

TEST_F(CompositorTest, AlphaBlendsWithWhatLiesBelow) {
    BoxDialog red(&screen, 1, 0, 0, 2, 1, uitest::kRed);
    BoxDialog green(&screen, 2, 1, 0, 2, 1, uitest::kGreen);
    // Green at columns 1 and 2 is blended over red at column 1 and over the blue background at
    // column 2; alpha 128 is expected to give blend level 16.
    green.box.SetAlpha(128);
    screen.Render();
    const std::uint16_t* px = screen.Buffer();
    EXPECT_EQ(px[1], PicBlend555_(16, uitest::kGreen, uitest::kRed));
    EXPECT_EQ(px[2], PicBlend555_(16, uitest::kGreen, uitest::kBlue));
    green.box.SetAlpha(7);  // below the first level: nothing
    screen.Render();
    EXPECT_EQ(px[2], uitest::kBlue);
    // The out-of-range value leaves the earlier alpha of 7 in place.
    green.box.SetAlpha(300);  // out of range: ignored
    EXPECT_EQ(green.box.alpha, 7);
}

TEST_F(CompositorTest, WithoutBackgroundTheLastFrameStays) {
    BoxDialog red(&screen, 1, 0, 0, 2, 1, uitest::kRed);
    screen.Render();
    red.HideKeepOrder();
    // With the background freed, nothing repaints the red pixel that the now hidden box left
    // behind.
    screen.background->FreePicture();
    screen.Render();
    EXPECT_EQ(screen.Buffer()[0], uitest::kRed);
}

TEST(ScreenTest, CreateChecksItsSizeAndClearsTheBuffer) {
    Screen s;
    // A zero width or a negative height fails and leaves no buffer.
    EXPECT_FALSE(s.Create(0, 600));
    EXPECT_FALSE(s.Create(800, -1));
    EXPECT_EQ(s.Buffer(), nullptr);
    ASSERT_TRUE(s.Create(800, 600));
    // Pitch is in bytes: 800 pixels of two bytes each.
    EXPECT_EQ(s.pitch, 1600);
    s.Render();  // no background yet: the cleared buffer
    EXPECT_EQ(s.Buffer()[800 * 600 - 1], 0);
}

TEST(ScreenTest, EntryOrderOperations) {
    struct Case {
        const char* op;
        char who;
        int index;
        const char* expected;
    };
    // Each case starts from A, B, C in that order. X is never added, so operations on it change
    // nothing. Index 3 moves the entry to the end, while 4 and -1 leave the order as it was.
    const Case cases[] = {
        {"end", 'A', 0, "BCA"},    {"front", 'C', 0, "CAB"}, {"to", 'A', 3, "BCA"},
        {"to", 'C', 1, "ACB"},     {"to", 'B', 0, "BAC"},    {"end", 'X', 0, "ABC"},
        {"to", 'A', 4, "ABC"},     {"to", 'A', -1, "ABC"},   {"remove", 'B', 0, "AC"},
        {"remove", 'X', 0, "ABC"},
    };
    for (const auto& c : cases) {
        // Each case gets fresh elements and a fresh screen; s is declared last, so it is destroyed
        // first.
        Element a, b, cc, x;
        std::map<char, Element*> by = {{'A', &a}, {'B', &b}, {'C', &cc}, {'X', &x}};
        Screen s;
        ASSERT_TRUE(s.Create(4, 4));
        for (char n : std::string("ABC"))
            s.AddEntry(by[n], CHILD_PANEL);
        std::string op = c.op;
        if (op == "end") s.MoveToEnd(by[c.who]);
        if (op == "front") s.MoveToFront(by[c.who]);
        if (op == "to") s.MoveTo(by[c.who], c.index);
        if (op == "remove") s.RemoveEntry(by[c.who]);
        std::string order;
        // The order is read back by matching each entry pointer against the map.
        for (int i = 0; i < s.Count(); ++i)
            for (auto& [n, e] : by)
                if (s.EntryAt(i) == e) order += n;
        EXPECT_EQ(order, c.expected) << c.op << " " << c.who << " " << c.index;
    }
}

// The table's elements cut their source at column 799 and row 599; the clip to the buffer
// comes on top for whatever reaches further.
TEST(ScreenEdgeTest, SourceIsCutAt799And599) {
    Screen s;
    ASSERT_TRUE(s.Create(800, 600));
    SPic16_* bg = PicNew16_(800, 600);
    for (int i = 0; i < 800 * 600; ++i)
        PicPixels16_(bg)[i] = uitest::kBlue;
    s.background->TakePicture(bg, static_cast<int>(PicBlockSize_(bg)), 31, 0);

    auto wide = uitest::Solid(150, 10, uitest::kRed);
    Picture right, bottom, beyond;
    // From x 700, the cut at column 799 leaves 99 source columns, so row 10 is red from 700 to 798
    // and blue at 799.
    Rect r = Rect::FromSize(700, 10, 150, 10);
    ASSERT_TRUE(right.Create(1, &r, nullptr, wide.get(), nullptr, true));
    EXPECT_EQ(right.srcW, 99);
    Rect rb = Rect::FromSize(0, 595, 150, 10);
    // From row 595, the cut leaves 4 rows (595 to 598), so row 599 stays blue.
    ASSERT_TRUE(bottom.Create(2, &rb, nullptr, wide.get(), nullptr, true));
    EXPECT_EQ(bottom.srcH, 4);
    Rect rx = Rect::FromSize(810, 0, 150, 10);
    // Starting at x 810, past column 799, leaves no source columns at all.
    ASSERT_TRUE(beyond.Create(3, &rx, nullptr, wide.get(), nullptr, true));
    EXPECT_EQ(beyond.srcW, 0);
    s.AddEntry(&right, 0);
    s.AddEntry(&bottom, 0);
    s.AddEntry(&beyond, 0);
    s.Render();
    auto row = Map(s, 696, 10, 104, 1, uitest::kPalette)[0];
    EXPECT_EQ(row, std::string(4, 'b') + std::string(99, 'r') + "b");
    auto column = Map(s, 0, 594, 1, 6, uitest::kPalette);
    EXPECT_EQ(column, (Rows{"b", "r", "r", "r", "r", "b"}));

    // The shop's form does not cut: the last column is covered too.
    Picture shop;
    // edgeCut is set before Create, which then keeps all 150 columns; only the clip to the buffer
    // stops the picture, so column 799 turns red.
    shop.edgeCut = 0;
    ASSERT_TRUE(shop.Create(4, &r, nullptr, wide.get(), nullptr, true));
    EXPECT_EQ(shop.srcW, 150);
    s.AddEntry(&shop, 0);
    s.Render();
    EXPECT_EQ(s.Buffer()[10 * 800 + 799], uitest::kRed);
}

}  // namespace

// Text and bitmap pictures: sizes and pixels with the fixed-cell font, and golden images with
// the real font (QNV_BLESS=1 rewrites the golden files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "picture/blit.h"
#include "picture/text.h"
#include "test_util.h"

namespace {

using pictest::Pic;
using u16 = std::uint16_t;

class FixedFont : public ::testing::Test {
protected:
    // Tests here draw with the fixed-cell font backend; TearDown puts the real backend back for
    // the tests that follow.
    void SetUp() override { plat::UseFontBackend(plat::FixedCellFontBackend()); }
    void TearDown() override { plat::UseFontBackend(plat::RealFontBackend()); }
    std::unique_ptr<plat::Font> Font(int height, int width = 0) {
        return plat::CreateFont(plat::FontSpec{"新細明體", height, width, 0});
    }
};

TEST_F(FixedFont, TextPictureSize) {
    // A text 13 pixels wide gives a picture 16 wide; the 3 extra columns are background.
    auto font = Font(12, 13);
    int size = 0;
    // Fifth argument 1 yields a keyed picture whose key is the background 0x001F.
    Pic p(PicText_("A", font.get(), 0x7FFF, 0x001F, 1, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PicKind_(p.get()), PIC_16KEY);
    EXPECT_EQ(PicWidth_(p.get()), 16);
    EXPECT_EQ(PicHeight_(p.get()), 12);
    // The key word at byte 6 is the background colour.
    EXPECT_EQ(PicLoad16_(PicBytes_(p.get()) + 6), 0x001F);
    const u16* px = PicPixels16_(p.get());
    for (int y = 0; y < 12; ++y)
        for (int x = 12; x < 16; ++x)
            EXPECT_EQ(px[y * 16 + x], 0x001F);
    EXPECT_EQ(px[5 * 16 + 3], 0x7FFF);
    // Only ink and background occur, so the fixed-cell glyphs leave no blended edge pixels.
    std::set<u16> values(px, px + 16 * 12);
    EXPECT_EQ(values, (std::set<u16>{0x001F, 0x7FFF}));
    // With 0 the picture is plain PIC_16, and each character's cell grows by the extra 3.
    Pic plain(PicText_("AB", font.get(), 0x7FFF, 0x001F, 0, 3));
    EXPECT_EQ(PicKind_(plain.get()), PIC_16);
    EXPECT_EQ(PicWidth_(plain.get()), 32);  // 2 * (13 + 3) = 32
    // Empty or null text gives no picture.
    EXPECT_EQ(PicText_("", font.get(), 1, 0, 1, 0), nullptr);
    EXPECT_EQ(PicText_(nullptr, font.get(), 1, 0, 1, 0), nullptr);
    (void)size;
}

TEST_F(FixedFont, DefaultFontWhenNoneIsGiven) {
    // With no font a default is used, and two characters make a 16 x 16 picture.
    Pic p(PicText_("ab", nullptr, 1, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PicHeight_(p.get()), 16);
    EXPECT_EQ(PicWidth_(p.get()), 16);
}

TEST_F(FixedFont, TextBoxSize) {
    auto font = Font(12);
    // Rectangle width 50 and a cell of 12 give a picture 60 wide.
    Pic p(PicTextBox_("文字", PicRect{0, 0, 50, 30}, font.get(), 1, 0, 1, 0));
    ASSERT_NE(p, nullptr);
    // 60 is 5 cells of 12, the smallest multiple of 12 not below 50.
    EXPECT_EQ(PicWidth_(p.get()), 60);
    EXPECT_EQ(PicHeight_(p.get()), 30);
    // With an extra of 2 the cell is 14: 50 -> 56.
    Pic q(PicTextBox_("文字", PicRect{0, 0, 50, 30}, font.get(), 1, 0, 1, 2));
    // 4 cells of 14 give 56, the first multiple of 14 not below 50.
    EXPECT_EQ(PicWidth_(q.get()), 56);
    // The rectangle's top-left offsets the text inside the picture.
    Pic r(PicTextBox_("A", PicRect{4, 6, 30, 30}, font.get(), 1, 0, 0, 0));
    const u16* px = PicPixels16_(r.get());
    int w = PicWidth_(r.get());
    // The top-left (4, 6) is background; ink begins at (4, 7), with nothing at x = 3.
    EXPECT_EQ(px[6 * w + 4], 0);
    EXPECT_EQ(px[7 * w + 4], 1);
    EXPECT_EQ(px[7 * w + 3], 0);
    // A zero-width rectangle or empty text gives no picture.
    EXPECT_EQ(PicTextBox_("A", PicRect{0, 0, 0, 10}, font.get(), 1, 0, 0, 0), nullptr);
    EXPECT_EQ(PicTextBox_("", PicRect{0, 0, 10, 10}, font.get(), 1, 0, 0, 0), nullptr);
    // Wrapped: the second word goes to the second line.
    Pic wrap(PicTextBox_("ab cd", PicRect{0, 0, 20, 24}, font.get(), 1, 0, 0, 0));
    px = PicPixels16_(wrap.get());
    w = PicWidth_(wrap.get());
    // Row 13 lies below the first 12-pixel line, so ink there belongs to the wrapped second word.
    EXPECT_EQ(px[13 * w + 0], 1);
    // Right alignment through the Ex form.
    Pic right(PicTextBoxEx_("a", PicRect{0, 0, 24, 12}, font.get(), 1, 0, plat::kDtRight, 0, 0));
    px = PicPixels16_(right.get());
    // Right-aligned in 24 columns, the glyph's ink appears at column 18 but not at 17.
    EXPECT_EQ(px[5 * 24 + 18], 1);
    EXPECT_EQ(px[5 * 24 + 17], 0);
}

TEST(BitmapPictures, KeyedFromBitmap) {
    auto bmp = std::make_unique<PicBitmap>();
    bmp->width = 3;
    bmp->height = 2;
    // The pixel at (0, 0) is blue; that coordinate selects the key, hence the key word 0x001F.
    bmp->pixels = {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFFFF, 0x000000, 0x0000FF};
    int size = 0;
    Pic p(PicFromBitmapKeyAt_(std::move(bmp), 0, 0, &size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(PicLoad16_(PicBytes_(p.get()) + 6), 0x001F);
    const u16* px = PicPixels16_(p.get());
    // Pixels are stored as 5-5-5 here: red becomes 0x7C00 and white 0x7FFF.
    EXPECT_EQ(px[1], 0x7C00);
    EXPECT_EQ(px[3], 0x7FFF);  // the second row starts right after the first: no skew
    EXPECT_EQ(px[5], 0x001F);
    auto bad = std::make_unique<PicBitmap>();
    bad->width = 2;
    bad->height = 2;
    bad->pixels = {1, 2, 3};
    // Three pixels for a 2 x 2 bitmap are rejected, as is a null bitmap.
    EXPECT_EQ(PicFromBitmapKey_(std::move(bad), 0, nullptr), nullptr);
    EXPECT_EQ(PicFromBitmapKey_(nullptr, 0, nullptr), nullptr);
    auto small = std::make_unique<PicBitmap>(PicBitmap{1, 1, {0}});
    // (1, 0) lies outside a 1 x 1 bitmap, so there is no key pixel and no picture.
    EXPECT_EQ(PicFromBitmapKeyAt_(std::move(small), 1, 0, nullptr), nullptr);
}

TEST(BitmapPictures, SpriteFromColourAndAlpha) {
    PicBitmap colour{2, 2, {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF}};
    // Each pixel's alpha is the low byte of the alpha bitmap: 255 normal, 128 alpha, 0 zero, 248
    // normal.
    PicBitmap alpha{2, 2, {0x0000FF, 0x000080, 0x000000, 0xFFFFF8}};
    int size = 0;
    Pic p(PicSpriteFromBitmaps_(&colour, &alpha, &size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PicKind_(p.get()), PIC_16RLE);
    // The stream is taken as the size minus 8 bytes.
    std::vector<std::uint8_t> s(PicStream_(p.get()), PicStream_(p.get()) + (size - 8));
    // Opaque white (5-6-5), alpha 16 red, a zero pixel, opaque blue.
    EXPECT_EQ(s, (std::vector<std::uint8_t>{0x40, 0xDF, 0xFF, 0x80, 0x00, 0xF8, 16, 0x00, 0x40,
                                            0x1F, 0x00}));
    PicBitmap other{1, 2, {0, 0}};
    // Bitmaps of different sizes, or a missing one, give no picture.
    EXPECT_EQ(PicSpriteFromBitmaps_(&colour, &other, nullptr), nullptr);
    EXPECT_EQ(PicSpriteFromBitmaps_(&colour, nullptr, nullptr), nullptr);
    EXPECT_EQ(PicSpriteFromBitmaps_(nullptr, &alpha, nullptr), nullptr);
}

// ---- Golden images with the real font ----
std::string Art(const SPic16_* p, u16 ink) {
    std::string s;
    int w = PicWidth_(p), h = PicHeight_(p);
    // PicPixels16_ takes a non-const pointer, hence the cast; the picture is only read.
    const u16* px = PicPixels16_(const_cast<SPic16_*>(p));
    // The first line records the size, so a size change alone also fails the comparison.
    s += std::to_string(w) + "x" + std::to_string(h) + "\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            s += px[y * w + x] == ink ? '#' : '.';
        s += '\n';
    }
    return s;
}

void Golden(const std::string& name, const std::string& art) {
    std::string path = std::string(QNV_PICTURE_GOLDEN_DIR) + "/" + name;
    const char* bless = std::getenv("QNV_BLESS");
    // With QNV_BLESS=1 the art is written as the new golden file and nothing is compared.
    if (bless && std::string(bless) == "1") {
        std::ofstream(path, std::ios::binary) << art;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // A missing golden file fails at once instead of being compared as empty text.
    ASSERT_TRUE(in) << path << " is missing; run with QNV_BLESS=1 to write it";
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(art, want.str()) << name << " differs; rerun with QNV_BLESS=1 if the change is meant";
}

TEST(TextGolden, RealFontLineAndBox) {
    // Sets the real backend explicitly, whatever an earlier test left behind.
    plat::UseFontBackend(plat::RealFontBackend());
    for (int h : {12, 16}) {
        auto font = plat::CreateFont(plat::FontSpec{"新細明體", h, 0, 400});
        // The golden files depend on this exact font, so any other family stops the test here.
        ASSERT_EQ(font->FamilyName(), "AR PL UMing TW") << "install fonts-arphic-uming";
        Pic line(PicText_("測試我ABC", font.get(), 0x7FFF, 0x0000, 1, 0));
        ASSERT_NE(line, nullptr);
        const u16* px = PicPixels16_(line.get());
        std::set<u16> values(px, px + PicWidth_(line.get()) * PicHeight_(line.get()));
        EXPECT_EQ(values, (std::set<u16>{0x0000, 0x7FFF}));  // no fringe colours
        Golden("text_" + std::to_string(h) + ".txt", Art(line.get(), 0x7FFF));
    }
    auto font = plat::CreateFont(plat::FontSpec{"新細明體", 12, 0, 400});
    Pic box(PicTextBox_("新細明體 wraps at blanks and between 兩個位元組的字",
                        PicRect{0, 0, 90, 48}, font.get(), 0x7FFF, 0x0000, 1, 1));
    ASSERT_NE(box, nullptr);
    Golden("textbox_12.txt", Art(box.get(), 0x7FFF));
}

}  // namespace

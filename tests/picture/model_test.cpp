// The picture model: block sizes and layouts, widths, colour conversions, export and the
// check of blocks from outside.
#include <gtest/gtest.h>

#include <vector>

#include "picture/rle.h"
#include "test_util.h"

namespace {

using pictest::Pic;
using u16 = std::uint16_t;

// Each size is the block head plus the pixel data: 6 + 2 * 6 for a 3 x 2 16-bit block, 518 + 6 for
// the paletted one, and 10 + 12 + 6 when a one-byte alpha plane follows the 16-bit pixels.
TEST(Model, BlockSizesAndOffsets) {
    struct Case {
        const char* name;
        Pic pic;
        std::size_t size;
    };
    Case cases[] = {
        {"16", Pic(PicNew16_(3, 2)), 6 + 12},
        {"16key", Pic(PicNew16Key_(3, 2, 31)), 8 + 12},
        {"8", Pic(PicNew8_(3, 2)), 518 + 6},
        {"8key", Pic(PicNew8Key_(3, 2, 1)), 520 + 6},
        {"16alpha", Pic(PicNew16Alpha_(3, 2)), 10 + 18},
        {"8alpha", Pic(PicNew8Alpha_(3, 2)), 534},
        {"4444", Pic(PicNew4444_(3, 2)), 6 + 12},
        {"palette", Pic(PicNewPalette_(256)), 516},
        {"fill", Pic(PicNewFill_(3, 2, 1, 2)), 9},
        {"line", Pic(PicNewLine_(5, 9, 2, 9, 1)), 12},
    };
    for (Case& c : cases) {
        ASSERT_NE(c.pic, nullptr) << c.name;
        EXPECT_EQ(PicBlockSize_(c.pic.get()), c.size) << c.name;
        // A freshly made block of exactly its own size must pass the outside check.
        EXPECT_TRUE(PicCheck_({PicBytes_(c.pic.get()), c.size})) << c.name;
    }
    // A 3 x 2 PIC_8ALPHA keeps its alpha plane at 528.
    EXPECT_EQ(PicLoad32_(PicBytes_(cases[5].pic.get()) + 6), 528u);
    EXPECT_EQ(PicAlphaPlane_(cases[5].pic.get()) - PicBytes_(cases[5].pic.get()), 528);
    // The 16-bit alpha block's plane starts at 22, after its 10-byte head and 12 pixel bytes.
    EXPECT_EQ(PicLoad32_(PicBytes_(cases[4].pic.get()) + 6), 22u);
}

TEST(Model, WidthAndHeightByKind) {
    Pic line(PicNewLine_(5, 9, 2, 9, 1));
    // A line from x 5 to x 2 on row 9 is |5 - 2| + 1 = 4 wide and 1 high.
    EXPECT_EQ(PicWidth_(line.get()), 4);
    EXPECT_EQ(PicHeight_(line.get()), 1);
    Pic frame(PicNewFrame_(-3, 4, 3, -4, 1));
    // x from -3 to 3 gives 7, and y from 4 to -4 gives 9.
    EXPECT_EQ(PicWidth_(frame.get()), 7);
    EXPECT_EQ(PicHeight_(frame.get()), 9);
    std::uint8_t bytes[] = {1, 2, 3};
    Pic raw(PicNewRaw_(bytes, nullptr));
    EXPECT_EQ(PicWidth_(raw.get()), 0);
    Pic pal(PicNewPalette_(4));
    EXPECT_EQ(PicWidth_(pal.get()), 0);
    EXPECT_EQ(PicHeight_(pal.get()), 0);
    Pic p(PicNew16_(7, 3));
    EXPECT_EQ(PicWidth_(p.get()), 7);
    EXPECT_EQ(PicHeight_(p.get()), 3);
    // Overwriting the kind word with 15 leaves a kind that width, height and conversion do not
    // recognise.
    PicStore16_(PicBytes_(p.get()), 15);
    EXPECT_EQ(PicWidth_(p.get()), 0);
    EXPECT_EQ(PicHeight_(p.get()), 0);
    PicConvertTo555_(p.get());  // nothing happens to an unknown kind
    EXPECT_EQ(PicWidth_(nullptr), 0);
    PicFree_(nullptr);
}

TEST(Model, RefusesSizesThatDoNotFit) {
    // A negative width is refused, while a 0 x 0 picture below is allowed.
    EXPECT_EQ(PicNew16_(-1, 4), nullptr);
    EXPECT_EQ(PicNew16_(70000, 1), nullptr);
    // At two pixel bytes plus one alpha byte this would be about 12.9e9 bytes.
    EXPECT_EQ(PicNew16Alpha_(65535, 65535), nullptr);
    EXPECT_EQ(PicNewPalette_(0), nullptr);
    // Palette counts must lie from 1 to 256.
    EXPECT_EQ(PicNewPalette_(257), nullptr);
    EXPECT_EQ(PicNewLine_(40000, 0, 0, 0, 1), nullptr);
    Pic empty(PicNew16_(0, 0));
    EXPECT_NE(empty, nullptr);
}

TEST(Model, PixelConversions) {
    // 565 to 555 shifts green down one bit and red down one place, so all ones gives 0x7FFF.
    EXPECT_EQ(Pic565To555_(0xFFFF), 0x7FFF);
    EXPECT_EQ(Pic565To555_(0x0020), 0x0000);  // the low green bit goes
    // The way back leaves the new low green bit clear.
    EXPECT_EQ(Pic555To565_(0x7FFF), 0xFFDF);
    EXPECT_EQ(ColorRefTo555_(0x00FFFFFF), 0x7FFF);
    EXPECT_EQ(ColorRefTo555_(0x000000FF), 0x7C00);  // red is the low byte of a COLORREF
    EXPECT_EQ(ColorRefTo555_(0x00FF0000), 0x001F);
    // Each channel of 7 loses its low three bits and becomes 0.
    EXPECT_EQ(ColorRefTo555_(0x00070707), 0);
    // Full red of 31 comes back as 31 << 3 = 0xF8, without filling the low bits.
    EXPECT_EQ(Pic555ToColorRef_(0x7C00), 0x000000F8u);
    EXPECT_EQ(ColorRefTo555_(Pic555ToColorRef_(0x1234)), 0x1234);
}

TEST(Model, ConvertsEveryKindsColoursOnce) {
    // Odd pixel count: the last pixel is converted too.
    Pic p(PicNew16_(3, 1));
    u16* px = PicPixels16_(p.get());
    px[0] = 0xFFFF;
    // Pure 565 green 0x07E0 becomes 555 green 0x03E0, and magenta 0xF81F becomes 0x7C1F.
    px[1] = 0x07E0;
    px[2] = 0xF81F;
    PicConvertTo555_(p.get());
    EXPECT_EQ(px[0], 0x7FFF);
    EXPECT_EQ(px[1], 0x03E0);
    EXPECT_EQ(px[2], 0x7C1F);
    PicConvertTo565_(p.get());
    EXPECT_EQ(px[0], 0xFFDF);

    Pic k(PicNew16Key_(1, 1, 0xF800));
    PicPixels16_(k.get())[0] = 0xF800;
    PicConvertTo555_(k.get());
    // The key word at byte 6 converts with the pixels, so keyed pixels still match it.
    EXPECT_EQ(PicLoad16_(PicBytes_(k.get()) + 6), 0x7C00);
    EXPECT_EQ(PicPixels16_(k.get())[0], 0x7C00);

    Pic pal(PicNewPalette_(2));
    PicPalette_(pal.get())[0] = 0xFFFF;
    PicPalette_(pal.get())[1] = 0xFFFF;
    // Writing one entry past a count of 2 shows that only the counted entries convert.
    PicPalette_(pal.get())[2] = 0xFFFF;  // beyond the count: left alone
    PicConvertTo555_(pal.get());
    EXPECT_EQ(PicPalette_(pal.get())[1], 0x7FFF);
    EXPECT_EQ(PicPalette_(pal.get())[2], 0xFFFF);

    Pic fill(PicNewFill_(1, 1, 0xFFFF, 9));
    PicConvertTo555_(fill.get());
    // The fill colour word at byte 6 converts; byte 8 is left at 9.
    EXPECT_EQ(PicLoad16_(PicBytes_(fill.get()) + 6), 0x7FFF);
    EXPECT_EQ(PicBytes_(fill.get())[8], 9);

    Pic line(PicNewLine_(0, 0, 1, 1, 0xFFFF));
    PicConvertTo555_(line.get());
    // The line's colour word sits at byte 10.
    EXPECT_EQ(PicLoad16_(PicBytes_(line.get()) + 10), 0x7FFF);

    Pic alpha(PicNew16Alpha_(1, 1));
    PicPixels16_(alpha.get())[0] = 0xFFFF;
    PicAlphaPlane_(alpha.get())[0] = 31;
    PicConvertTo555_(alpha.get());
    EXPECT_EQ(PicPixels16_(alpha.get())[0], 0x7FFF);
    // The alpha plane keeps its values; only the colour words change.
    EXPECT_EQ(PicAlphaPlane_(alpha.get())[0], 31);

    Pic four(PicNew4444_(1, 1));
    PicPixels16_(four.get())[0] = 0xFFFF;
    PicConvertTo555_(four.get());
    // 4444 pixels keep their value under the 555 conversion.
    EXPECT_EQ(PicPixels16_(four.get())[0], 0xFFFF);
}

TEST(Model, ConvertsRunLengthStreamsInside) {
    // 16RLE: key, normal, alpha (its alpha byte untouched) and trans pixel words.
    std::vector<std::uint32_t> px = {0xFF00FF00, 0x80FFFFFF, 0x00000000, 0xFFFFFFFF};
    Pic rle(PicMake16RleAlpha_(px.data(), 4, 1, nullptr));
    ASSERT_NE(rle, nullptr);
    PicConvertTo555_(rle.get());
    std::vector<std::uint8_t> bgra(16);
    // A second argument of 1 reads the converted 555 words; the bytes are in B, G, R, A order,
    // four per pixel.
    PicExportBGRA32_(rle.get(), 1, bgra.data(), 16);
    EXPECT_EQ(bgra[1], 0xF8);  // green survives the conversion
    EXPECT_EQ(bgra[3], 255);
    EXPECT_EQ(bgra[4], 0xF8);
    EXPECT_EQ(bgra[7], (16 << 3) | (16 >> 2));  // alpha 128 >> 3 = 16, scaled back to a byte
    // The transparent pixel exports alpha 0.
    EXPECT_EQ(bgra[11], 0);
    // RLE4444: only kind-1 words change.
    std::vector<std::uint32_t> q = {0xFFFFFFFF, 0x80FFFFFF};
    Pic r4(PicMakeRle4444_(q.data(), 2, 1, nullptr));
    ASSERT_NE(r4, nullptr);
    const std::uint8_t* s = PicStream_(r4.get());
    EXPECT_EQ(PicLoad16_(s), 0x1000);
    EXPECT_EQ(PicLoad16_(s + 2), 0xFFDF);
    // Byte 6 of the stream holds the translucent pixel's word, kept to compare after conversion.
    u16 translucent = PicLoad16_(s + 6);
    PicConvertTo555_(r4.get());
    EXPECT_EQ(PicLoad16_(s + 2), 0x7FFF);
    EXPECT_EQ(PicLoad16_(s + 6), translucent);
}

TEST(Model, ExportBgra32) {
    Pic k(PicNew16Key_(2, 1, 0x001F));
    PicPixels16_(k.get())[0] = 0x001F;
    PicPixels16_(k.get())[1] = 0xF800;
    std::vector<std::uint8_t> out(2 * 8, 0xAA);
    // Row stride is 8 bytes; the pre-fill of 0xAA shows the keyed pixel is written as four zeros
    // rather than skipped.
    PicExportBGRA32_(k.get(), 0, out.data(), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 8),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF8, 255}));
    Pic p(PicNew16_(1, 2));
    PicPixels16_(p.get())[0] = 0x07E0;
    PicPixels16_(p.get())[1] = 0x03E0;
    PicExportBGRA32_(p.get(), 0, out.data(), 8);
    // 565 green 0x07E0 exports as 0xFC.
    EXPECT_EQ(out[1], 0xFC);
    PicExportBGRA32_(p.get(), 1, out.data(), 8);
    // Read as 555, row 1's 0x03E0 gives green 0xF8 at byte 9, the green of the second row.
    EXPECT_EQ(out[9], 0xF8);
    // Kinds without pixels write nothing.
    std::fill(out.begin(), out.end(), 0xAA);
    Pic fill(PicNewFill_(1, 1, 1, 255));
    PicExportBGRA32_(fill.get(), 0, out.data(), 8);
    EXPECT_EQ(out[0], 0xAA);
}

TEST(Model, CheckRefusesBlocksThatDoNotFit) {
    auto bytes = [](const SPic16_* p) {
        return std::vector<std::uint8_t>(PicBytes_(p), PicBytes_(p) + PicBlockSize_(p));
    };
    Pic a(PicNew16Alpha_(2, 2));
    std::vector<std::uint8_t> good = bytes(a.get());
    EXPECT_TRUE(PicCheck_(good));
    auto bad = good;
    // Byte 6 holds the alpha plane offset, which must equal the computed one.
    bad[6] = 9;  // alpha plane offset not the computed one
    EXPECT_FALSE(PicCheck_(bad));
    bad = good;
    // The last byte is the last pixel's alpha, which must stay within 0 to 31.
    bad.back() = 32;  // alpha above 31
    EXPECT_FALSE(PicCheck_(bad));
    bad = good;
    bad.pop_back();
    EXPECT_FALSE(PicCheck_(bad));
    bad = good;
    // 20 is no known kind.
    bad[0] = 20;
    EXPECT_FALSE(PicCheck_(bad));
    EXPECT_FALSE(PicCheck_({}));

    std::vector<std::uint8_t> idx(40, 3);
    idx[5] = 0;
    std::vector<std::uint8_t> al(40, 200);
    u16 pal[256] = {};
    Pic rle(PicMake8RleAlpha_(idx.data(), al.data(), 8, 5, pal, nullptr));
    good = bytes(rle.get());
    EXPECT_TRUE(PicCheck_(good));
    bad = good;
    bad.pop_back();  // stream cut short
    EXPECT_FALSE(PicCheck_(bad));
    bad = good;
    bad.push_back(0);  // bytes after the stream
    EXPECT_FALSE(PicCheck_(bad));
    bad = good;
    // The picture holds 8 * 5 = 40 pixels.
    bad[520] = 0x3F;  // a zero run of 64 pixels: more than the picture holds
    EXPECT_FALSE(PicCheck_(bad));
    bad = good;
    bad[522] = 40;  // alpha of the first pixel above 31
    EXPECT_FALSE(PicCheck_(bad));

    int size = 0;
    // A block that passes the check is copied, and its byte count is reported.
    Pic copy(PicFromBlock_(good, &size));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, static_cast<int>(good.size()));
    EXPECT_EQ(PicFromBlock_(bad, &size), nullptr);
}

}  // namespace

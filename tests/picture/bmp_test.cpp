// BMP and PCX reading, the picture loaders and BMP writing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "picture/bmp.h"
#include "picture/rle.h"
#include "test_util.h"

namespace {

using pictest::Pic;
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

// Writes x little-endian, low byte first, into v[at] to v[at + 3], so the caller must keep at + 3
// inside v; every 32-bit BMP header field below is set this way.
void Set32(std::vector<u8>& v, std::size_t at, u32 x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<u8>(x >> (8 * i));
}
// Two-byte little-endian counterpart of Set32, used for the 16-bit BMP and PCX header fields.
void Set16(std::vector<u8>& v, std::size_t at, u16 x) {
    v[at] = static_cast<u8>(x);
    v[at + 1] = static_cast<u8>(x >> 8);
}

// A 5 x 3 picture: index = 10 * row + column; palette entry i = (i, 2i, 255 - i).
struct Sample8 {
    int w = 5, h = 3;
    std::vector<u8> idx;
    u32 pal[256];
    // Packs each palette entry as 0x00RRGGBB with red i, green 2i mod 256 and blue 255 - i, so
    // entry 200 is 0xC89037. Indices wrap at 256 through the u8 cast, so a 12 x 10 picture has 101
    // at row 9, column 11.
    Sample8(int width = 5, int height = 3) : w(width), h(height) {
        for (int i = 0; i < 256; ++i)
            pal[i] = static_cast<u32>(i) << 16 | static_cast<u32>((2 * i) & 0xFF) << 8 | (255 - i);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                idx.push_back(static_cast<u8>(10 * y + x));
    }
    // Encodes the sample as an 8-bit BMP that carries all 256 palette entries, so the pixel data
    // always starts at 1078 = 14 + 40 + 1024.
    std::vector<u8> Bmp() const { return BmpEncode8(w, h, pal, idx.data()); }
    // Rebuilds palette entry i from the same channel formula as the constructor, so a loader's 565
    // output can be checked without reading pal.
    u16 Colour565(int i) const { return PicRgbTo565_(i, (2 * i) & 0xFF, 255 - i); }
};

// Runs each test in a temporary folder, so the relative paths given to Spit and the loaders land
// there.
class Bmp : public pictest::InTempDir {};

TEST_F(Bmp, WriterLayout) {
    Sample8 s;
    std::vector<u8> b = s.Bmp();
    // 5 wide: rows of 8 bytes; the two bytes after the pixels are part of the file.
    ASSERT_EQ(b.size(), 1078u + 8 * 3 + 2);
    // Only the low half of the 32-bit size field is compared, which holds because this file is far
    // below 65536 bytes.
    EXPECT_EQ(b[2] | b[3] << 8, static_cast<int>(b.size()));
    EXPECT_EQ(b[1078 + 2 * 8], 0);  // the bottom row of the file is the picture's first row
    // The first stored row is picture row 2, and its column 1 holds 10 * 2 + 1 = 21.
    EXPECT_EQ(b[1078 + 0 * 8 + 1], 21);
    std::vector<u32> px(800 * 600, 0x102030);
    // 800 * 3 = 2400 bytes per row is already a multiple of 4, so 2400 * 600 + 54 = 1440054, with
    // no palette and no trailing bytes.
    EXPECT_EQ(BmpEncode24(800, 600, px.data()).size(), 1440054u);
    // A zero width gives an empty vector rather than a header-only file.
    EXPECT_TRUE(BmpEncode8(0, 3, s.pal, s.idx.data()).empty());
}

TEST_F(Bmp, FileLoaders) {
    Sample8 s;
    Spit("p8.bmp", s.Bmp());
    int size = 0;
    // A last argument of 1 asks for the paletted kind; with 0 the same file yields a 16-bit
    // picture.
    Pic p8(PicLoadBmp_("p8.bmp", &size, 1));
    ASSERT_NE(p8, nullptr);
    EXPECT_EQ(PicKind_(p8.get()), PIC_8);
    // The size is the 518-byte 8-bit block head plus one index per pixel, 5 * 3.
    EXPECT_EQ(size, 518 + 15);
    EXPECT_EQ(PicIndices8_(p8.get())[7], 12);  // row 1, column 2
    EXPECT_EQ(PicPalette_(p8.get())[12], s.Colour565(12));
    // The 16-bit block is 6 bytes of head plus 2 bytes for each of the 15 pixels.
    Pic p16(PicLoadBmp_("p8.bmp", &size, 0));
    ASSERT_NE(p16, nullptr);
    EXPECT_EQ(PicKind_(p16.get()), PIC_16);
    EXPECT_EQ(size, 6 + 30);
    // Pixel 14 is row 2, column 4, whose index is 24; the stored rows have been flipped back to
    // top-down order.
    EXPECT_EQ(PicPixels16_(p16.get())[14], s.Colour565(24));

    // Pixel 4 is white; pixel 7 is 7 * 0x0A0B0C = 0x464D54, which gives the channels checked
    // below.
    std::vector<u32> px(5 * 3);
    for (int i = 0; i < 15; ++i)
        px[i] = i == 4 ? 0xFFFFFF : static_cast<u32>(i * 0x0A0B0C);
    Spit("p24.bmp", BmpEncode24(5, 3, px.data()));
    EXPECT_EQ(PicLoadBmp_("p24.bmp", nullptr, 1), nullptr);  // 24 bits cannot be paletted
    Pic q(PicLoadBmp_("p24.bmp", &size, 0));
    ASSERT_NE(q, nullptr);
    // 0xFFDF is white in 565 with the lowest green bit clear.
    EXPECT_EQ(PicPixels16_(q.get())[4], 0xFFDF);  // the low green bit stays 0
    EXPECT_EQ(PicPixels16_(q.get())[7], PicRgbTo565_(0x46, 0x4D, 0x54));
    EXPECT_EQ(PicLoadBmp_("missing.bmp", nullptr, 0), nullptr);
}

TEST_F(Bmp, ReaderRectangles) {
    Sample8 s(7, 4);
    Spit("r.bmp", s.Bmp());
    BmpReader r;
    ASSERT_TRUE(r.Open("r.bmp"));
    // Seven one-byte pixels are padded to a stride of 8.
    EXPECT_EQ(r.Stride(), 8);
    EXPECT_EQ(r.PaletteCount(), 256);
    u16 px[6];
    // The rectangle is x 2 to 4 and y 1 to 2, so px[0] is index 12 and px[5], row 2 at column 4,
    // is index 24; a last argument of 0 gives 555 words.
    ASSERT_TRUE(r.ReadRect16(2, 1, 3, 2, px, 0));
    EXPECT_EQ(px[0], Pic565To555_(s.Colour565(12)));
    EXPECT_EQ(px[5], Pic565To555_(s.Colour565(24)));
    u32 bgra[6] = {};
    // The last argument becomes the top byte of every BGRA word, above the palette colour.
    ASSERT_TRUE(r.ReadRect32(2, 1, 3, 2, bgra, 0x80));
    EXPECT_EQ(bgra[0], 0x80000000u | s.pal[12]);
    ASSERT_TRUE(r.ReadAlpha(2, 1, 3, 2, bgra));
    // The top byte becomes 12, which here is both the index and the red of pal[12].
    EXPECT_EQ(bgra[0], static_cast<u32>(12) << 24 | s.pal[12]);
    u8 row[7];
    ASSERT_TRUE(r.ReadIndexRow(3, row));
    EXPECT_EQ(row[6], 36);
    int index = 0;
    u32 rgb = 0;
    ASSERT_TRUE(r.Pixel(6, 3, &index, &rgb));
    EXPECT_EQ(index, 36);
    EXPECT_EQ(rgb, s.pal[36]);
    EXPECT_EQ(r.Pixel555(6, 3), Pic565To555_(s.Colour565(36)));
    // Rectangles outside the image or empty are refused.
    EXPECT_FALSE(r.ReadRect16(5, 0, 3, 1, px, 1));
    EXPECT_FALSE(r.ReadRect16(0, 0, 0, 1, px, 1));
    EXPECT_FALSE(r.ReadRect16(-1, 0, 1, 1, px, 1));
    // x equals the width, one past the last column.
    EXPECT_FALSE(r.Pixel(7, 0, &index, &rgb));
}

// The header fields of an 8-bit image, each damaged in turn.
std::vector<std::pair<const char*, std::function<void(std::vector<u8>&)>>> Damages() {
    // Offsets are those of the BMP file and info headers: 10 pixel offset, 14 info size, 18 width,
    // 22 height, 26 planes, 28 bits per pixel, 30 compression. Each lambda changes one of them, or
    // truncates the file.
    return {
        {"not BM", [](std::vector<u8>& v) { v[1] = 'X'; }},
        {"1 bit", [](std::vector<u8>& v) { Set16(v, 28, 1); }},
        {"4 bits", [](std::vector<u8>& v) { Set16(v, 28, 4); }},
        {"32 bits", [](std::vector<u8>& v) { Set16(v, 28, 32); }},
        {"compressed", [](std::vector<u8>& v) { Set32(v, 30, 1); }},
        {"2 planes", [](std::vector<u8>& v) { Set16(v, 26, 2); }},
        {"top-down", [](std::vector<u8>& v) { Set32(v, 22, static_cast<u32>(-3)); }},
        {"height 0", [](std::vector<u8>& v) { Set32(v, 22, 0); }},
        {"width 0", [](std::vector<u8>& v) { Set32(v, 18, 0); }},
        {"huge width", [](std::vector<u8>& v) { Set32(v, 18, 0x40000000); }},
        {"info header 12", [](std::vector<u8>& v) { Set32(v, 14, 12); }},
        {"info header huge", [](std::vector<u8>& v) { Set32(v, 14, 0xFFFFFFF0); }},
        {"offset inside the header", [](std::vector<u8>& v) { Set32(v, 10, 20); }},
        {"offset past the end", [](std::vector<u8>& v) { Set32(v, 10, 0x7FFFFFFF); }},
        {"pixels cut", [](std::vector<u8>& v) { v.resize(1078 + 10); }},
        {"head cut", [](std::vector<u8>& v) { v.resize(40); }},
    };
}

TEST_F(Bmp, DamagedHeadersAreRefusedEverywhere) {
    Sample8 s;
    for (auto& [name, damage] : Damages()) {
        // Each damage starts again from a fresh encoding, so only one field is wrong at a time.
        std::vector<u8> v = s.Bmp();
        damage(v);
        Spit("d.bmp", v);
        // The file, memory and sprite readers must all refuse the same damage.
        EXPECT_EQ(PicLoadBmp_("d.bmp", nullptr, 1), nullptr) << name;
        EXPECT_EQ(PicLoadBmp_("d.bmp", nullptr, 0), nullptr) << name;
        EXPECT_EQ(PicLoadBmpMem_(v, nullptr, 1), nullptr) << name;
        EXPECT_EQ(PicSpriteKeyAt_(v, 0, 0, 0, nullptr), nullptr) << name;
        EXPECT_EQ(PicSpriteKeyAtFile_("d.bmp", 0, 0, 0, nullptr), nullptr) << name;
    }
    // More palette than 256 entries: the file reader refuses more than 1024 bytes of it, the
    // memory reader a count above 256.
    std::vector<u8> v = s.Bmp();
    // Eight zero bytes after the palette make the gap between headers and pixels 1032 bytes, and
    // the offset and size fields are moved to match.
    v.insert(v.begin() + 1078, 8, 0);
    Set32(v, 10, 1078 + 8);
    Set32(v, 2, static_cast<u32>(v.size()));
    Spit("big.bmp", v);
    EXPECT_EQ(PicLoadBmp_("big.bmp", nullptr, 1), nullptr);
    std::vector<u8> m = s.Bmp();
    // Offset 46 is the count of colours used; 300 is above the 256 the memory reader allows.
    Set32(m, 46, 300);
    EXPECT_EQ(PicLoadBmpMem_(m, nullptr, 1), nullptr);
}

TEST_F(Bmp, MemoryLoader) {
    // 12 wide and 10 high with the size field = offset + 122: rows 12 bytes apart.
    Sample8 s(12, 10);
    std::vector<u8> v = s.Bmp();
    // Twelve one-byte pixels need no padding, so 12 * 10 = 120 pixel bytes plus the writer's two
    // trailing bytes give 122.
    ASSERT_EQ(v[2] | v[3] << 8, 1078 + 122);
    int size = 0;
    Pic p(PicLoadBmpMem_(v, &size, 1));
    ASSERT_NE(p, nullptr);
    // 518 bytes of 8-bit head plus 120 indices.
    EXPECT_EQ(size, 518 + 120);
    // Index 119 is row 9, column 11, whose value 101 is the last pixel of the picture.
    EXPECT_EQ(PicIndices8_(p.get())[9 * 12 + 11], 101);
    EXPECT_EQ(PicPalette_(p.get())[101], s.Colour565(101));
    EXPECT_EQ(PicLoadBmpMem_(v, &size, 0), nullptr);  // 16-bit pictures come from files only
    // A file without the two trailing bytes reads the same (the stride comes from the width).
    Sample8 odd(5, 7);
    std::vector<u8> plain = odd.Bmp();
    // The size field is lowered with the file so that only the missing trailing bytes differ.
    plain.resize(plain.size() - 2);
    Set32(plain, 2, static_cast<u32>(plain.size()));
    Pic q(PicLoadBmpMem_(plain, nullptr, 1));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::vector<u8>(PicIndices8_(q.get()), PicIndices8_(q.get()) + 35), odd.idx);
    // A short palette: colours used 16, the pixels right after it.
    std::vector<u8> shortpal(plain.begin(), plain.begin() + 54 + 64);
    shortpal.insert(shortpal.end(), plain.begin() + 1078, plain.end());
    Set32(shortpal, 10, 54 + 64);
    Set32(shortpal, 46, 16);
    Pic r(PicLoadBmpMem_(shortpal, nullptr, 1));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(PicPalette_(r.get())[15], odd.Colour565(15));
    // Palette entries past the 16 read from the file come out as 0.
    EXPECT_EQ(PicPalette_(r.get())[16], 0);
    // Seventeen entries need 68 bytes, which runs past the pixel offset of 118.
    Set32(shortpal, 46, 17);  // a palette that runs into the pixels
    EXPECT_EQ(PicLoadBmpMem_(shortpal, nullptr, 1), nullptr);
    // 24-bit images are not read from memory.
    std::vector<u32> px(4, 0);
    EXPECT_EQ(PicLoadBmpMem_(BmpEncode24(2, 2, px.data()), nullptr, 1), nullptr);
}

TEST_F(Bmp, KeyedSprites) {
    // A 6 x 4 picture with a border of index 9 around a 3 x 2 block.
    Sample8 s(6, 4);
    // Index 9 fills everything, then three other indices at (1, 1), (3, 1) and (2, 2) bound a 3 x
    // 2 block, columns 1 to 3 and rows 1 to 2.
    std::fill(s.idx.begin(), s.idx.end(), 9);
    s.idx[1 * 6 + 1] = 1;
    s.idx[1 * 6 + 3] = 3;
    s.idx[2 * 6 + 2] = 2;
    std::vector<u8> v = s.Bmp();
    Spit("s.bmp", v);
    int size = 0;
    // The key is read from the pixel at (0, 0), which is 9, and the last argument 0 keeps the full
    // 6 x 4 frame.
    Pic full(PicSpriteKeyAt_(v, 0, 0, 0, &size));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(PicKind_(full.get()), PIC_8RLE);
    EXPECT_EQ(PicWidth_(full.get()), 6);
    // Byte 6 of the block holds 9, the key read from (0, 0).
    EXPECT_EQ(PicBytes_(full.get())[6], 9);
    u16 pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = s.Colour565(i);
    // Building the sprite directly from the indices with key 9 and the 565 palette must give the
    // same bytes, so the BMP path adds nothing beyond decoding.
    Pic direct(PicMake8RleKeyed_(s.idx.data(), 6, 4, 9, pal, nullptr));
    ASSERT_EQ(static_cast<std::size_t>(size), PicBlockSize_(direct.get()));
    EXPECT_EQ(std::memcmp(PicBytes_(full.get()), PicBytes_(direct.get()), size), 0);
    // Here the key index is given as 9, and a trim argument of 1 cuts away the border.
    Pic trimmed(PicSpriteKeyIndex_(v, 9, 1, &size));
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(PicWidth_(trimmed.get()), 3);
    EXPECT_EQ(PicHeight_(trimmed.get()), 2);
    Pic from_file(PicSpriteKeyIndexFile_("s.bmp", 9, 1, nullptr));
    ASSERT_NE(from_file, nullptr);
    EXPECT_EQ(std::memcmp(PicBytes_(from_file.get()), PicBytes_(trimmed.get()), size), 0);
    // All key, trimmed: 0 x 0 and an empty stream.
    std::fill(s.idx.begin(), s.idx.end(), 9);
    // Every pixel is the key, read here from (5, 3), so trimming leaves no rows; the 520 bytes are
    // only the keyed head.
    Pic none(PicSpriteKeyAt_(s.Bmp(), 5, 3, 1, &size));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(PicWidth_(none.get()), 0);
    EXPECT_EQ(size, 520);
    // x 6 is one past the last column of the 6-wide picture.
    EXPECT_EQ(PicSpriteKeyAt_(v, 6, 0, 0, nullptr), nullptr);  // key position outside
    // 256 does not fit in an 8-bit index.
    EXPECT_EQ(PicSpriteKeyIndex_(v, 256, 0, nullptr), nullptr);
}

TEST_F(Bmp, AlphaSprites) {
    Sample8 colour(4, 2);
    Sample8 alpha(4, 2);
    for (int i = 0; i < 256; ++i)
        alpha.pal[i] = static_cast<u32>(i) << 16 | static_cast<u32>(i) << 8 | static_cast<u32>(i);
    alpha.idx = {0, 7, 8, 100, 255, 255, 0, 15};
    int size = 0;
    Pic p(PicSpriteAlpha_(colour.Bmp(), alpha.Bmp(), 0, &size));
    ASSERT_NE(p, nullptr);
    // Alpha = blue of the palette colour with its low three bits cleared: 0, 0, 8, 96, 248...
    std::vector<u8> want = {0x01, 0x80 | 1, 2, 1, 3, 12, 0x40 | 1, 10, 11, 0x00, 0x80, 13, 1};
    const u8* stream = PicStream_(p.get());
    // The compared bytes run from the stream start to the end of the size-byte block.
    std::vector<u8> got(stream, static_cast<const u8*>(PicBytes_(p.get())) + size);
    EXPECT_EQ(got, want);
    Spit("c.bmp", colour.Bmp());
    Spit("a.bmp", alpha.Bmp());
    Pic f(PicSpriteAlphaFile_("c.bmp", "a.bmp", 0, &size));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::memcmp(PicBytes_(f.get()), PicBytes_(p.get()), size), 0);
    // Every row and column holds a non-zero alpha, so trimming keeps 4 x 2.
    Pic trimmed(PicSpriteAlpha_(colour.Bmp(), alpha.Bmp(), 1, &size));
    EXPECT_EQ(PicWidth_(trimmed.get()), 4);
    EXPECT_EQ(PicHeight_(trimmed.get()), 2);
    // Another palette whose entries give the same alphas: the same sprite.
    Sample8 reversed(4, 2);
    for (int i = 0; i < 256; ++i)
        reversed.pal[i] = static_cast<u32>(255 - i);
    for (std::size_t i = 0; i < alpha.idx.size(); ++i)
        reversed.idx[i] = static_cast<u8>(255 - alpha.idx[i]);
    Pic r(PicSpriteAlpha_(colour.Bmp(), reversed.Bmp(), 0, &size));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(PicBytes_(r.get()), PicBytes_(p.get()), size), 0);
    Sample8 other(3, 2);
    // An alpha image of another size, 3 x 2 against 4 x 2, is refused.
    EXPECT_EQ(PicSpriteAlpha_(colour.Bmp(), other.Bmp(), 0, nullptr), nullptr);
    EXPECT_EQ(PicSpriteAlpha_(colour.Bmp(), {}, 0, nullptr), nullptr);
}

// ---- PCX ----
std::vector<u8> Pcx(int w, int h, int planes, int bpl, const std::vector<u8>& pixels,
                    bool palette = true) {
    // The 128-byte PCX head: byte 0 manufacturer 10, byte 1 version 5, byte 2 run-length encoding,
    // byte 3 eight bits per pixel; xmax and ymax at 8 and 10 are one less than the size, while
    // xmin and ymin at 4 and 6 stay 0.
    std::vector<u8> f(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    Set16(f, 8, static_cast<u16>(w - 1));
    Set16(f, 10, static_cast<u16>(h - 1));
    f[65] = static_cast<u8>(planes);
    Set16(f, 66, static_cast<u16>(bpl));
    // Each scan line stores every plane in turn, bpl bytes each, with columns at or past w padded
    // with 0.
    for (int y = 0; y < h; ++y)
        for (int p = 0; p < planes; ++p)
            for (int x = 0; x < bpl; ++x) {
                u8 v = x < w ? pixels[(static_cast<std::size_t>(y) * w + x) * planes + p] : 0;
                // A byte of 192 or more has its top two bits set and must be wrapped as a run of
                // one; every third column is also wrapped, so both the literal and the run paths
                // are read.
                if (v >= 192 || (x % 3 == 0 && x + 1 < bpl)) {
                    f.push_back(0xC1);  // a run of one, and an encoded literal
                }
                f.push_back(v);
            }
    // After marker byte 12 come 256 entries of red i, green 255 - i and blue i / 2.
    if (planes == 1 && palette) {
        f.push_back(12);
        for (int i = 0; i < 256; ++i) {
            f.push_back(static_cast<u8>(i));
            f.push_back(static_cast<u8>(255 - i));
            f.push_back(static_cast<u8>(i / 2));
        }
    }
    return f;
}

TEST_F(Bmp, PcxOneAndThreePlanes) {
    std::vector<u8> idx = {1, 200, 3, 4, 5, 6, 250, 8, 9, 10};  // 5 x 2
    PcxReader r;
    // Each line holds 6 bytes for a 5-pixel width; the padding byte must not reach the output.
    ASSERT_TRUE(r.OpenMemory(Pcx(5, 2, 1, 6, idx)));
    EXPECT_TRUE(r.IsPaletted());
    std::vector<u8> out;
    ASSERT_TRUE(r.Decode(out));
    EXPECT_EQ(out, idx);
    std::vector<u32> bgra;
    ASSERT_TRUE(r.ReadBgra(bgra));
    // Index 200 maps to red 200, green 55, blue 100, with the alpha byte set to 0xFF.
    EXPECT_EQ(bgra[1], 0xFF000000u | 200u << 16 | 55u << 8 | 100u);
    std::vector<u8> rgb(3 * 3 * 2);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<u8>(i * 13);
    Spit("c.pcx", Pcx(3, 2, 3, 4, rgb));
    ASSERT_TRUE(r.Open("c.pcx"));
    EXPECT_EQ(r.Planes(), 3);
    ASSERT_TRUE(r.ReadBgra(bgra));
    // Pixel 4 is row 1, column 1, whose three planes come from rgb[12], rgb[13] and rgb[14].
    EXPECT_EQ(bgra[4], 0xFF000000u | static_cast<u32>(rgb[12]) << 16 |
                           static_cast<u32>(rgb[13]) << 8 | rgb[14]);
    // A repeat that runs past the image's last byte stops there.
    std::vector<u8> f = Pcx(2, 1, 3, 2, std::vector<u8>(6, 0));
    // Two pixels in three planes need 6 bytes, but the data is replaced by one run of 63 sevens.
    f.resize(128);
    f.push_back(0xFF);
    f.push_back(7);
    ASSERT_TRUE(r.OpenMemory(f));
    ASSERT_TRUE(r.Decode(out));
    EXPECT_EQ(out, std::vector<u8>(6, 7));
}

// The data's size bounds the image before anything is allocated for it: runs of 63 from two
// bytes each are the densest coding and still decode, a header larger than that is refused.
TEST_F(Bmp, PcxImageSizeIsBoundedByItsData) {
    // 252 pixels in 3 planes over 2 rows is 1512 bytes, exactly 24 runs of 63.
    std::vector<u8> runs = Pcx(252, 2, 3, 252, std::vector<u8>(252 * 2 * 3, 0));
    runs.resize(128);
    for (int i = 0; i < 24; ++i) {  // 24 runs of 63 bytes: 252 x 3 planes x 2 rows
        runs.push_back(0xFF);
        runs.push_back(static_cast<u8>(i));
    }
    PcxReader r;
    std::vector<u8> out;
    ASSERT_TRUE(r.OpenMemory(runs));
    ASSERT_TRUE(r.Decode(out));
    EXPECT_EQ(out.size(), 252u * 2 * 3);
    // The last run carries value 23, so all 24 runs were consumed.
    EXPECT_EQ(out.back(), 23);
    std::vector<u8> huge = runs;
    // 20000 pixels per line in 3 planes over 2 rows needs 120000 bytes, while 48 data bytes code
    // at most 24 * 63 = 1512.
    Set16(huge, 8, 19999);  // 20000 x 2 in 3 planes: far more than 48 bytes of data code
    Set16(huge, 66, 20000);
    ASSERT_TRUE(r.OpenMemory(huge));
    EXPECT_FALSE(r.Decode(out));
}

TEST_F(Bmp, PcxDamage) {
    std::vector<u8> idx(12, 3);
    std::vector<u8> good = Pcx(4, 3, 1, 4, idx);
    std::vector<std::pair<const char*, std::function<void(std::vector<u8>&)>>> cases = {
        {"manufacturer", [](std::vector<u8>& v) { v[0] = 9; }},
        {"version 4", [](std::vector<u8>& v) { v[1] = 4; }},
        {"1 bit", [](std::vector<u8>& v) { v[3] = 1; }},
        {"2 planes", [](std::vector<u8>& v) { v[65] = 2; }},
        {"no palette mark", [](std::vector<u8>& v) { v[v.size() - 769] = 11; }},
        {"line shorter than the width", [](std::vector<u8>& v) { Set16(v, 66, 3); }},
        {"xmax below xmin", [](std::vector<u8>& v) { Set16(v, 4, 9); }},
        {"head cut", [](std::vector<u8>& v) { v.resize(100); }},
    };
    PcxReader r;
    for (auto& [name, damage] : cases) {
        std::vector<u8> v = good;
        damage(v);
        EXPECT_FALSE(r.OpenMemory(v)) << name;
    }
    // Image data cut short: the header opens, decoding fails.
    std::vector<u8> cut(good.begin(), good.begin() + 130);
    cut.insert(cut.end(), good.end() - 769, good.end());
    ASSERT_TRUE(r.OpenMemory(cut));
    std::vector<u8> out;
    EXPECT_FALSE(r.Decode(out));
}

}  // namespace

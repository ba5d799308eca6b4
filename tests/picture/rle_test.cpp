// Run-length encoders, hit masks and dumps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "picture/blit.h"
#include "picture/rle.h"
#include "test_util.h"

namespace {

using pictest::Pic;
using u8 = std::uint8_t;
using u16 = std::uint16_t;

// Copies a picture's run stream, from where PicStream_ points to the end of the whole block as
// PicBlockSize_ gives it, so a test can compare the stream as one vector.
std::vector<u8> Stream(const SPic16_* p) {
    const u8* s = PicStream_(p);
    return std::vector<u8>(s, PicBytes_(p) + PicBlockSize_(p));
}

// Each run starts with a control byte whose top two bits give the kind (0x00 key pixels with no
// data, 0x40 plain bytes, 0xC0 bytes that may include the key) and whose low six bits hold the
// length minus one, so one run covers at most 64 pixels.
TEST(Rle, KeyedEncoderRuns) {
    constexpr u8 K = 5;
    struct Case {
        const char* name;
        std::vector<u8> pixels;
        std::vector<u8> stream;
    };
    // 130 key pixels split as 64 + 64 + 2, hence the control bytes 63, 63 and 1.
    std::vector<u8> all_key(130, K);
    std::vector<u8> seventy(70, 1);
    // 70 opaque pixels need two runs, 64 (0x40|63) and then the remaining 6 (0x40|5), each
    // followed by its bytes.
    std::vector<u8> want70 = {0x40 | 63};
    want70.insert(want70.end(), 64, 1);
    want70.push_back(0x40 | 5);
    want70.insert(want70.end(), 6, 1);
    Case cases[] = {
        // All key: one control byte per 64 pixels, no data.
        {"all key", all_key, {63, 63, 1}},
        // Short alternations fold into one trans run that carries the key bytes.
        {"3-2-3", {K, K, K, 1, 2, K, K, K}, {0xC0 | 7, K, K, K, 1, 2, K, K, K}},
        {"70 opaque", seventy, want70},
        // Four or more of a kind stay a run of their own.
        {"4-4", {K, K, K, K, 1, 2, 3, 4}, {0x00 | 3, 0x40 | 3, 1, 2, 3, 4}},
        {"opaque then short key", {1, 2, 3, 4, K, 6}, {0x40 | 3, 1, 2, 3, 4, 0xC0 | 1, K, 6}},
    };
    for (Case& c : cases) {
        // Three bytes per pixel is more room than any case here can use.
        std::vector<u8> out(c.pixels.size() * 3);
        std::size_t n =
            PicEncodeKeyed8_(c.pixels.data(), static_cast<int>(c.pixels.size()), 1, K, out.data());
        out.resize(n);
        EXPECT_EQ(out, c.stream) << c.name;
    }
    u8 buf[8];
    // A null pixel pointer or a zero count writes nothing and returns 0.
    EXPECT_EQ(PicEncodeKeyed8_(nullptr, 4, 1, K, buf), 0u);
    EXPECT_EQ(PicEncodeKeyed8_(buf, 0, 1, K, buf), 0u);
}

TEST(Rle, AlphaEncoderKindsFromAlpha) {
    // Worked: alphas 0 and 7 are below 8 and give a zero run of 2 (0x01) with no data; 8 and 247
    // give an alpha run 0x80|1 where each index is followed by alpha >> 3, so 8 gives 1 and 247
    // gives 30; 248 and 255 give a normal run 0x40|1 of indices 5 and 6.
    std::vector<u8> idx = {1, 2, 3, 4, 5, 6};
    std::vector<u8> alpha = {0, 7, 8, 247, 248, 255};
    std::vector<u8> out(18);
    out.resize(PicEncodeAlpha8_(idx.data(), alpha.data(), 6, 1, out.data()));
    EXPECT_EQ(out, (std::vector<u8>{0x01, 0x80 | 1, 3, 1, 4, 30, 0x40 | 1, 5, 6}));
}

// The alpha encoder's runs, pixel by pixel: what the stream must hold whatever way the
// encoder finds them.
std::vector<u8> PlainAlphaRuns(const std::vector<u8>& idx, const std::vector<u8>& alpha) {
    // Alpha below 8 is the zero kind, 248 and above the normal kind, anything between the alpha
    // kind.
    auto kind = [](int a) { return a < 8 ? 0x00 : a < 248 ? 0x80 : 0x40; };
    std::vector<u8> out;
    for (std::size_t i = 0; i < alpha.size();) {
        const int k = kind(alpha[i]);
        std::size_t n = 0;
        // A run stops at a change of kind or at 64 pixels, the most the six count bits can hold.
        while (i + n < alpha.size() && n < 64 && kind(alpha[i + n]) == k)
            ++n;
        out.push_back(static_cast<u8>((n - 1) | static_cast<std::size_t>(k)));
        // Zero runs end this loop at once since k is 0, so they carry no bytes; an alpha pixel
        // adds its alpha cut to five bits.
        for (std::size_t j = i; j < i + n && k != 0; ++j) {
            out.push_back(idx[j]);
            if (k == 0x80) out.push_back(static_cast<u8>(alpha[j] >> 3));
        }
        i += n;
    }
    return out;
}

// Sprite-like alpha planes: long transparent and opaque stretches with soft edges between
// them, every alpha value near the kind borders, lengths that are no multiple of eight.
std::vector<u8> SpriteAlpha(std::mt19937& rng, std::size_t n) {
    const u8 border[] = {0, 7, 8, 9, 15, 16, 128, 239, 240, 247, 248, 249, 255};
    std::vector<u8> a;
    while (a.size() < n) {
        const std::size_t len = std::uniform_int_distribution<std::size_t>(1, 150)(rng);
        switch (rng() % 4) {
            case 0:  // transparent, with values below 8
                for (std::size_t k = 0; k < len; ++k)
                    a.push_back(static_cast<u8>(rng() % 8));
                break;
            case 1:  // opaque
                for (std::size_t k = 0; k < len; ++k)
                    a.push_back(static_cast<u8>(248 + rng() % 8));
                break;
            case 2:  // soft
                // Soft and mixed stretches use len modulo 20 or 12, so they stay short and may add
                // nothing; the loop then simply draws again.
                for (std::size_t k = 0; k < len % 20; ++k)
                    a.push_back(static_cast<u8>(8 + rng() % 240));
                break;
            default:  // anything
                for (std::size_t k = 0; k < len % 12; ++k)
                    a.push_back(border[rng() % std::size(border)]);
        }
    }
    // The last stretch usually overshoots n; cutting it here leaves runs that end at arbitrary
    // lengths.
    a.resize(n);
    return a;
}

TEST(Rle, AlphaEncoderEqualsPlainRuns) {
    // A fixed seed keeps every round reproducible, so a failing n and round can be rerun as
    // reported.
    std::mt19937 rng(31);
    // Sizes sit on both sides of 8 and of 64, the longest run.
    for (std::size_t n : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 71u, 200u, 4099u}) {
        for (int round = 0; round < 30; ++round) {
            std::vector<u8> alpha = SpriteAlpha(rng, n);
            std::vector<u8> idx(n);
            for (u8& i : idx)
                i = static_cast<u8>(rng());
            // Three bytes per pixel covers the worst case, an alpha run of one pixel: control,
            // index and alpha.
            std::vector<u8> out(3 * n);
            out.resize(
                PicEncodeAlpha8_(idx.data(), alpha.data(), static_cast<int>(n), 1, out.data()));
            ASSERT_EQ(out, PlainAlphaRuns(idx, alpha)) << "n " << n << " round " << round;
        }
    }
}

// The same runs from 32-bit pixels, pixel by pixel: colours as 5-6-5 words (low byte first),
// the alpha from the top byte.
std::vector<u8> PlainAlphaRuns16(const std::vector<std::uint32_t>& px) {
    auto kind = [&](std::size_t i) {
        // The alpha is the top byte of each pixel.
        const std::uint32_t a = px[i] >> 24;
        return a < 8 ? 0x00 : a < 248 ? 0x80 : 0x40;
    };
    std::vector<u8> out;
    for (std::size_t i = 0; i < px.size();) {
        const int k = kind(i);
        std::size_t n = 0;
        while (i + n < px.size() && n < 64 && kind(i + n) == k)
            ++n;
        out.push_back(static_cast<u8>((n - 1) | static_cast<std::size_t>(k)));
        for (std::size_t j = i; j < i + n && k != 0; ++j) {
            const u16 w = PicRgbTo565_((px[j] >> 16) & 0xFF, (px[j] >> 8) & 0xFF, px[j] & 0xFF);
            out.push_back(static_cast<u8>(w));
            out.push_back(static_cast<u8>(w >> 8));
            // px[j] >> 27 is the top five bits of the alpha, the same value as alpha >> 3.
            if (k == 0x80) out.push_back(static_cast<u8>(px[j] >> 27));
        }
        i += n;
    }
    return out;
}

TEST(Rle, SixteenBitAlphaEncoderEqualsPlainRuns) {
    std::mt19937 rng(7);
    for (std::size_t n : {1u, 8u, 63u, 64u, 65u, 200u, 4099u}) {
        for (int round = 0; round < 20; ++round) {
            const std::vector<u8> alpha = SpriteAlpha(rng, n);
            std::vector<std::uint32_t> px(n);
            for (std::size_t i = 0; i < n; ++i)
                px[i] = (rng() & 0xFFFFFF) | static_cast<std::uint32_t>(alpha[i]) << 24;
            // Four bytes per pixel covers a one-pixel alpha run: control, two colour bytes and
            // alpha.
            std::vector<u8> out(4 * n);
            out.resize(PicEncodeAlpha16_(px.data(), static_cast<int>(n), 1, out.data()));
            ASSERT_EQ(out, PlainAlphaRuns16(px)) << "n " << n << " round " << round;
        }
    }
}

// A mask read pixel by pixel from the stream, the bit found by division.
std::vector<u8> PlainMask(const SPic16_* p, int threshold) {
    const int w = PicWidth_(p), h = PicHeight_(p);
    // Each row takes whole bytes, (w + 7) / 8, so a row of 9 pixels takes 2 and its padding bits
    // stay 0.
    const std::size_t row_bytes = static_cast<std::size_t>((w + 7) / 8);
    std::vector<u8> mask(row_bytes * static_cast<std::size_t>(h));
    const u8* s = PicStream_(p);
    // The key index is read from byte 6 of the picture block.
    const u8 key = PicBytes_(p)[6];
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h;) {
        const int kind = *s & 0xC0;
        const int count = (*s++ & 0x3F) + 1;
        for (int k = 0; k < count; ++k, ++i) {
            // A normal pixel is always hit, an alpha pixel when its stored five-bit alpha s[1]
            // reaches the threshold, a trans pixel when its index differs from the key, a zero
            // pixel never.
            bool on = kind == 0x40 || (kind == 0x80 && s[1] >= threshold) ||
                      (kind == 0xC0 && s[0] != key);
            // i counts pixels over the whole picture, so a run crossing row ends still puts each
            // pixel in its row: row i / w, byte (i % w) / 8, bit (i % w) % 8, with the leftmost
            // pixel in bit 0.
            if (on) mask[i / w * row_bytes + i % w / 8] |= static_cast<u8>(1 << (i % w % 8));
            // Zero runs hold no bytes, alpha pixels two (index, alpha), normal and trans pixels
            // one.
            s += kind == 0 ? 0 : kind == 0x80 ? 2 : 1;
        }
    }
    return mask;
}

TEST(Rle, HitMaskEqualsPixelByPixel) {
    // Widths around a byte and around a run, runs that cross one row end or several.
    std::mt19937 rng(7);
    u16 pal[256] = {};
    for (int w : {1, 3, 7, 8, 9, 15, 16, 17, 63, 64, 65, 100}) {
        for (int round = 0; round < 8; ++round) {
            const int h = 1 + static_cast<int>(rng() % 9);
            const std::size_t n = static_cast<std::size_t>(w) * h;
            std::vector<u8> alpha = SpriteAlpha(rng, n);
            std::vector<u8> idx(n);
            for (u8& i : idx)
                i = static_cast<u8>(rng() % 4);
            Pic a(PicMake8RleAlpha_(idx.data(), alpha.data(), w, h, pal, nullptr));
            Pic k(PicMake8RleKeyed_(idx.data(), w, h, 0, pal, nullptr));
            for (const Pic* p : {&a, &k}) {
                // Stored alphas run 0..31, so threshold 0 hits every alpha pixel and 32 none.
                for (int threshold : {0, 1, 16, 31, 32}) {
                    // Filled with 0x5A so any byte, padding bits included, that PicMakeMask_
                    // leaves unwritten differs from the zero-filled reference.
                    std::vector<u8> mask(static_cast<std::size_t>(PicMaskSize_(p->get())), 0x5A);
                    ASSERT_EQ(PicMakeMask_(p->get(), mask.data(), threshold), 1);
                    ASSERT_EQ(mask, PlainMask(p->get(), threshold))
                        << "width " << w << " height " << h << " threshold " << threshold
                        << (p == &a ? " alpha" : " keyed");
                }
            }
        }
    }
}

TEST(Rle, SixteenBitEncodersStore565) {
    std::vector<std::uint32_t> px = {0xFFFFFF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x123456};
    Pic p(PicMake16RleKeyed_(px.data(), 6, 1, 0x0000FF, nullptr));
    ASSERT_NE(p, nullptr);
    // The key 0x0000FF is stored at byte 6 as the 5-6-5 word 0x001F.
    EXPECT_EQ(PicLoad16_(PicBytes_(p.get()) + 6), 0x001F);
    std::vector<u8> s = Stream(p.get());
    // A normal run for the white pixel (control plus two bytes), a zero run for the four key
    // pixels (one control byte), a normal run for the last pixel (control plus two bytes).
    ASSERT_EQ(s.size(), 1u + 2 + 1 + 1 + 2);
    EXPECT_EQ(s[0], 0x40);
    EXPECT_EQ(PicLoad16_(&s[1]), 0xFFDF);
    // 3 is a zero run of four pixels.
    EXPECT_EQ(s[3], 3);
    EXPECT_EQ(s[4], 0x40);
    EXPECT_EQ(PicLoad16_(&s[5]), PicRgbTo565_(0x12, 0x34, 0x56));
}

TEST(Rle, MidRunRectangleDrawsTheRightPixels) {
    // One normal run of 10 pixels over two rows of 5; draw columns 2..4 of row 1.
    std::vector<u8> idx = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    u16 pal[256];
    // Each index i draws as 100 + i, so a drawn value tells which source pixel landed there.
    for (int i = 0; i < 256; ++i)
        pal[i] = static_cast<u16>(100 + i);
    // Key 200 never occurs, so all ten pixels form one normal run spanning both rows.
    Pic p(PicMake8RleKeyed_(idx.data(), 5, 2, 200, pal, nullptr));
    ASSERT_EQ(Stream(p.get())[0], 0x40 | 9);
    pictest::GuardedBuffer buf(3, 1, 1);
    // Row 1 holds indices 5..9; its columns 2..4 are 7, 8, 9, so the destination gets 107, 108,
    // 109.
    PicDrawClipped_(p.get(), buf.Origin(), buf.PitchBytes(), 3, 1, 0, 0, 2, 1, 3, 1, 255, 0);
    EXPECT_EQ(buf.At(0, 0), 107);
    EXPECT_EQ(buf.At(2, 0), 109);
    // Mirrored left-right: the same rectangle of the mirrored picture.
    PicDrawClipped_(p.get(), buf.Origin(), buf.PitchBytes(), 3, 1, 0, 0, 2, 1, 3, 1, 255, 1);
    EXPECT_EQ(buf.At(0, 0), 107);
    EXPECT_EQ(buf.At(2, 0), 105);
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(Rle, TrimmedAllKeySpriteIsEmpty) {
    u16 pal[256] = {};
    // Even with no pixels a picture block is made; it has no mask bytes.
    Pic p(PicMake8RleKeyed_(nullptr, 0, 0, 3, pal, nullptr));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PicBlockSize_(p.get()), 520u);
    EXPECT_EQ(PicMaskSize_(p.get()), 0);
}

TEST(Rle, HitMask) {
    // 9 wide: rows take 2 bytes and pixel 8 is bit 0 of the second byte.
    std::vector<u8> idx(18, 2);
    std::vector<u8> alpha(18, 255);
    alpha[0] = 0;     // zero
    alpha[1] = 100;   // alpha 12
    alpha[2] = 250;   // normal
    alpha[9] = 248;   // normal
    alpha[10] = 247;  // alpha 30
    u16 pal[256] = {};
    Pic p(PicMake8RleAlpha_(idx.data(), alpha.data(), 9, 2, pal, nullptr));
    // Nine pixels take two bytes per row, and two rows give 4.
    ASSERT_EQ(PicMaskSize_(p.get()), 4);
    // Filled with 0xAA so any stale bit would show.
    u8 mask[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // Threshold 31 is compared with the five-bit stored alpha, so 100 >> 3 = 12 and 247 >> 3 = 30
    // both stay below it.
    ASSERT_EQ(PicMakeMask_(p.get(), mask, 31), 1);
    EXPECT_EQ(PicMaskBit_(mask, 9, 0, 0), 0);
    EXPECT_EQ(PicMaskBit_(mask, 9, 1, 0), 0);  // alpha 12 below the threshold 31
    EXPECT_EQ(PicMaskBit_(mask, 9, 2, 0), 1);
    EXPECT_EQ(PicMaskBit_(mask, 9, 8, 0), 1);
    // Only pixel 8 is hit in the second byte of row 0; the seven padding bits are written as 0.
    EXPECT_EQ(mask[1], 0x01);
    EXPECT_EQ(PicMaskBit_(mask, 9, 1, 1), 0);  // alpha 30
    // At threshold 12 the stored 12 reaches it, so pixel 1 becomes hit.
    ASSERT_EQ(PicMakeMask_(p.get(), mask, 12), 1);
    EXPECT_EQ(PicMaskBit_(mask, 9, 1, 0), 1);
    // Trans runs: every index but the key can be hit.
    std::vector<u8> keyed = {7, 1, 7, 2};
    Pic k(PicMake8RleKeyed_(keyed.data(), 4, 1, 7, pal, nullptr));
    ASSERT_EQ(PicMakeMask_(k.get(), mask, 31), 1);
    // Pixels 1 and 3 are not the key 7, so bits 1 and 3 give 0x0A.
    EXPECT_EQ(mask[0], 0x0A);
    // Only PIC_8RLE has a mask; nothing is written for another kind.
    Pic key16(PicNew16Key_(4, 1, 0));
    mask[0] = 0x55;
    // A 16-bit keyed picture makes PicMakeMask_ return 0 and leave the buffer alone.
    EXPECT_EQ(PicMakeMask_(key16.get(), mask, 31), 0);
    EXPECT_EQ(mask[0], 0x55);
    // x = 9 lies outside a 9-wide mask and reads as 0.
    EXPECT_EQ(PicMaskBit_(mask, 9, 9, 0), 0);
}

TEST(Rle, Rle4444RunsAndSplits) {
    // 5000 transparent pixels need two zero runs; 3 equal pixels make one kind-4 run.
    std::vector<std::uint32_t> px(5000 + 3 + 2, 0);
    for (int i = 5000; i < 5003; ++i)
        px[i] = 0xFF112233;
    px[5003] = 0x80445566;
    px[5004] = 0xFF778899;
    int size = 0;
    Pic p(PicMakeRle4444_(px.data(), 5005, 1, &size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(size), PicBlockSize_(p.get()));
    EXPECT_TRUE(PicCheck_({PicBytes_(p.get()), static_cast<std::size_t>(size)}));
    const u8* s = PicStream_(p.get());
    // The stream is taken as the size minus its first 6 bytes, read as little-endian 16-bit words.
    std::vector<u16> w(static_cast<std::size_t>(size - 6) / 2);
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = PicLoad16_(s + 2 * i);
    // Each run word holds the kind in its top nibble and the length minus one in the low 12 bits:
    // 5000 zero pixels need 4095 (4096 pixels) plus 903 (904); 0x4002 is three equal pixels
    // sharing the one 4-4-4-4 word 0xF123 (top nibbles of alpha, red, green, blue); 0x2000 is one
    // pixel with 0x8456; 0x1000 one opaque pixel stored as 5-6-5.
    EXPECT_EQ(w, (std::vector<u16>{4095, 903, 0x4002, 0xF123, 0x2000, 0x8456, 0x1000,
                                   PicRgbTo565_(0x77, 0x88, 0x99)}));
}

TEST(Rle, Dumps) {
    std::vector<u8> idx = {1, 1, 1, 1};
    // In order the pixels are zero, normal, alpha (80 >> 3 = 10) and normal, each a run of one.
    std::vector<u8> alpha = {0, 255, 80, 255};
    u16 pal[256] = {};
    Pic p(PicMake8RleAlpha_(idx.data(), alpha.data(), 2, 2, pal, nullptr));
    // Normal makes two runs of one pixel at two bytes each, size 4; alpha is control, index and
    // alpha, size 3; zero is just its control byte; the letter rows give each pixel's kind.
    EXPECT_EQ(PicRleStatistics_(p.get()),
              "\r\nZN\r\nAN\r\n          BlkNum  PxlNum  Size\r\n"
              "zero           1       1       1\r\n"
              "normal         2       2       4\r\n"
              "alpha          1       1       3\r\n"
              "trans          0       0       0\r\n");
    // Each pixel shows as its five-bit alpha in two hex digits: 00 for zero, 1F for normal, 0A for
    // the alpha 10.
    EXPECT_EQ(PicRleAlphaMap_(p.get()), "\r\n001F\r\n0A1F\r\n");
    u16 plane[] = {1, 2, 2, 1};
    // Values equal to the key 1 print as '.', all others as '#', each row ending in CR LF.
    EXPECT_EQ(PicKeyMap_(plane, 2, 2, 1, '.', '#'), ".#\r\n#.\r\n");
    EXPECT_EQ(PicRleStatistics_(nullptr), "");
    // Silhouette: opaque pixels take the colour, alpha pixels blend it, zero pixels stay.
    u16 shape[4] = {7, 7, 0, 7};
    PicSilhouette_(p.get(), shape, 0x7FFF);
    EXPECT_EQ(shape[0], 7);
    EXPECT_EQ(shape[1], 0x7FFF);
    // The alpha pixel gets the colour blended at alpha 10 over the 0 already there; pixel 0, a
    // zero pixel, keeps its 7.
    EXPECT_EQ(shape[2], PicBlend555_(10, 0x7FFF, 0));
}

}  // namespace

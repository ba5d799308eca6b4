// Pixel-exact drawing: every kind, flag, alpha edge and clipping case against a reference
// written from the drawing rules, into guard-banded buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "picture/blit.h"
#include "picture/rle.h"
#include "test_util.h"

namespace {

using pictest::GuardedBuffer;
using pictest::Pic;
using u16 = std::uint16_t;
using u8 = std::uint8_t;

// Every expected blend below reads this one shared table, so the reference uses the same numbers
// as the drawing code and does not compute its own rounding.
const PicBlendTable_& T() {
    return PicBlendTable();
}

// What a picture holds at one pixel, read independently of the kernels.
struct Ref {
    // kSkip leaves the destination alone. kOpaque writes or level-blends its colour. kPlaneAlpha
    // and kRunAlpha carry a per-pixel level a on the 0..31 scale. kFour carries a 0..15 nibble,
    // which Apply widens to 2 * a + 1.
    enum Mode { kSkip, kOpaque, kPlaneAlpha, kRunAlpha, kFour } mode = kSkip;
    u16 colour = 0;
    int a = 0;
};

// A decoded picture: a function from original (unmirrored) coordinates to Ref.
struct Model {
    int w = 0, h = 0;
    std::vector<Ref> px;
    // Set only for a plain PIC_4444 picture; Apply then ignores the draw level entirely.
    bool plane4444 = false;
    // Row-major with no bounds check; RefDraw only asks for coordinates its inside test has
    // already kept within w x h.
    const Ref& At(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

// Reads each kind's byte layout directly, without going through the drawing kernels. Pixels that
// no branch writes keep the default kSkip from resize.
Model Decode(const SPic16_* pic) {
    Model m;
    const u8* b = PicBytes_(pic);
    int kind = PicKind_(pic);
    m.w = PicWidth_(pic);
    m.h = PicHeight_(pic);
    std::size_t n = static_cast<std::size_t>(m.w) * m.h;
    m.px.resize(n);
    auto u16at = [&](std::size_t off) { return PicLoad16_(b + off); };
    const u16* ct = PicColorTable().colour;
    // Only the kinds numbered up to PIC_8ALPHA have one fixed-size record per pixel; every other
    // kind skips this loop and is handled below.
    for (std::size_t i = 0; i < n && kind <= PIC_8ALPHA; ++i) {
        Ref& r = m.px[i];
        switch (kind) {
            case PIC_16:
                r = {Ref::kOpaque, u16at(6 + 2 * i), 0};
                break;
            case PIC_16KEY: {
                // The key colour sits at byte 6 and the pixels start at byte 8; a pixel equal to
                // the key is skipped but keeps its colour.
                u16 v = u16at(8 + 2 * i);
                r = {v == u16at(6) ? Ref::kSkip : Ref::kOpaque, v, 0};
                break;
            }
            case PIC_8:
                // The 256-entry palette starts at byte 6, so the byte indices start at 6 + 2 * 256
                // = 518.
                r = {Ref::kOpaque, u16at(6 + 2 * b[518 + i]), 0};
                break;
            case PIC_8KEY:
                // The key index is byte 6 and the palette starts at byte 8, so the indices start
                // at 8 + 512 = 520. The key is compared by index, not by colour.
                r = {b[520 + i] == b[6] ? Ref::kSkip : Ref::kOpaque, u16at(8 + 2 * b[520 + i]), 0};
                break;
            case PIC_16ALPHA:
                // Byte 6 holds a 32-bit offset of the alpha plane, so the pixels start at byte 10.
                r = {Ref::kPlaneAlpha, u16at(10 + 2 * i), b[PicLoad32_(b + 6) + i]};
                break;
            case PIC_8ALPHA:
                r = {Ref::kPlaneAlpha, u16at(10 + 2 * b[522 + i]), b[PicLoad32_(b + 6) + i]};
                break;
        }
    }
    if (kind == PIC_4444) {
        m.plane4444 = true;
        for (std::size_t i = 0; i < n; ++i) {
            u16 v = u16at(6 + 2 * i);
            // The low 12 bits index the colour table and the top 4 bits are the nibble. For
            // example, 0xF123 gives entry 0x123 with nibble 15.
            m.px[i] = {Ref::kFour, ct[v & 0xFFF], v >> 12};
        }
    }
    if (kind == PIC_8RLE || kind == PIC_16RLE) {
        bool wide = kind == PIC_16RLE;
        // The stream starts after the key and colour data: at byte 8 for 16-bit sprites (16-bit
        // key at 6), and at 520 for 8-bit ones (key index at 6, palette from 8).
        std::size_t at = wide ? 8 : 520, cb = wide ? 2 : 1, i = 0;
        while (i < n) {
            // The top two bits give the run kind and the low six give count - 1, so a run covers
            // 1..64 pixels and may cross rows, because i runs over the whole picture.
            int k = b[at] & 0xC0, count = (b[at] & 0x3F) + 1;
            ++at;
            for (int c = 0; c < count; ++c, ++i) {
                if (k == 0) continue;  // zero runs carry no data
                u16 colour = wide ? u16at(at) : u16at(8 + 2 * b[at]);
                bool key = wide ? u16at(at) == u16at(6) : b[at] == b[6];
                Ref& r = m.px[i];
                // A 0xC0 run stores every pixel but skips the ones equal to the key, which is why
                // keyed and unkeyed pixels can share one run.
                if (k == 0x40 || (k == 0xC0 && !key)) r = {Ref::kOpaque, colour, 0};
                // An alpha run stores an alpha byte after each colour; it is read as a 0..31
                // level.
                if (k == 0x80) r = {Ref::kRunAlpha, colour, b[at + cb]};
                // Worked byte counts: a 16-bit alpha-run pixel takes 2 + 1 = 3 bytes, an 8-bit one
                // 2, an opaque or keyed pixel cb, and a zero run none.
                at += k == 0 ? 0 : k == 0x80 ? cb + 1 : cb;
            }
        }
    }
    if (kind == PIC_RLE4444) {
        std::size_t at = 6, i = 0;
        while (i < n) {
            // A 16-bit control word: the kind is in the top 4 bits and count - 1 in the low 12, so
            // a run covers 1..4096 pixels.
            u16 ctl = u16at(at);
            int k = ctl >> 12, count = (ctl & 0xFFF) + 1;
            at += 2;
            // A kind-4 run stores a single 4444 value and repeats it count times; that is why the
            // equal stretch in the rle4444 sample needs only one word.
            u16 fill = k == 4 ? u16at(at) : 0;
            for (int c = 0; c < count; ++c, ++i) {
                if (k == 0) continue;
                u16 v = k == 4 ? fill : u16at(at + 2 * c);
                Ref& r = m.px[i];
                // Kind 1 holds raw colours, drawn as opaque and not through the colour table.
                if (k == 1) r = {Ref::kOpaque, v, 0};
                // Kind 2 draws every 4444 value. Kind 3 skips a value whose nibble is 0, while a
                // plain PIC_4444 plane still adds such a pixel at level 1.
                if (k == 2 || k == 4 || (k == 3 && (v >> 12)))
                    r = {Ref::kFour, ct[v & 0xFFF], v >> 12};
            }
            // Kinds 1..3 are followed by one word per pixel, kind 4 by one word, and kind 0 by
            // nothing.
            at += (k >= 1 && k <= 3) ? 2 * count : k == 4 ? 2 : 0;
        }
    }
    return m;
}

u16 Apply(const Ref& r, int l, u16 d, bool plane4444) {
    // The source is scaled by a and the destination by 31 - a, and the two table entries are
    // added. For example, white over black at level 15 gives 15 in each channel.
    auto mix = [&](int a, u16 c) { return static_cast<u16>(T().t[a][c] + T().t[31 - a][d]); };
    // A PIC_4444 plane ignores the draw level: nibble 0 still blends at 1, and nibble 15 at 31.
    if (plane4444) return r.mode == Ref::kFour ? mix(2 * r.a + 1, r.colour) : d;
    // Level 0 draws nothing for every other kind, including alpha runs that would otherwise always
    // add something.
    if (l == 0) return d;
    switch (r.mode) {
        case Ref::kSkip:
            return d;
        case Ref::kOpaque:
            // At full level an opaque pixel is copied exactly rather than passed through t[31].
            return l == 31 ? r.colour : mix(l, r.colour);
        case Ref::kPlaneAlpha: {
            // Below full level, the pixel's own alpha is combined with the draw level through the
            // scale table. An effective 0 leaves the destination and 31 copies.
            int a = l == 31 ? r.a : T().scale[l][r.a];
            return a == 0 ? d : a == 31 ? r.colour : mix(a, r.colour);
        }
        case Ref::kRunAlpha:
            // Unlike plane alpha, a run's alpha of 0 or 31 still goes through mix, so 0 can add
            // t[0][colour] and 31 yields t[31][colour] + t[0][d] rather than an exact copy.
            return mix(l == 31 ? r.a : T().scale[l][r.a], r.colour);
        case Ref::kFour: {
            int a = 2 * r.a + 1;
            return mix(l == 31 ? a : T().scale[l][a], r.colour);
        }
    }
    // Only reached if mode held a value outside the enum.
    return d;
}

// Points of a line in picture coordinates, by the fixed-point stepping rule.
std::set<std::pair<int, int>> LinePoints(int x1, int y1, int x2, int y2) {
    // Both endpoints are always included. A single-point line (n = 0) runs no steps, and the set
    // merges the duplicate.
    std::set<std::pair<int, int>> pts{{x1, y1}, {x2, y2}};
    int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    // Fixed point with 12 fractional bits. Each step adds the truncated quotient delta * 4096 / n,
    // so truncation error accumulates, and fx / 4096 truncates toward zero for negative positions
    // too.
    long fx = x1 * 4096L, fy = y1 * 4096L;
    // Worked example (9,0)-(1,4): n = 8, the x step is -4096 and the y step 2048. This gives
    // (8,0), (7,1), (6,1), (5,2), (4,2), (3,3), (2,3), plus the two endpoints.
    for (int k = 1; k < n; ++k) {
        fx += (x2 - x1) * 4096L / n;
        fy += (y2 - y1) * 4096L / n;
        pts.insert({static_cast<int>(fx / 4096), static_cast<int>(fy / 4096)});
    }
    return pts;
}

// The reference draw: every requested destination pixel inside buffer and picture.
void RefDraw(const SPic16_* pic, GuardedBuffer& buf, int dx, int dy, int sx, int sy, int w, int h,
             int alpha, int flags) {
    int kind = PicKind_(pic);
    // These kinds draw nothing, so the expected buffer stays as it started.
    if (kind >= kPicKinds || kind == PIC_RAW || kind == PIC_PALETTE) return;
    int pw = PicWidth_(pic), ph = PicHeight_(pic);
    // Only the low byte counts, shifted to a 0..31 level. Worked values: 7 gives 0, 8 gives 1, 248
    // gives 31, and 256 + 200 gives 25.
    int l = (alpha & 0xFF) >> 3;
    // A rectangle pixel (i, j) counts only if its destination lies in the buffer and its source
    // (sx + i, sy + j) lies in the picture; the source coordinates are returned through ox and oy.
    auto inside = [&](int i, int j, int& ox, int& oy) {
        int x = dx + i, y = dy + j, u = sx + i, v = sy + j;
        if (x < 0 || y < 0 || x >= buf.Width() || y >= buf.Height()) return false;
        if (u < 0 || v < 0 || u >= pw || v >= ph) return false;
        ox = u;
        oy = v;
        return true;
    };
    const u8* b = PicBytes_(pic);
    if (kind == PIC_FILL) {
        // w x h at (dx, dy), whatever the fill's own size and the source position.
        int a = b[8];
        u16 c = PicLoad16_(b + 6);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const int x = dx + i, y = dy + j;
                // A fill clips only against the buffer, never against its own size or the source
                // position.
                if (x < 0 || y < 0 || x >= buf.Width() || y >= buf.Height() || a <= 7) continue;
                u16& d = buf.At(dx + i, dy + j);
                // Alpha 8..247 blends at a >> 3. For example, 128 gives level 16; fill5 (alpha 5)
                // draws nothing, and fill255 copies.
                d = a > 247 ? c : static_cast<u16>(T().t[a >> 3][c] + T().t[31 - (a >> 3)][d]);
            }
        return;
    }
    if (kind == PIC_LINE || kind == PIC_FRAME) {
        auto s16 = [&](int off) {
            return static_cast<int>(static_cast<std::int16_t>(PicLoad16_(b + off)));
        };
        // The endpoints are signed 16-bit values at bytes 2..8 and the colour is at byte 10, so a
        // line such as (-2,-3)-(1,7) keeps its negative coordinates.
        int x1 = s16(2), y1 = s16(4), x2 = s16(6), y2 = s16(8);
        std::set<std::pair<int, int>> pts;
        auto add = [&](int a, int bb, int c, int d) {
            auto p = LinePoints(a, bb, c, d);
            pts.insert(p.begin(), p.end());
        };
        if (kind == PIC_LINE) {
            add(x1, y1, x2, y2);
        } else {
            // Top and bottom edges are drawn in full, and the sides span only the rows between
            // them, so the corners come from the horizontal edges.
            add(x1, y1, x2, y1);
            add(x1, y2, x2, y2);
            add(x1, y1 + 1, x1, y2 - 1);
            add(x2, y1 + 1, x2, y2 - 1);
        }
        // Picture coordinates are measured from the minimum corner; for (9,0)-(1,4) that is x 1,
        // so the point (9,0) is picture column 8.
        int ox = std::min(x1, x2), oy = std::min(y1, y2);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                int u, v;
                // A path point is written as its colour with no blending or mirroring, whatever
                // the draw alpha or flags are.
                if (inside(i, j, u, v) && pts.count({u + ox, v + oy}))
                    buf.At(dx + i, dy + j) = PicLoad16_(b + 10);
            }
        return;
    }
    Model m = Decode(pic);
    // A PIC_4444 plane with flags above 3 draws nothing. Other kinds only read bits 1 and 2, so
    // flags 4 draws them unmirrored.
    if (m.plane4444 && flags > 3) return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int u, v;
            if (!inside(i, j, u, v)) continue;
            // Clipping is done on the mirrored picture first and the coordinate is then flipped.
            // For example, with pw 21 and flag bit 1, source column 0 reads original column 20.
            int ox = (flags & 1) ? pw - 1 - u : u, oy = (flags & 2) ? ph - 1 - v : v;
            u16& d = buf.At(dx + i, dy + j);
            d = Apply(m.At(ox, oy), l, d, m.plane4444);
        }
}

// ---- The pictures ----
struct Sample {
    std::string name;
    Pic pic;
};

u16 Rand555(std::mt19937& r) {
    return static_cast<u16>(r() & 0x7FFF);
}

std::vector<Sample> Samples() {
    // The fixed seed makes every call build identical pictures, which the comparison against
    // copied blocks depends on.
    std::mt19937 r(1234);
    std::vector<Sample> s;
    const int w = 21, h = 5;  // wide enough for the sixteen-pixel paths
    // About key_share percent of the pixels become the key, and the rest are random 15-bit
    // colours.
    auto plane16 = [&](SPic16_* p, u16 key, int key_share) {
        u16* px = PicPixels16_(p);
        for (int i = 0; i < w * h; ++i)
            px[i] = static_cast<int>(r() % 100) < key_share ? key : Rand555(r);
        return p;
    };
    auto palette = [&](SPic16_* p) {
        for (int i = 0; i < 256; ++i)
            PicPalette_(p)[i] = Rand555(r);
        return p;
    };
    auto indices = [&](SPic16_* p, u8 key, int key_share) {
        for (int i = 0; i < w * h; ++i)
            PicIndices8_(p)[i] =
                static_cast<int>(r() % 100) < key_share ? key : static_cast<u8>(r());
        return p;
    };
    // Levels on the 0..31 scale, with 0 and 31 listed twice so the ends that Apply special-cases
    // appear more often.
    const u8 alphas[] = {0, 1, 15, 30, 31, 31, 0};
    auto alpha = [&](SPic16_* p) {
        for (int i = 0; i < w * h; ++i)
            PicAlphaPlane_(p)[i] = alphas[r() % 7];
        return p;
    };
    s.push_back({"16", Pic(plane16(PicNew16_(w, h), 0, 0))});
    s.push_back({"16key", Pic(plane16(PicNew16Key_(w, h, 31), 31, 35))});
    s.push_back({"8", Pic(indices(palette(PicNew8_(w, h)), 0, 0))});
    s.push_back({"8key", Pic(indices(palette(PicNew8Key_(w, h, 7)), 7, 35))});
    s.push_back({"16alpha", Pic(alpha(plane16(PicNew16Alpha_(w, h), 0, 0)))});
    s.push_back({"8alpha", Pic(alpha(indices(palette(PicNew8Alpha_(w, h)), 0, 0)))});
    {
        SPic16_* p = PicNew4444_(w, h);
        for (int i = 0; i < w * h; ++i)
            PicPixels16_(p)[i] = static_cast<u16>(r());
        PicPixels16_(p)[0] = 0x0ABC;  // alpha nibble 0 still adds a little
        // Nibble 15 is the full level.
        PicPixels16_(p)[1] = 0xF123;
        s.push_back({"4444", Pic(p)});
    }
    // Run-length sprites wide enough for runs that cross rows and short key alternations.
    const int rw = 19, rh = 6;
    std::vector<u8> idx(rw * rh), al(rw * rh);
    std::vector<std::uint32_t> px32(rw * rh);
    const u8 a8[] = {0, 7, 8, 100, 247, 248, 255};
    for (int i = 0; i < rw * rh; ++i) {
        // The key covers pixels 0..2, 12..14 and so on, plus every pixel with i % 11 == 5, giving
        // short alternations of keyed and unkeyed pixels inside rows and across row ends.
        bool key = (i / 3) % 4 == 0 || (i % 11 == 5);
        idx[i] = key ? 9 : static_cast<u8>(r());
        // Pairs of pixels step through a8, so neighbouring pixels differ in alpha.
        al[i] = a8[(i / 2) % 7];
        px32[i] = key ? 0x0000F8u : (r() & 0xFFFFFF);
        // Alpha is in the top byte and colour in the low 24 bits; keyed pixels carry the same low
        // bits passed as the key to the 16-bit keyed maker.
        px32[i] |= static_cast<std::uint32_t>(al[i]) << 24;
    }
    u16 pal[256];
    for (u16& c : pal)
        c = Rand555(r);
    s.push_back({"8rle-key", Pic(PicMake8RleKeyed_(idx.data(), rw, rh, 9, pal, nullptr))});
    s.push_back(
        {"8rle-alpha", Pic(PicMake8RleAlpha_(idx.data(), al.data(), rw, rh, pal, nullptr))});
    s.push_back({"16rle-key", Pic(PicMake16RleKeyed_(px32.data(), rw, rh, 0x0000F8u, nullptr))});
    s.push_back({"16rle-alpha", Pic(PicMake16RleAlpha_(px32.data(), rw, rh, nullptr))});
    {
        std::vector<std::uint32_t> p4(px32);
        for (int i = 20; i < 30; ++i)
            p4[i] = 0x80336699u;  // a stretch of equal pixels: one kind-4 run
        s.push_back({"rle4444", Pic(PicMakeRle4444_(p4.data(), rw, rh, nullptr))});
    }
    {
        // Long runs of distinct colours (opaque spans of 70 and 90 pixels, longer than
        // any unrolled copy), some alpha.
        std::vector<u8> long_idx(90 * 3), long_alpha(90 * 3, 255);
        std::vector<std::uint32_t> long_px(90 * 3);
        for (int i = 0; i < 90 * 3; ++i) {
            // Index 9 and the matching low bits mark the key for i 0..19 and 197..216; everything
            // else is opaque and distinct.
            long_idx[i] = i % 197 < 20 ? 9 : static_cast<u8>(10 + i % 200);
            long_px[i] = i % 197 < 20 ? 0x0000F8u : (0xFF000000u | (r() & 0xFFFFFF));
            // Zero alpha at i 45, 95, 145, 195 and 245, and a ramp from 120 to 159 over i
            // 100..139, break the long spans into alpha runs.
            if (i % 50 == 45) long_alpha[i] = 0;
        }
        for (int i = 100; i < 140; ++i)
            long_alpha[i] = static_cast<u8>(20 + i);
        s.push_back({"8rle-long", Pic(PicMake8RleKeyed_(long_idx.data(), 90, 3, 9, pal, nullptr))});
        s.push_back({"8rle-long-alpha", Pic(PicMake8RleAlpha_(long_idx.data(), long_alpha.data(),
                                                              90, 3, pal, nullptr))});
        for (int i = 0; i < 90 * 3; ++i)
            long_px[i] = (long_px[i] & 0xFFFFFF) | static_cast<std::uint32_t>(long_alpha[i]) << 24;
        s.push_back({"16rle-long-alpha", Pic(PicMake16RleAlpha_(long_px.data(), 90, 3, nullptr))});
        s.push_back(
            {"16rle-long", Pic(PicMake16RleKeyed_(long_px.data(), 90, 3, 0x0000F8u, nullptr))});
    }
    // Alpha 128 blends, 255 copies and 5 draws nothing.
    s.push_back({"fill128", Pic(PicNewFill_(20, 4, 0x7C1F, 128))});
    s.push_back({"fill255", Pic(PicNewFill_(6, 4, 0x03E0, 255))});
    s.push_back({"fill5", Pic(PicNewFill_(6, 4, 0x03E0, 5))});
    s.push_back({"line", Pic(PicNewLine_(9, 0, 1, 4, 0x1234))});
    s.push_back({"line-steep", Pic(PicNewLine_(-2, -3, 1, 7, 0x2345))});
    // All four coordinates equal: a picture of one pixel.
    s.push_back({"line-point", Pic(PicNewLine_(3, 3, 3, 3, 0x3456))});
    s.push_back({"frame", Pic(PicNewFrame_(0, 0, 6, 4, 0x4567))});
    // Both corners share y 2, so the frame is a single row.
    s.push_back({"frame-flat", Pic(PicNewFrame_(5, 2, 1, 2, 0x5678))});
    std::uint8_t raw[3] = {1, 2, 3};
    s.push_back({"raw", Pic(PicNewRaw_(raw, nullptr))});
    // Like raw, the palette kind is one the reference draws nothing for.
    s.push_back({"palette", Pic(PicNewPalette_(16))});
    {
        SPic16_* p = PicNew16_(3, 3);
        // The first 16-bit field of the block is overwritten with 15.
        PicStore16_(PicBytes_(p), 15);  // no such kind: nothing drawn
        s.push_back({"kind15", Pic(p)});
    }
    return s;
}

struct Rect {
    int dx, dy, sx, sy, w, h;
};

std::vector<Rect> Rects(int pw, int ph, int bw, int bh) {
    // The offsets are tied to the buffer size, so the right and bottom cases always cut into the
    // picture for any sample.
    std::vector<Rect> r = {
        {3, 2, 0, 0, pw, ph},                    // whole picture
        {-3, -2, 0, 0, pw, ph},                  // cut at left and top
        {bw - 4, bh - 2, 0, 0, pw, ph},          // cut at right and bottom
        {2, 2, -1, -1, pw + 5, ph + 5},          // rectangle larger than the picture
        {1, 3, pw / 2, 1, pw - pw / 2, ph - 1},  // starting inside a row (and a run)
        {-40, 3, 0, 0, pw, ph},                  // wholly outside
        {5, 4, 0, 0, 0, ph},                     // empty
    };
    // An inset rectangle is added only when an interior remains after removing one pixel from each
    // side.
    if (pw > 2 && ph > 2) r.push_back({4, 5, 1, 1, pw - 2, ph - 2});
    return r;
}

TEST(Blit, EveryKindFlagAlphaAndClipMatchesTheRules) {
    const int bw = 24, bh = 20;
    // These cover both sides of every threshold: 7/8 (nothing/level 1), 247/248 (blend/copy), 256
    // (low byte 0), and 456 (low byte 200, level 25).
    const int alphas[] = {0, 7, 8, 31, 128, 247, 248, 255, 256, 256 + 200};
    int checked = 0;
    for (Sample& s : Samples()) {
        ASSERT_NE(s.pic, nullptr) << s.name;
        int pw = PicWidth_(s.pic.get()), ph = PicHeight_(s.pic.get());
        // The max(…, 1) keeps the rectangle arithmetic meaningful for pictures reporting a zero
        // size.
        for (const Rect& rc : Rects(std::max(pw, 1), std::max(ph, 1), bw, bh))
            for (int flags = 0; flags <= 4; ++flags)
                for (int alpha : alphas) {
                    // Both buffers are built identically, so any difference comes from the draw
                    // alone.
                    GuardedBuffer want(bw, bh, 77), got(bw, bh, 77);
                    RefDraw(s.pic.get(), want, rc.dx, rc.dy, rc.sx, rc.sy, rc.w, rc.h, alpha,
                            flags);
                    PicDrawClipped_(s.pic.get(), got.Origin(), got.PitchBytes(), bw, bh, rc.dx,
                                    rc.dy, rc.sx, rc.sy, rc.w, rc.h, alpha, flags);
                    ASSERT_TRUE(got == want)
                        << s.name << " rect " << rc.dx << "," << rc.dy << "," << rc.sx << ","
                        << rc.sy << "," << rc.w << "," << rc.h << " flags " << flags << " alpha "
                        << alpha << ": " << got.Diff(want);
                    ++checked;
                }
    }
    // Proves the nested loops actually ran rather than passing vacuously.
    EXPECT_GT(checked, 1000);
}

// Whole pictures in a buffer wide enough for the longest sample: the run-length kinds then take
// their whole-sprite loop (long copies and blends, mirrored rows).
TEST(Blit, WholePicturesInAWideBuffer) {
    const int bw = 96, bh = 16;
    for (Sample& s : Samples()) {
        int pw = PicWidth_(s.pic.get()), ph = PicHeight_(s.pic.get());
        // Flags 2 mirrors rows top to bottom. Alpha 248 and 255 both give level 31, so the opaque
        // copies are exercised.
        for (int flags : {0, 2})
            for (int alpha : {248, 255}) {
                GuardedBuffer want(bw, bh, 91), got(bw, bh, 91);
                RefDraw(s.pic.get(), want, 3, 2, 0, 0, pw, ph, alpha, flags);
                PicDrawClipped_(s.pic.get(), got.Origin(), got.PitchBytes(), bw, bh, 3, 2, 0, 0, pw,
                                ph, alpha, flags);
                ASSERT_TRUE(got == want)
                    << s.name << " flags " << flags << " alpha " << alpha << ": " << got.Diff(want);
            }
    }
}

// A row wider than the longest decoded span is cut into several spans; drawn whole it shows
// every pixel once.
TEST(Blit, RowsLongerThanTheLongestSpan) {
    // One row of 40000 pixels: the first 30000 have alpha 0x80 and the rest 0xFF, so the alpha
    // sprite holds both blended and opaque stretches.
    const int w = 40000;
    std::vector<std::uint32_t> px(w);
    std::mt19937 r(5);
    for (int i = 0; i < w; ++i)
        px[i] = static_cast<std::uint32_t>(i < 30000 ? 0x80 : 0xFF) << 24 | (r() & 0xFFFFFF);
    Pic alpha(PicMake16RleAlpha_(px.data(), w, 1, nullptr));
    Pic keyed(PicMake16RleKeyed_(px.data(), w, 1, 0x0000F8u, nullptr));
    for (const Pic* pic : {&alpha, &keyed}) {
        ASSERT_NE(*pic, nullptr);
        // Two columns wider than the row, drawn at x 1, so one untouched column remains on each
        // side.
        GuardedBuffer want(w + 2, 1, 13), got(w + 2, 1, 13);
        RefDraw(pic->get(), want, 1, 0, 0, 0, w, 1, 255, 0);
        PicDrawClipped_(pic->get(), got.Origin(), got.PitchBytes(), w + 2, 1, 1, 0, 0, 0, w, 1, 255,
                        0);
        EXPECT_TRUE(got == want) << got.Diff(want);
    }
}

// Opaque runs of every length from 1 to past two copy pieces, each starting at another column:
// the short copies move overlapping words, the long runs are drawn in pieces.
TEST(Blit, SpriteRunsOfEveryLength) {
    // Row y holds y + 1 opaque pixels starting at column y % 7, giving lengths 1..132 at varying
    // offsets. The widest ends at column 137, inside 140.
    const int w = 140, h = 132;
    std::vector<std::uint32_t> px(w * h, 0x0000F8u);  // the key
    std::mt19937 r(17);
    for (int y = 0; y < h; ++y)
        for (int x = y % 7; x < y % 7 + y + 1; ++x)
            px[y * w + x] = 0xFF000000u | (r() & 0xFFFFFF);
    Pic keyed(PicMake16RleKeyed_(px.data(), w, h, 0x0000F8u, nullptr));
    ASSERT_NE(keyed, nullptr);
    // The second rectangle starts at source column 3, so rows are entered partway through their
    // runs.
    const Rect rects[] = {{2, 1, 0, 0, w, h}, {2, 1, 3, 0, w - 3, h}};  // whole; from column 3
    for (const Rect& rc : rects)
        for (int flags : {0, 2}) {
            GuardedBuffer want(w + 4, h + 2, 8), got(w + 4, h + 2, 8);
            RefDraw(keyed.get(), want, rc.dx, rc.dy, rc.sx, rc.sy, rc.w, rc.h, 255, flags);
            PicDrawClipped_(keyed.get(), got.Origin(), got.PitchBytes(), w + 4, h + 2, rc.dx, rc.dy,
                            rc.sx, rc.sy, rc.w, rc.h, 255, flags);
            EXPECT_TRUE(got == want)
                << "from " << rc.sx << " flags " << flags << ": " << got.Diff(want);
        }
}

TEST(Blit, UnclippedDrawEqualsClippedInsideTheBuffer) {
    for (Sample& s : Samples()) {
        int pw = PicWidth_(s.pic.get()), ph = PicHeight_(s.pic.get());
        for (int flags = 0; flags < 4; ++flags) {
            // 96 x 12 holds every sample drawn at (2,1), the widest being 90 + 2. That lets the
            // unclipped draw be given the whole picture.
            GuardedBuffer a(96, 12, 5), b(96, 12, 5);
            PicDraw_(s.pic.get(), a.Origin(), a.PitchBytes(), 2, 1, 0, 0, pw, ph, 200, flags);
            PicDrawClipped_(s.pic.get(), b.Origin(), b.PitchBytes(), 96, 12, 2, 1, 0, 0, pw, ph,
                            200, flags);
            EXPECT_TRUE(a == b) << s.name << " flags " << flags << ": " << a.Diff(b);
        }
    }
}

TEST(Blit, PartEdgeCases) {
    Pic white(PicNew16_(2, 2));
    // All four pixels white.
    std::fill(PicPixels16_(white.get()), PicPixels16_(white.get()) + 4, 0x7FFF);
    struct Case {
        int alpha;
        u16 want;  // over black
    };
    // Below 8 nothing; 8 is level 1; 247 level 30; 248 and above copy; only the low byte counts.
    for (Case c : {Case{7, 0}, Case{8, 0x0421}, Case{120, 0x3DEF}, Case{247, 0x7BDE},
                   Case{248, 0x7FFF}, Case{256, 0}, Case{256 + 248, 0x7FFF}}) {
        GuardedBuffer buf(2, 2, 1);
        // Row 0 is cleared through Origin and row 1 through At, so every case starts over black.
        std::fill(buf.Origin(), buf.Origin() + 2, 0);
        buf.At(0, 1) = buf.At(1, 1) = 0;
        PicDrawClipped_(white.get(), buf.Origin(), buf.PitchBytes(), 2, 2, 0, 0, 0, 0, 2, 2,
                        c.alpha, 0);
        EXPECT_EQ(buf.At(1, 1), c.want) << c.alpha;
    }
    // Half a turn: flags 3 over the whole picture.
    Pic p(PicNew16_(3, 2));
    for (int i = 0; i < 6; ++i)
        PicPixels16_(p.get())[i] = static_cast<u16>(i + 1);
    GuardedBuffer buf(3, 2, 1);
    // With flags 3, pixel (x, y) reads original (2 - x, 1 - y). So (0,0) gets value 6, (2,1) gets
    // 1, and (1,0) reads (1,1), which is 5.
    PicDrawClipped_(p.get(), buf.Origin(), buf.PitchBytes(), 3, 2, 0, 0, 0, 0, 3, 2, 255, 3);
    EXPECT_EQ(buf.At(0, 0), 6);
    EXPECT_EQ(buf.At(2, 1), 1);
    EXPECT_EQ(buf.At(1, 0), 5);
    // A fill of width 0 leaves the buffer alone.
    Pic fill(PicNewFill_(4, 4, 0x7FFF, 255));
    GuardedBuffer before(4, 4, 3), after(4, 4, 3);
    // The unclipped draw is given width 0 with height 4.
    PicDraw_(fill.get(), after.Origin(), after.PitchBytes(), 0, 0, 0, 0, 0, 4, 255, 0);
    EXPECT_TRUE(before == after);
    // A fill covers w x h at (dx, dy): its own size and the source position do not cut it.
    for (bool clipped : {false, true}) {
        GuardedBuffer buf(12, 6, 4);
        if (clipped)
            PicDrawClipped_(fill.get(), buf.Origin(), buf.PitchBytes(), 12, 6, 2, 1, 3, 2, 9, 4,
                            255, 0);
        else
            PicDraw_(fill.get(), buf.Origin(), buf.PitchBytes(), 2, 1, 3, 2, 9, 4, 255, 0);
        int filled = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x)
                if (buf.At(x, y) == 0x7FFF) {
                    ++filled;
                    EXPECT_TRUE(x >= 2 && x < 11 && y >= 1 && y < 5) << x << "," << y;
                }
        EXPECT_EQ(filled, 9 * 4);
    }
}

TEST(Blit, LineShapes) {
    // (9,0)-(1,4): 8 steps of x -1 and y 0.5 (truncated); the picture's origin is x 1.
    Pic line(PicNewLine_(9, 0, 1, 4, 1));
    // The width is |9 - 1| + 1 and the height |0 - 4| + 1.
    EXPECT_EQ(PicWidth_(line.get()), 9);
    EXPECT_EQ(PicHeight_(line.get()), 5);
    GuardedBuffer buf(9, 5, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            buf.At(x, y) = 0;
    PicDrawClipped_(line.get(), buf.Origin(), buf.PitchBytes(), 9, 5, 0, 0, 0, 0, 9, 5, 255, 0);
    std::string rows;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 9; ++x)
            rows += buf.At(x, y) ? '#' : '.';
        rows += '\n';
    }
    EXPECT_EQ(rows,
              ".......##\n"
              ".....##..\n"
              "...##....\n"
              ".##......\n"
              "#........\n");
}

TEST(Blit, ArithmeticBlendEqualsTheTableForEveryPixelAndLevel) {
    for (unsigned l = 0; l < 32; ++l)
        for (unsigned c = 0; c < 32; ++c)
            ASSERT_EQ(PicScale5_(l, c), T().scale[l][c]) << l << " " << c;
    // Every 16-bit source value drawn over a destination of every value, at every level,
    // through the vectorised kernel.
    Pic all(PicNew16_(256, 256));
    // Each 16-bit value appears exactly once, at index i of a 256 x 256 picture.
    for (int i = 0; i < 65536; ++i)
        PicPixels16_(all.get())[i] = static_cast<u16>(i);
    std::vector<u16> dst(65536);
    // Levels 0 and 31 are left out because they never blend: they either draw nothing or copy.
    for (int l = 1; l < 31; ++l) {
        // The destination is rebuilt before each level because the previous draw overwrote it, and
        // d0 below recomputes the same start value.
        for (int i = 0; i < 65536; ++i)
            dst[i] = static_cast<u16>(i * 40503u);
        // A pitch of 512 bytes is 256 pixels per row, and alpha l << 3 has low byte l * 8, which
        // gives exactly level l.
        PicDraw_(all.get(), dst.data(), 512, 0, 0, 0, 0, 256, 256, l << 3, 0);
        for (int i = 0; i < 65536; ++i) {
            u16 d0 = static_cast<u16>(i * 40503u);
            u16 want = static_cast<u16>(T().t[l][i] + T().t[31 - l][d0]);
            ASSERT_EQ(dst[i], want) << "level " << l << " src " << i << " dst " << d0;
            ASSERT_EQ(PicBlend555_(l, static_cast<u16>(i), d0), want);
        }
    }
    // White over black at level 15: every channel 15.
    EXPECT_EQ(PicBlend555_(15, 0x7FFF, 0), (15 << 10) | (15 << 5) | 15);
}

TEST(Blit, TablesFor565) {
    auto t = std::make_unique<PicBlendTable_>();
    // The second argument selects the 5-6-5 layout here and the 5-5-5 layout below.
    PicBuildBlendTable_(*t, 1);
    EXPECT_EQ(t->t[31][0xFFFF], 0xFFDF);  // the low green bit is not kept
    EXPECT_EQ(t->t[0][0xFFFF], 0);
    // Every entry: each channel scaled, green by its upper five bits.
    for (unsigned l = 0; l < 32; ++l)
        for (unsigned p = 0; p < 65536; ++p)
            ASSERT_EQ(t->t[l][p], PicScale5_(l, p >> 11) << 11 | PicScale5_(l, (p >> 6) & 31) << 6 |
                                      PicScale5_(l, p & 31))
                << "level " << l << " pixel " << p;
    // A 5-5-5 build over a block that held something else: entries with bit 15 set are 0.
    std::memset(t.get(), 0xA5, sizeof *t);
    PicBuildBlendTable_(*t, 0);
    for (unsigned l = 0; l < 32; ++l)
        for (unsigned p = 0; p < 65536; ++p)
            ASSERT_EQ(t->t[l][p], PicScale555_(l, static_cast<u16>(p)))
                << "level " << l << " pixel " << p;
    EXPECT_EQ(PicColorTable().format, 0);
    EXPECT_EQ(PicColorTable().colour[0xFFF], 0x7BDE);
    EXPECT_EQ(PicColorTable().colour[0x100], 1 << 11);
}

TEST(Blit, ClipRect) {
    int dx = -2, dy = 5, sx = 1, sy = 0, w = 10, h = 10;
    // Worked example: moving dx from -2 to 0 adds 2 to sx (giving 3) and removes 2 from w (giving
    // 8). The 8-wide bound then leaves 8 - 3 = 5, and with dy 5 the 8-high bound leaves h at 3.
    ASSERT_TRUE(PicClipRect_(8, 6, 20, 8, dx, dy, sx, sy, w, h));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    int a = 0, b = 0, c = 0, d = 0, e = 5, f = 5;
    // A zero-size bound leaves nothing to draw.
    EXPECT_FALSE(PicClipRect_(0, 0, 10, 10, a, b, c, d, e, f));
    a = INT32_MAX - 1;
    e = INT32_MAX;
    // Here dx + w would overflow int, and the rectangle must be refused.
    EXPECT_FALSE(PicClipRect_(10, 10, 10, 10, a, b, c, d, e, f));
    // An odd or too small pitch draws nothing.
    Pic p(PicNew16_(2, 2));
    GuardedBuffer before(4, 4, 9), buf(4, 4, 9);
    // A pitch of 7 bytes is odd, and 4 bytes is only 2 pixels for a 4-pixel-wide buffer.
    PicDrawClipped_(p.get(), buf.Origin(), 7, 4, 4, 0, 0, 0, 0, 2, 2, 255, 0);
    PicDrawClipped_(p.get(), buf.Origin(), 4, 4, 4, 0, 0, 0, 0, 2, 2, 255, 0);
    EXPECT_TRUE(before == buf);
}

TEST(Blit, WholePictureClipDraw) {
    Pic p(PicNew16_(4, 3));
    for (int i = 0; i < 12; ++i)
        PicPixels16_(p.get())[i] = static_cast<u16>(100 + i);
    // A 5 x 4 buffer (its width is pitch / 2) between a guard row above and below.
    std::vector<u16> rows(5 * 6, 0xBEEF);
    u16* dst = rows.data() + 5;
    std::fill(dst, dst + 20, 0);
    // A pitch of 10 bytes means 5 pixels per row. At (-1,2), picture rows 0..1 land in buffer rows
    // 2..3, and picture row 2 is cut by the height of 4.
    PicDrawClip_(dst, 10, 4, -1, 2, p.get(), 255, 0);
    // Buffer (2,3) reads picture (3,1), which is 100 + 4 + 3 = 107; buffer (3,2) would read column
    // 4, which lies past the picture.
    EXPECT_EQ(dst[2 * 5 + 0], 101);  // column 0 of the picture is left of the buffer
    EXPECT_EQ(dst[3 * 5 + 2], 107);
    EXPECT_EQ(dst[2 * 5 + 3], 0);
    for (int i = 0; i < 5; ++i) {
        // The guard row above and the one below (dst + 20) must survive, which proves picture row
        // 2 was not written.
        EXPECT_EQ(rows[i], 0xBEEF);
        EXPECT_EQ(rows[25 + i], 0xBEEF);
    }
}

// Opaque pictures as wide as a buffer whose rows follow each other without a gap are copied as
// one block; every other draw goes row by row. Both must put the same pixels in the same places
// and nothing beyond the rectangle (a buffer row's spare pixels and the rows around it stay).
TEST(Blit, OpaqueDrawsIntoGaplessRows) {
    struct Case {
        const char* name;
        int pw, ph;          // picture
        int bw, bh, spare;   // buffer, and pixels at the end of each of its rows
        int dx, dy, sx, sy;  // the rectangle is the whole picture from (sx, sy)
        int alpha, flags;
    };
    const Case cases[] = {
        {"whole, odd width", 7, 5, 7, 5, 0, 0, 0, 0, 0, 255, 0},
        {"whole, even width", 16, 3, 16, 3, 0, 0, 0, 0, 0, 248, 0},
        {"lower rows", 33, 4, 33, 9, 0, 0, 3, 0, 0, 255, 0},
        {"from a source row", 9, 6, 9, 6, 0, 0, 1, 0, 2, 255, 0},
        {"cut at the bottom", 9, 6, 9, 4, 0, 0, 1, 0, 0, 255, 0},
        {"cut at the top", 9, 6, 9, 6, 0, 0, -2, 0, 0, 255, 0},
        {"cut at the left", 9, 6, 9, 6, 0, -1, 0, 0, 0, 255, 0},
        {"moved right", 9, 6, 9, 6, 0, 2, 0, 0, 0, 255, 0},
        {"from a source column", 9, 6, 9, 6, 0, 0, 0, 3, 0, 255, 0},
        {"picture wider", 12, 3, 9, 3, 0, 0, 0, 0, 0, 255, 0},
        {"picture narrower", 7, 3, 9, 3, 0, 0, 0, 0, 0, 255, 0},
        {"rows with spare pixels", 9, 4, 9, 4, 1, 0, 0, 0, 0, 255, 0},
        {"mirrored left-right", 9, 4, 9, 4, 0, 0, 0, 0, 0, 255, 1},
        {"mirrored top-bottom", 9, 4, 9, 6, 0, 0, 1, 0, 1, 255, 2},
        {"half a turn", 9, 4, 9, 4, 0, 0, 0, 0, 0, 255, 3},
        {"no mirror bits", 9, 4, 9, 4, 0, 0, 0, 0, 0, 255, 4},
        {"blended", 17, 4, 17, 4, 0, 0, 0, 0, 0, 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pic pic(PicNew16_(c.pw, c.ph));
        std::mt19937 r(11);
        for (int i = 0; i < c.pw * c.ph; ++i)
            PicPixels16_(pic.get())[i] = Rand555(r);
        // The buffer between two guard rows, its rows pitch pixels apart.
        const int pitch = c.bw + c.spare;
        GuardedBuffer start(c.bw, c.bh, 21);
        // Every pixel starts as the guard, and then the buffer's visible pixels are copied from
        // start between guard rows 0 and bh + 1.
        std::vector<u16> fresh((c.bh + 2) * pitch, GuardedBuffer::kGuard);
        for (int y = 0; y < c.bh; ++y)
            for (int x = 0; x < c.bw; ++x)
                fresh[(y + 1) * pitch + x] = start.At(x, y);
        // The rectangle is everything from (sx, sy) to the picture's end, before any clipping
        // against the buffer.
        const int w = c.pw - c.sx, h = c.ph - c.sy;
        GuardedBuffer want = start;
        RefDraw(pic.get(), want, c.dx, c.dy, c.sx, c.sy, w, h, c.alpha, c.flags);
        // The unclipped draw is only given rectangles inside the buffer.
        const bool inside = c.dx >= 0 && c.dy >= 0 && c.dx + w <= c.bw && c.dy + h <= c.bh;
        for (bool clipped : {true, false}) {
            if (!clipped && !inside) continue;
            std::vector<u16> gapless = fresh;
            u16* d = gapless.data() + pitch;
            if (clipped)
                PicDrawClipped_(pic.get(), d, pitch * 2, c.bw, c.bh, c.dx, c.dy, c.sx, c.sy, w, h,
                                c.alpha, c.flags);
            else
                PicDraw_(pic.get(), d, pitch * 2, c.dx, c.dy, c.sx, c.sy, w, h, c.alpha, c.flags);
            for (int y = 0; y < c.bh; ++y)
                for (int x = 0; x < c.bw; ++x)
                    ASSERT_EQ(gapless[(y + 1) * pitch + x], want.At(x, y))
                        << "at " << x << "," << y;
            // The rows above and below and each row's spare pixels must still hold the guard.
            for (int y = 0; y < c.bh + 2; ++y)
                for (int x = 0; x < pitch; ++x)
                    if (y == 0 || y == c.bh + 1 || x >= c.bw) {
                        ASSERT_EQ(gapless[y * pitch + x], GuardedBuffer::kGuard)
                            << "guard at " << x << "," << y;
                    }
        }
    }
}

}  // namespace

namespace {

// A block that did not come from the library's allocator (such as a package entry's picture)
// is drawn straight from its stream; both ways draw the same.
TEST(Blit, BlocksOutsideTheAllocatorDrawTheSame) {
    for (Sample& s : Samples()) {
        int kind = PicKind_(s.pic.get());
        if (kind != PIC_8RLE && kind != PIC_16RLE) continue;
        std::size_t size = PicBlockSize_(s.pic.get());
        // Rounded up to whole 8-byte words, with room for the block at a 16-byte offset, so the
        // copy sits in storage the picture allocator never handed out.
        std::vector<std::uint64_t> raw((size + 32) / 8 + 1, 0);
        auto* bytes = reinterpret_cast<std::uint8_t*>(raw.data()) + 16;
        std::memcpy(bytes, PicBytes_(s.pic.get()), size);
        const SPic16_* foreign = reinterpret_cast<const SPic16_*>(bytes);
        int pw = PicWidth_(foreign), ph = PicHeight_(foreign);
        for (int flags = 0; flags < 4; ++flags)
            for (int alpha : {255, 100}) {
                GuardedBuffer a(24, 20, 3), b(24, 20, 3);
                // Starting at source column 1 with width pw - 1 enters each first row partway
                // through a run.
                PicDrawClipped_(s.pic.get(), a.Origin(), a.PitchBytes(), 24, 20, 1, 2, 1, 0, pw - 1,
                                ph, alpha, flags);
                PicDrawClipped_(foreign, b.Origin(), b.PitchBytes(), 24, 20, 1, 2, 1, 0, pw - 1, ph,
                                alpha, flags);
                EXPECT_TRUE(a == b) << s.name << " flags " << flags << ": " << a.Diff(b);
            }
    }
}

// The decoded form of a sprite follows changes of its palette and key.
TEST(Blit, SpritesFollowTheirPalette) {
    // 9, 2, 9, 1 with key 9 folds into one trans run, which honours the key when drawn.
    std::vector<u8> idx = {9, 2, 9, 1};
    u16 pal[256] = {};
    pal[1] = 100;
    pal[2] = 200;
    pal[9] = 900;
    Pic p(PicMake8RleKeyed_(idx.data(), 4, 1, 9, pal, nullptr));
    // Per Decode's rule, 0xC3 is a keyed run (0xC0) of 3 + 1 = 4 pixels.
    ASSERT_EQ(PicStream_(p.get())[0], 0xC3);
    GuardedBuffer buf(4, 1, 1);
    // Pixel 0 is the key, so the 7 placed there must survive the draw.
    buf.At(0, 0) = 7;
    PicDrawClipped_(p.get(), buf.Origin(), buf.PitchBytes(), 4, 1, 0, 0, 0, 0, 4, 1, 255, 0);
    EXPECT_EQ(buf.At(0, 0), 7);
    EXPECT_EQ(buf.At(1, 0), 200);
    // The draw must read the palette as it is now, so index 2 now yields 300.
    PicPalette_(p.get())[2] = 300;
    PicDrawClipped_(p.get(), buf.Origin(), buf.PitchBytes(), 4, 1, 0, 0, 0, 0, 4, 1, 255, 0);
    EXPECT_EQ(buf.At(1, 0), 300);
    // After the key index changes, pixel 1 (index 2) is skipped and pixel 0 (index 9) draws its
    // palette colour 900.
    PicBytes_(p.get())[6] = 2;  // index 2 becomes the key
    buf.At(1, 0) = 7;
    PicDrawClipped_(p.get(), buf.Origin(), buf.PitchBytes(), 4, 1, 0, 0, 0, 0, 4, 1, 255, 0);
    EXPECT_EQ(buf.At(1, 0), 7);
    EXPECT_EQ(buf.At(0, 0), 900);
    PicConvertTo565_(p.get());
    PicDrawClipped_(p.get(), buf.Origin(), buf.PitchBytes(), 4, 1, 0, 0, 0, 0, 4, 1, 255, 0);
    // Pixel 3 has index 1, whose palette colour 100 is expected in its converted 5-6-5 form.
    EXPECT_EQ(buf.At(3, 0), Pic555To565_(100));
}

}  // namespace

// The drawing kernels of the plane kinds, fills, lines and frames, and the clip wrappers.
//
// The kernels receive a rectangle already cut to picture and buffer. Inner loops are plain
// per-pixel formulas without branches (selects only), so that the compiler vectorises them;
// the blend is computed arithmetically and equals the table form of blit.h bit for bit.
#include <algorithm>
#include <climits>
#include <cstring>

#include "pic_internal.h"
#include "picture/blit.h"

using namespace picdetail;

namespace {

using u16 = std::uint16_t;
using u8 = std::uint8_t;

// The same formula as PicBlend555_, written on 16-bit lanes for the vectoriser.
inline u16 Scale5(u16 l, u16 c) {
    u16 x = static_cast<u16>(2 * l * c);
    return static_cast<u16>((static_cast<u16>(x / 31) + 1) >> 1);
}
inline u16 ScalePix(u16 l, u16 p) {
    u16 v = static_cast<u16>(Scale5(l, (p >> 10) & 31) << 10 | Scale5(l, (p >> 5) & 31) << 5 |
                             Scale5(l, p & 31));
    u16 invalid = static_cast<u16>(static_cast<std::int16_t>(p) >> 15);
    return static_cast<u16>(v & ~invalid);
}
inline u16 Blend(u16 l, u16 s, u16 d) {
    return static_cast<u16>(ScalePix(l, s) + ScalePix(static_cast<u16>(31 - l), d));
}

// Rows of the destination and source for a drawing rectangle, with mirroring applied.
struct Rows {
    u8* dst;            // first destination row to write (dx already added, in bytes)
    std::ptrdiff_t dp;  // byte step between destination rows (negative when mirrored)
    int row0;           // first source row (in source order)
    int col0;           // first source column of each row
    bool mx;
};

Rows MakeRows(u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h, int pw, int ph,
              int flags) {
    Rows r;
    bool my = flags & 2;
    r.mx = flags & 1;
    r.row0 = my ? ph - sy - h : sy;
    r.col0 = r.mx ? pw - sx - w : sx;
    u8* base = reinterpret_cast<u8*>(dst) + static_cast<std::ptrdiff_t>(dx) * 2;
    r.dst = base + static_cast<std::ptrdiff_t>(my ? dy + h - 1 : dy) * pitch;
    r.dp = my ? -static_cast<std::ptrdiff_t>(pitch) : pitch;
    return r;
}

int Level(int alpha) {
    return (alpha >> 3) & 31;
}

// Walks h rows, calling row(source row index, destination row pointer).
template <class F>
void ForRows(const Rows& r, int h, F&& row) {
    u8* d = r.dst;
    for (int y = 0; y < h; ++y, d += r.dp)
        row(r.row0 + y, reinterpret_cast<u16*>(d));
}

// ---- Per-row loops; M mirrors left-right (source read backwards) ----
template <bool M>
void Copy16(const u16* __restrict s, u16* __restrict d, int w) {
    if constexpr (!M) {
        std::memcpy(d, s, static_cast<std::size_t>(w) * 2);
    } else {
        for (int i = 0; i < w; ++i)
            d[i] = s[w - 1 - i];
    }
}
template <bool M>
void Blend16(const u16* __restrict s, u16* __restrict d, int w, u16 l) {
    for (int i = 0; i < w; ++i)
        d[i] = Blend(l, s[M ? w - 1 - i : i], d[i]);
}
template <bool M>
void Key16(const u16* __restrict s, u16* __restrict d, int w, u16 key) {
    for (int i = 0; i < w; ++i) {
        u16 v = s[M ? w - 1 - i : i];
        d[i] = v == key ? d[i] : v;
    }
}
template <bool M>
void KeyBlend16(const u16* __restrict s, u16* __restrict d, int w, u16 key, u16 l) {
    for (int i = 0; i < w; ++i) {
        u16 v = s[M ? w - 1 - i : i];
        u16 b = Blend(l, v, d[i]);
        d[i] = v == key ? d[i] : b;
    }
}
template <bool M>
void Pal8(const u8* __restrict s, u16* __restrict d, int w, const u16* __restrict pal) {
    for (int i = 0; i < w; ++i)
        d[i] = pal[s[M ? w - 1 - i : i]];
}
template <bool M>
void PalBlend8(const u8* __restrict s, u16* __restrict d, int w, const u16* __restrict pal, u16 l) {
    for (int i = 0; i < w; ++i)
        d[i] = Blend(l, pal[s[M ? w - 1 - i : i]], d[i]);
}
template <bool M>
void PalKey8(const u8* __restrict s, u16* __restrict d, int w, const u16* __restrict pal, u8 key) {
    for (int i = 0; i < w; ++i) {
        u8 idx = s[M ? w - 1 - i : i];
        u16 v = pal[idx];
        d[i] = idx == key ? d[i] : v;
    }
}
template <bool M>
void PalKeyBlend8(const u8* __restrict s, u16* __restrict d, int w, const u16* __restrict pal,
                  u8 key, u16 l) {
    for (int i = 0; i < w; ++i) {
        u8 idx = s[M ? w - 1 - i : i];
        u16 b = Blend(l, pal[idx], d[i]);
        d[i] = idx == key ? d[i] : b;
    }
}
// Per-pixel alpha 0..31 (scaled by level l when below 31): 0 keeps, 31 copies, else blends.
template <bool M, bool Full>
void Alpha16(const u16* __restrict s, const u8* __restrict a, u16* __restrict d, int w, u16 l) {
    for (int i = 0; i < w; ++i) {
        int si = M ? w - 1 - i : i;
        u16 al = a[si];
        if constexpr (!Full) al = Scale5(l, al);
        u16 v = s[si], dv = d[i];
        u16 b = Blend(al, v, dv);
        b = al == 31 ? v : b;
        d[i] = al == 0 ? dv : b;
    }
}
template <bool M, bool Full>
void Alpha8(const u8* __restrict s, const u8* __restrict a, u16* __restrict d, int w,
            const u16* __restrict pal, u16 l) {
    for (int i = 0; i < w; ++i) {
        int si = M ? w - 1 - i : i;
        u16 al = a[si];
        if constexpr (!Full) al = Scale5(l, al);
        u16 v = pal[s[si]], dv = d[i];
        u16 b = Blend(al, v, dv);
        b = al == 31 ? v : b;
        d[i] = al == 0 ? dv : b;
    }
}
template <bool M>
void Pix4444(const u16* __restrict s, u16* __restrict d, int w, const u16* __restrict ct) {
    for (int i = 0; i < w; ++i) {
        u16 v = s[M ? w - 1 - i : i];
        u16 a5 = static_cast<u16>(2 * (v >> 12) + 1);
        d[i] = Blend(a5, ct[v & 0xFFF], d[i]);
    }
}

// Dispatches a row loop on the mirror flag once per draw.
#define PIC_MIRRORED(mx, call) ((mx) ? call<true> : call<false>)

}  // namespace

namespace picdetail {

void DrawNothing(const SPic16_*, u16*, int, int, int, int, int, int, int, int, int) {}

void Draw16(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
            int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u16* px = Plane16(p, kPic16Pixels) + r.col0;
    if (l == 31) {
        auto row = PIC_MIRRORED(r.mx, Copy16);
        ForRows(r, h, [&](int y, u16* d) { row(px + static_cast<std::ptrdiff_t>(y) * pw, d, w); });
    } else {
        auto row = PIC_MIRRORED(r.mx, Blend16);
        ForRows(r, h, [&](int y, u16* d) {
            row(px + static_cast<std::ptrdiff_t>(y) * pw, d, w, static_cast<u16>(l));
        });
    }
}

void Draw16Key(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
               int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    u16 key = PicLoad16_(PicBytes_(p) + 6);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u16* px = Plane16(p, kPic16KeyPixels) + r.col0;
    if (l == 31) {
        auto row = PIC_MIRRORED(r.mx, Key16);
        ForRows(r, h,
                [&](int y, u16* d) { row(px + static_cast<std::ptrdiff_t>(y) * pw, d, w, key); });
    } else {
        auto row = PIC_MIRRORED(r.mx, KeyBlend16);
        ForRows(r, h, [&](int y, u16* d) {
            row(px + static_cast<std::ptrdiff_t>(y) * pw, d, w, key, static_cast<u16>(l));
        });
    }
}

void Draw8(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
           int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    const u16* pal = Plane16(p, kPic8Palette);
    const u8* idx = PicBytes_(p) + kPic8Indices;
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    idx += r.col0;
    if (l == 31) {
        auto row = PIC_MIRRORED(r.mx, Pal8);
        ForRows(r, h,
                [&](int y, u16* d) { row(idx + static_cast<std::ptrdiff_t>(y) * pw, d, w, pal); });
    } else {
        auto row = PIC_MIRRORED(r.mx, PalBlend8);
        ForRows(r, h, [&](int y, u16* d) {
            row(idx + static_cast<std::ptrdiff_t>(y) * pw, d, w, pal, static_cast<u16>(l));
        });
    }
}

void Draw8Key(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
              int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    u8 key = PicBytes_(p)[6];
    const u16* pal = Plane16(p, kPic8KeyPalette);
    const u8* idx = PicBytes_(p) + kPic8KeyIndices;
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    idx += r.col0;
    if (l == 31) {
        auto row = PIC_MIRRORED(r.mx, PalKey8);
        ForRows(r, h, [&](int y, u16* d) {
            row(idx + static_cast<std::ptrdiff_t>(y) * pw, d, w, pal, key);
        });
    } else {
        auto row = PIC_MIRRORED(r.mx, PalKeyBlend8);
        ForRows(r, h, [&](int y, u16* d) {
            row(idx + static_cast<std::ptrdiff_t>(y) * pw, d, w, pal, key, static_cast<u16>(l));
        });
    }
}

void Draw16Alpha(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w,
                 int h, int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    const u16* px = Plane16(p, kPic16AlphaPixels);
    const u8* ap = PicBytes_(p) + PicLoad32_(PicBytes_(p) + 6);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    px += r.col0;
    ap += r.col0;
    auto row = l == 31 ? (r.mx ? Alpha16<true, true> : Alpha16<false, true>)
                       : (r.mx ? Alpha16<true, false> : Alpha16<false, false>);
    ForRows(r, h, [&](int y, u16* d) {
        std::ptrdiff_t o = static_cast<std::ptrdiff_t>(y) * pw;
        row(px + o, ap + o, d, w, static_cast<u16>(l));
    });
}

void Draw8Alpha(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
                int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    const u16* pal = Plane16(p, kPic8AlphaPalette);
    const u8* idx = PicBytes_(p) + kPic8AlphaIndices;
    const u8* ap = PicBytes_(p) + PicLoad32_(PicBytes_(p) + 6);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    idx += r.col0;
    ap += r.col0;
    auto row = l == 31 ? (r.mx ? Alpha8<true, true> : Alpha8<false, true>)
                       : (r.mx ? Alpha8<true, false> : Alpha8<false, false>);
    ForRows(r, h, [&](int y, u16* d) {
        std::ptrdiff_t o = static_cast<std::ptrdiff_t>(y) * pw;
        row(idx + o, ap + o, d, w, pal, static_cast<u16>(l));
    });
}

void Draw4444(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
              int, int flags) {
    if (flags > 3 || flags < 0) return;  // the global alpha is not used by this kind
    int pw = W(p), ph = H(p);
    const u16* ct = PicColorTable().colour;
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u16* px = Plane16(p, kPic16Pixels) + r.col0;
    auto row = PIC_MIRRORED(r.mx, Pix4444);
    ForRows(r, h, [&](int y, u16* d) { row(px + static_cast<std::ptrdiff_t>(y) * pw, d, w, ct); });
}

void DrawFill(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int, int, int w, int h, int,
              int) {
    int a = PicBytes_(p)[8];
    if (a <= 7 || w <= 0 || h <= 0) return;
    u16 colour = PicLoad16_(PicBytes_(p) + 6);
    u16 l = static_cast<u16>(a >> 3);
    u16 scaled = ScalePix(l, colour);
    u16 rest = static_cast<u16>(31 - l);
    u8* row = reinterpret_cast<u8*>(dst) + static_cast<std::ptrdiff_t>(dy) * pitch +
              static_cast<std::ptrdiff_t>(dx) * 2;
    for (int y = 0; y < h; ++y, row += pitch) {
        u16* d = reinterpret_cast<u16*>(row);
        if (a > 247) {
            std::fill(d, d + w, colour);
        } else {
            for (int i = 0; i < w; ++i)
                d[i] = static_cast<u16>(scaled + ScalePix(rest, d[i]));
        }
    }
}

}  // namespace picdetail

namespace {

// One line in picture coordinates (origin ox, oy), drawn only inside the window.
struct LineWindow {
    u16* dst;
    int pitch;
    int dx, dy, sx, sy, w, h;
    int ox, oy;
    u16 colour;
    void Plot(int x, int y) const {
        int px = x - ox - sx, py = y - oy - sy;
        if (px < 0 || py < 0 || px >= w || py >= h) return;
        u8* row = reinterpret_cast<u8*>(dst) + static_cast<std::ptrdiff_t>(dy + py) * pitch;
        reinterpret_cast<u16*>(row)[dx + px] = colour;
    }
    void Line(int x1, int y1, int x2, int y2) const {
        int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        Plot(x1, y1);
        if (n == 0) return;
        // 12 fraction bits; positions truncated toward zero as the division does.
        long fx = static_cast<long>(x1) * 4096, fy = static_cast<long>(y1) * 4096;
        long stepx = static_cast<long>(x2 - x1) * 4096 / n;
        long stepy = static_cast<long>(y2 - y1) * 4096 / n;
        for (int k = 1; k < n; ++k) {
            fx += stepx;
            fy += stepy;
            Plot(static_cast<int>(fx / 4096), static_cast<int>(fy / 4096));
        }
        Plot(x2, y2);
    }
};

LineWindow MakeWindow(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w,
                      int h, int& x1, int& y1, int& x2, int& y2) {
    const u8* b = PicBytes_(p);
    x1 = static_cast<std::int16_t>(PicLoad16_(b + 2));
    y1 = static_cast<std::int16_t>(PicLoad16_(b + 4));
    x2 = static_cast<std::int16_t>(PicLoad16_(b + 6));
    y2 = static_cast<std::int16_t>(PicLoad16_(b + 8));
    return LineWindow{
        dst, pitch, dx, dy, sx, sy, w, h, std::min(x1, x2), std::min(y1, y2), PicLoad16_(b + 10)};
}

}  // namespace

namespace picdetail {

void DrawLine(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
              int, int) {
    int x1, y1, x2, y2;
    LineWindow win = MakeWindow(p, dst, pitch, dx, dy, sx, sy, w, h, x1, y1, x2, y2);
    win.Line(x1, y1, x2, y2);
}

void DrawFrame(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
               int, int) {
    int x1, y1, x2, y2;
    LineWindow win = MakeWindow(p, dst, pitch, dx, dy, sx, sy, w, h, x1, y1, x2, y2);
    win.Line(x1, y1, x2, y1);
    win.Line(x1, y2, x2, y2);
    win.Line(x1, y1 + 1, x1, y2 - 1);
    win.Line(x2, y1 + 1, x2, y2 - 1);
}

}  // namespace picdetail

// ---- Clipping ----
bool PicClipRect_(int pic_w, int pic_h, int dst_w, int dst_h, int& dx, int& dy, int& sx, int& sy,
                  int& w, int& h) {
    // 64-bit so that no sum of the callers' values can wrap.
    long long x = dx, y = dy, u = sx, v = sy, cw = w, ch = h;
    if (x < 0) {
        u -= x;
        cw += x;
        x = 0;
    }
    if (y < 0) {
        v -= y;
        ch += y;
        y = 0;
    }
    if (u < 0) {
        x -= u;
        cw += u;
        u = 0;
    }
    if (v < 0) {
        y -= v;
        ch += v;
        v = 0;
    }
    cw = std::min({cw, static_cast<long long>(dst_w) - x, static_cast<long long>(pic_w) - u});
    ch = std::min({ch, static_cast<long long>(dst_h) - y, static_cast<long long>(pic_h) - v});
    if (cw <= 0 || ch <= 0) return false;
    dx = static_cast<int>(x);
    dy = static_cast<int>(y);
    sx = static_cast<int>(u);
    sy = static_cast<int>(v);
    w = static_cast<int>(cw);
    h = static_cast<int>(ch);
    return true;
}

namespace {
void DrawCut(const SPic16_* pic, u16* dst, int pitch, int dst_w, int dst_h, int dx, int dy, int sx,
             int sy, int w, int h, int alpha, int flags) {
    if (!pic || !dst) return;
    int kind = PicKind_(pic);
    if (kind >= kPicKinds) return;
    if (!PicClipRect_(PicWidth_(pic), PicHeight_(pic), dst_w, dst_h, dx, dy, sx, sy, w, h)) return;
    PicOpTable.draw[kind](pic, dst, pitch, dx, dy, sx, sy, w, h, alpha & 0xFF, flags);
}
}  // namespace

void PicDraw_(const SPic16_* pic, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
              int alpha, int flags) {
    // The buffer's size is not known here: the right and bottom edges are the caller's.
    DrawCut(pic, dst, pitch, INT_MAX / 4, INT_MAX / 4, dx, dy, sx, sy, w, h, alpha, flags);
}

void PicDrawClipped_(const SPic16_* pic, u16* dst, int pitch, int dst_w, int dst_h, int dx, int dy,
                     int sx, int sy, int w, int h, int alpha, int flags) {
    if ((pitch & 1) || dst_w < 0 || static_cast<long long>(pitch) < 2LL * dst_w) return;
    DrawCut(pic, dst, pitch, dst_w, dst_h, dx, dy, sx, sy, w, h, alpha, flags);
}

void PicDrawClip_(u16* dst, int pitch, int dst_h, int x, int y, const SPic16_* pic, int alpha,
                  int flags) {
    if (!pic || pitch <= 0) return;
    PicDrawClipped_(pic, dst, pitch, pitch / 2, dst_h, x, y, 0, 0, PicWidth_(pic), PicHeight_(pic),
                    alpha, flags);
}

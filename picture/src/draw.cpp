// The drawing kernels of the plane kinds, fills, lines and frames, and the clip wrappers.
//
// The kernels receive a rectangle already cut to picture and buffer and draw it row by row
// through the row kernels of kernels.h.
#include <algorithm>
#include <climits>
#include <cstring>

#include "kernels.h"
#include "pic_internal.h"
#include "picture/blit.h"

using namespace picdetail;

namespace {

using u16 = std::uint16_t;
using u8 = std::uint8_t;

// Rows of the destination and source for a drawing rectangle, with mirroring applied.
struct Rows {
    // Points at the destination row that receives source row row0: the bottom row of the rectangle
    // when mirrored vertically, so that ForRows can walk source rows in order while dp walks the
    // destination upward.
    u8* dst;            // first destination row to write (dx already added, in bytes)
    std::ptrdiff_t dp;  // byte step between destination rows (negative when mirrored)
    // With vertical mirroring this is the window's position counted from the picture's bottom:
    // ph=100, sy=10, h=20 gives row0=70, and source rows 70..89 land on destination rows dy+19 up
    // to dy.
    int row0;           // first source row (in source order)
    int col0;           // first source column of each row
    // Horizontal mirroring is left to the row kernels, which read each source row from its end;
    // col0 only moves the window the same way as row0 does for rows.
    bool mx;
};

// Bit 0 of flags mirrors left to right and bit 1 top to bottom; the rectangle must already be
// clipped, because nothing here checks the bounds.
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

// Maps an 8-bit alpha to the five-bit blend level: 255 and 248 give 31 (opaque), 128 gives 16, and
// anything below 8 gives 0.
int Level(int alpha) {
    return (alpha >> 3) & 31;
}

// Walks h rows, calling row(source row index, destination row pointer).
template <class F>
void ForRows(const Rows& r, int h, F&& row) {
    // Byte arithmetic on the row pointer, because pitch is in bytes and may be negative.
    u8* d = r.dst;
    for (int y = 0; y < h; ++y, d += r.dp)
        row(r.row0 + y, reinterpret_cast<u16*>(d));
}

}  // namespace

namespace picdetail {

// Table entry for kinds that draw nothing; it ignores every argument.
void DrawNothing(const SPic16_*, u16*, int, int, int, int, int, int, int, int, int) {}

void Draw16(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
            int alpha, int flags) {
    int l = Level(alpha);
    // Level 0 would leave the destination unchanged, so no row is touched.
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u16* px = Plane16(p, kPic16Pixels) + r.col0;
    // Only an opaque, unmirrored copy of full-width rows into a buffer exactly that wide has its
    // source rows (stride pw pixels) and destination rows (stride pitch bytes) back to back, so
    // all h rows become one memcpy of w*h*2 bytes.
    if (l == 31 && (flags & 3) == 0 && w == pw && pitch == 2 * w) {
        // Whole rows into a buffer just as wide (a background): both sides are one block.
        std::memcpy(r.dst, px + static_cast<std::ptrdiff_t>(r.row0) * pw,
                    static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2);
        return;
    }
    ForRows(r, h, [&](int y, u16* d) {
        // Source rows are pw pixels apart, whatever the width of the window being drawn.
        const u16* s = px + static_cast<std::ptrdiff_t>(y) * pw;
        if (l == 31)
            CopyRow(s, d, w, r.mx);
        else
            BlendRow(s, d, w, l, r.mx);
    });
}

// Pixels that equal the key colour leave the destination as it is; all other pixels are copied or
// blended.
void Draw16Key(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
               int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    // The key colour is the 16-bit value stored at byte 6 of the picture.
    u16 key = PicLoad16_(PicBytes_(p) + 6);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u16* px = Plane16(p, kPic16KeyPixels) + r.col0;
    ForRows(r, h, [&](int y, u16* d) {
        const u16* s = px + static_cast<std::ptrdiff_t>(y) * pw;
        if (l == 31)
            KeyRow(s, d, w, key, r.mx);
        else
            KeyBlendRow(s, d, w, key, l, r.mx);
    });
}

// Each source pixel is a one-byte palette index that is looked up as a 16-bit colour, and index
// rows are pw bytes apart.
void Draw8(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
           int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    const u16* pal = Plane16(p, kPic8Palette);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u8* idx = PicBytes_(p) + kPic8Indices + r.col0;
    ForRows(r, h, [&](int y, u16* d) {
        const u8* s = idx + static_cast<std::ptrdiff_t>(y) * pw;
        if (l == 31)
            PalRow(s, d, w, pal, r.mx);
        else
            PalBlendRow(s, d, w, pal, l, r.mx);
    });
}

void Draw8Key(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
              int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    // Here the key is a palette index, so it is compared before the lookup, and a palette entry
    // equal to some colour does not count as a key.
    u8 key = PicBytes_(p)[6];
    const u16* pal = Plane16(p, kPic8KeyPalette);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u8* idx = PicBytes_(p) + kPic8KeyIndices + r.col0;
    ForRows(r, h, [&](int y, u16* d) {
        const u8* s = idx + static_cast<std::ptrdiff_t>(y) * pw;
        if (l == 31)
            PalKeyRow(s, d, w, pal, key, r.mx);
        else
            PalKeyBlendRow(s, d, w, pal, key, l, r.mx);
    });
}

void Draw16Alpha(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w,
                 int h, int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u16* px = Plane16(p, kPic16AlphaPixels) + r.col0;
    // The alpha plane lies at the 32-bit byte offset stored at byte 6, with one byte per pixel and
    // the same pw stride as the pixels, so one offset o indexes both.
    const u8* ap = PicBytes_(p) + PicLoad32_(PicBytes_(p) + 6) + r.col0;
    ForRows(r, h, [&](int y, u16* d) {
        std::ptrdiff_t o = static_cast<std::ptrdiff_t>(y) * pw;
        AlphaRow(px + o, ap + o, d, w, l, r.mx);
    });
}

void Draw8Alpha(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
                int alpha, int flags) {
    int l = Level(alpha);
    if (l == 0) return;
    int pw = W(p), ph = H(p);
    const u16* pal = Plane16(p, kPic8AlphaPalette);
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u8* idx = PicBytes_(p) + kPic8AlphaIndices + r.col0;
    const u8* ap = PicBytes_(p) + PicLoad32_(PicBytes_(p) + 6) + r.col0;
    ForRows(r, h, [&](int y, u16* d) {
        std::ptrdiff_t o = static_cast<std::ptrdiff_t>(y) * pw;
        PalAlphaRow(idx + o, ap + o, d, w, pal, l, r.mx);
    });
}

// Each pixel's top four bits give its own level 2*a+1 (1..31, so 15 is opaque), and its low twelve
// bits index the shared colour table.
void Draw4444(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
              int, int flags) {
    // Flags other than the two mirror bits make nothing drawn.
    if (flags > 3 || flags < 0) return;  // the global alpha is not used by this kind
    int pw = W(p), ph = H(p);
    const u16* ct = PicColorTable().colour;
    Rows r = MakeRows(dst, pitch, dx, dy, sx, sy, w, h, pw, ph, flags);
    const u16* px = Plane16(p, kPic16Pixels) + r.col0;
    ForRows(r, h, [&](int y, u16* d) {
        Row4444(px + static_cast<std::ptrdiff_t>(y) * pw, d, w, ct, r.mx);
    });
}

// Covers the already-clipped w x h rectangle with a single colour; sx, sy, the alpha argument and
// the mirror flags play no part.
void DrawFill(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int, int, int w, int h, int,
              int) {
    int a = PicBytes_(p)[8];
    // The fill's own alpha byte at offset 8 decides everything: 0..7 is level 0, 248..255 an
    // opaque fill, and between them a blend at a>>3, for example 128 gives level 16.
    if (a <= 7 || w <= 0 || h <= 0) return;
    u16 colour = PicLoad16_(PicBytes_(p) + 6);
    u8* row = reinterpret_cast<u8*>(dst) + static_cast<std::ptrdiff_t>(dy) * pitch +
              static_cast<std::ptrdiff_t>(dx) * 2;
    for (int y = 0; y < h; ++y, row += pitch) {
        u16* d = reinterpret_cast<u16*>(row);
        if (a > 247)
            std::fill(d, d + w, colour);
        else
            FillBlendRow(d, w, colour, a >> 3);
    }
}

}  // namespace picdetail

namespace {

// One line in picture coordinates (origin ox, oy), drawn only inside the window.
struct LineWindow {
    // The clipped drawing rectangle, as in the other kernels: (dx, dy) in the buffer shows (sx,
    // sy) of the picture, over w x h.
    u16* dst;
    int pitch;
    int dx, dy, sx, sy, w, h;
    // The top-left corner of the line's bounding box, which is the picture's origin.
    int ox, oy;
    u16 colour;
    void Plot(int x, int y) const {
        // Line coordinates become picture coordinates and then window coordinates: with ox=10,
        // sx=3, the point x=15 lands at window column 2, buffer column dx+2.
        int px = x - ox - sx, py = y - oy - sy;
        // Each point is clipped on its own, so a line partly outside the window draws only its
        // inside points.
        if (px < 0 || py < 0 || px >= w || py >= h) return;
        u8* row = reinterpret_cast<u8*>(dst) + static_cast<std::ptrdiff_t>(dy + py) * pitch;
        reinterpret_cast<u16*>(row)[dx + px] = colour;
    }
    void Line(int x1, int y1, int x2, int y2) const {
        // Takes one step per pixel along the longer axis, so n+1 points are plotted with no gaps.
        int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        Plot(x1, y1);
        if (n == 0) return;
        // 12 fraction bits; positions truncated toward zero as the division does.
        long fx = static_cast<long>(x1) * 4096, fy = static_cast<long>(y1) * 4096;
        // For (0,0) to (3,10), n=10 and stepx=1228, so at k=5 fx=6140 and the plotted x is 1.
        long stepx = static_cast<long>(x2 - x1) * 4096 / n;
        long stepy = static_cast<long>(y2 - y1) * 4096 / n;
        // The inner points come from the stepped positions, while both end points are plotted from
        // their exact coordinates, so rounding of the steps never moves an end.
        for (int k = 1; k < n; ++k) {
            fx += stepx;
            fy += stepy;
            Plot(static_cast<int>(fx / 4096), static_cast<int>(fy / 4096));
        }
        Plot(x2, y2);
    }
};

// Header bytes 2..9 hold the two end points as signed 16-bit values, and bytes 10..11 hold the
// colour; the end points are handed back through the references for the caller to draw.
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

// Alpha and flags are ignored: lines are always opaque and never mirrored.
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
    // The sides start and stop one row inside the top and bottom edges, so the four corners are
    // each drawn by the edges.
    win.Line(x1, y1 + 1, x1, y2 - 1);
    win.Line(x2, y1 + 1, x2, y2 - 1);
}

}  // namespace picdetail

// ---- Clipping ----
bool PicClipRect_(int pic_w, int pic_h, int dst_w, int dst_h, int& dx, int& dy, int& sx, int& sy,
                  int& w, int& h) {
    // 64-bit so that no sum of the callers' values can wrap.
    long long x = dx, y = dy, u = sx, v = sy, cw = w, ch = h;
    // Part of the rectangle left of the buffer: the source start moves right by the same amount
    // and the width shrinks, so dx=-5, sx=0, w=20 becomes dx=0, sx=5, w=15.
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
    // A source start left of the picture instead moves the destination right.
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
    // Then the width is cut to what is left in both the buffer and the picture: dst_w=100, dx=90,
    // pic_w=64, sx=5, w=15 gives min(15, 10, 59) = 10.
    cw = std::min({cw, static_cast<long long>(dst_w) - x, static_cast<long long>(pic_w) - u});
    ch = std::min({ch, static_cast<long long>(dst_h) - y, static_cast<long long>(pic_h) - v});
    // On an empty result the references keep their values as passed in.
    if (cw <= 0 || ch <= 0) return false;
    // After a successful clip each value lies within the int sizes passed in, so the narrowing
    // casts are exact.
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
    // A kind outside the table is never dispatched.
    if (kind >= kPicKinds) return;
    int pic_w = PicWidth_(pic), pic_h = PicHeight_(pic);
    if (kind == PIC_FILL) {
        // A fill covers w x h at (dx, dy) whatever its own size: no source to stay inside.
        sx = sy = 0;
        pic_w = w;
        pic_h = h;
    }
    if (!PicClipRect_(pic_w, pic_h, dst_w, dst_h, dx, dy, sx, sy, w, h)) return;
    // Only the low byte of alpha reaches the kernels.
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
    // The pitch must hold whole 16-bit pixels and at least dst_w of them per row, and a negative
    // pitch fails this test; the test is done in 64 bits so that 2*dst_w cannot overflow.
    if ((pitch & 1) || dst_w < 0 || static_cast<long long>(pitch) < 2LL * dst_w) return;
    DrawCut(pic, dst, pitch, dst_w, dst_h, dx, dy, sx, sy, w, h, alpha, flags);
}

void PicDrawClip_(u16* dst, int pitch, int dst_h, int x, int y, const SPic16_* pic, int alpha,
                  int flags) {
    if (!pic || pitch <= 0) return;
    // Draws the whole picture at (x, y), taking the buffer's width as pitch/2 pixels.
    PicDrawClipped_(pic, dst, pitch, pitch / 2, dst_h, x, y, 0, 0, PicWidth_(pic), PicHeight_(pic),
                    alpha, flags);
}

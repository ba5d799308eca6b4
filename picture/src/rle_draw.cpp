// Drawing the run-length kinds. The stream is walked from its start: the rows above the
// rectangle and the columns left and right of it are skipped run by run, never pixel by pixel.
// Streams are trusted (they come from the encoders or passed PicCheck_); a walk never goes
// past width x height pixels, so it never reads past the stream.
#include <algorithm>
#include <cstring>

#include "pic_internal.h"
#include "picture/blit.h"
#include "picture/rle.h"

using namespace picdetail;

namespace {

using u16 = std::uint16_t;
using u8 = std::uint8_t;

// A position inside a byte-coded stream: the data of the current run and its pixels left.
// CB is the colour size: 1 (indices) or 2 (u16 pixels).
template <int CB>
struct ByteCursor {
    const u8* p;
    int kind = 0;
    int left = 0;

    void Next() {
        u8 c = *p++;
        kind = c & 0xC0;
        left = (c & 0x3F) + 1;
    }
    static constexpr int Step(int k) { return k == kRunZero ? 0 : k == kRunAlpha ? CB + 1 : CB; }
    void Skip(std::size_t n) {
        while (n > 0) {
            if (left == 0) Next();
            int t = static_cast<int>(std::min<std::size_t>(n, static_cast<std::size_t>(left)));
            p += t * Step(kind);
            left -= t;
            n -= t;
        }
    }
};

struct ByteDrawCtx {
    const u16* pal;  // PIC_8RLE palette
    u16 key16;       // PIC_16RLE key colour
    u8 key8;         // PIC_8RLE key index
    int level;       // 1..31
    const u16 (*t)[65536];
    const u8 (*scale)[32];
};

template <int CB>
inline u16 Colour(const u8* at, const ByteDrawCtx& c) {
    if constexpr (CB == 1)
        return c.pal[at[0]];
    else
        return PicLoad16_(at);
}

template <int CB>
inline bool IsKey(const u8* at, const ByteDrawCtx& c) {
    if constexpr (CB == 1)
        return at[0] == c.key8;
    else
        return PicLoad16_(at) == c.key16;
}

// Draws n pixels from the cursor: d is the first destination pixel, and with M the
// destination runs leftwards from it.
template <int CB, bool M>
void DrawPixels(ByteCursor<CB>& cur, u16* d, int n, const ByteDrawCtx& c) {
    constexpr int dir = M ? -1 : 1;
    const int l = c.level;
    const u16* tl = c.t[l];
    const u16* tr = c.t[31 - l];
    while (n > 0) {
        if (cur.left == 0) cur.Next();
        int t = std::min(n, cur.left);
        const u8* s = cur.p;
        switch (cur.kind) {
            case kRunZero:
                break;
            case kRunNormal:
                if (l == 31) {
                    if constexpr (CB == 2 && !M) {
                        std::memcpy(d, s, static_cast<std::size_t>(t) * 2);
                    } else {
                        for (int i = 0; i < t; ++i)
                            d[i * dir] = Colour<CB>(s + i * CB, c);
                    }
                } else {
                    for (int i = 0; i < t; ++i)
                        d[i * dir] =
                            static_cast<u16>(tl[Colour<CB>(s + i * CB, c)] + tr[d[i * dir]]);
                }
                break;
            case kRunTrans:
                if (l == 31) {
                    for (int i = 0; i < t; ++i) {
                        u16 v = Colour<CB>(s + i * CB, c);
                        d[i * dir] = IsKey<CB>(s + i * CB, c) ? d[i * dir] : v;
                    }
                } else {
                    for (int i = 0; i < t; ++i) {
                        u16 dv = d[i * dir];
                        u16 b = static_cast<u16>(tl[Colour<CB>(s + i * CB, c)] + tr[dv]);
                        d[i * dir] = IsKey<CB>(s + i * CB, c) ? dv : b;
                    }
                }
                break;
            default: {  // alpha
                const u8* sc = c.scale[l];
                for (int i = 0; i < t; ++i) {
                    const u8* at = s + i * (CB + 1);
                    int a = l == 31 ? at[CB] : sc[at[CB]];
                    u16 dv = d[i * dir];
                    d[i * dir] = static_cast<u16>(c.t[a][Colour<CB>(at, c)] + c.t[31 - a][dv]);
                }
                break;
            }
        }
        cur.p += t * ByteCursor<CB>::Step(cur.kind);
        cur.left -= t;
        n -= t;
        d += t * dir;
    }
}

template <int CB, bool M>
void DrawByteStream(const u8* stream, int pw, int ph, u16* dst, int pitch, int dx, int dy, int sx,
                    int sy, int w, int h, int flags, const ByteDrawCtx& c) {
    bool my = flags & 2;
    int row0 = my ? ph - sy - h : sy;
    int left = M ? pw - sx - w : sx;
    int right = pw - left - w;
    ByteCursor<CB> cur{stream};
    cur.Skip(static_cast<std::size_t>(row0) * static_cast<std::size_t>(pw));
    u8* row =
        reinterpret_cast<u8*>(dst) + static_cast<std::ptrdiff_t>(my ? dy + h - 1 : dy) * pitch;
    std::ptrdiff_t step = my ? -static_cast<std::ptrdiff_t>(pitch) : pitch;
    for (int y = 0; y < h; ++y, row += step) {
        cur.Skip(static_cast<std::size_t>(left));
        u16* d = reinterpret_cast<u16*>(row) + (M ? dx + w - 1 : dx);
        DrawPixels<CB, M>(cur, d, w, c);
        if (y + 1 < h) cur.Skip(static_cast<std::size_t>(right));
    }
}

template <int CB>
void DrawByteKind(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w,
                  int h, int alpha, int flags) {
    int level = (alpha >> 3) & 31;
    if (level == 0) return;
    const PicBlendTable_& bt = PicBlendTable();
    const u8* b = PicBytes_(p);
    ByteDrawCtx c{};
    c.level = level;
    c.t = bt.t;
    c.scale = bt.scale;
    if constexpr (CB == 1) {
        c.pal = Plane16(p, kPic8KeyPalette);
        c.key8 = b[6];
    } else {
        c.key16 = PicLoad16_(b + 6);
    }
    const u8* stream = b + (CB == 1 ? kPic8RleStream : kPic16RleStream);
    if (flags & 1)
        DrawByteStream<CB, true>(stream, W(p), H(p), dst, pitch, dx, dy, sx, sy, w, h, flags, c);
    else
        DrawByteStream<CB, false>(stream, W(p), H(p), dst, pitch, dx, dy, sx, sy, w, h, flags, c);
}

// ---- Word-coded 4:4:4:4 streams ----
struct WordCursor {
    const u8* p;  // next data word (byte pointer; words are read unaligned-safe)
    int kind = 0;
    int left = 0;
    u16 fill = 0;  // the value of a kind-4 run

    void Next() {
        u16 w = PicLoad16_(p);
        p += 2;
        kind = w >> 12;
        left = (w & 0xFFF) + 1;
        if (kind == 4) {
            fill = PicLoad16_(p);
            p += 2;
        }
    }
    static int Step(int k) { return (k >= 1 && k <= 3) ? 2 : 0; }
    void Skip(std::size_t n) {
        while (n > 0) {
            if (left == 0) Next();
            int t = static_cast<int>(std::min<std::size_t>(n, static_cast<std::size_t>(left)));
            p += t * Step(kind);
            left -= t;
            n -= t;
        }
    }
};

template <bool M>
void DrawWordPixels(WordCursor& cur, u16* d, int n, int l, const PicBlendTable_& bt,
                    const u16* ct) {
    constexpr int dir = M ? -1 : 1;
    const u8* sc = bt.scale[l];
    auto four = [&](u16 v, u16 dv) {
        int a5 = 2 * (v >> 12) + 1;
        if (l < 31) a5 = sc[a5];
        return static_cast<u16>(bt.t[a5][ct[v & 0xFFF]] + bt.t[31 - a5][dv]);
    };
    while (n > 0) {
        if (cur.left == 0) cur.Next();
        int t = std::min(n, cur.left);
        const u8* s = cur.p;
        switch (cur.kind) {
            case 1:
                for (int i = 0; i < t; ++i) {
                    u16 v = PicLoad16_(s + 2 * i);
                    d[i * dir] =
                        l == 31 ? v : static_cast<u16>(bt.t[l][v] + bt.t[31 - l][d[i * dir]]);
                }
                break;
            case 2:
                for (int i = 0; i < t; ++i)
                    d[i * dir] = four(PicLoad16_(s + 2 * i), d[i * dir]);
                break;
            case 3:
                for (int i = 0; i < t; ++i) {
                    u16 v = PicLoad16_(s + 2 * i);
                    if (v >> 12) d[i * dir] = four(v, d[i * dir]);
                }
                break;
            case 4:
                for (int i = 0; i < t; ++i)
                    d[i * dir] = four(cur.fill, d[i * dir]);
                break;
            default:
                break;
        }
        cur.p += t * WordCursor::Step(cur.kind);
        cur.left -= t;
        n -= t;
        d += t * dir;
    }
}

template <bool M>
void DrawWordStream(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w,
                    int h, int l, int flags) {
    const PicBlendTable_& bt = PicBlendTable();
    const u16* ct = PicColorTable().colour;
    int pw = W(p), ph = H(p);
    bool my = flags & 2;
    int row0 = my ? ph - sy - h : sy;
    int left = M ? pw - sx - w : sx;
    int right = pw - left - w;
    WordCursor cur{PicBytes_(p) + kPicRle4444Stream};
    cur.Skip(static_cast<std::size_t>(row0) * static_cast<std::size_t>(pw));
    u8* row =
        reinterpret_cast<u8*>(dst) + static_cast<std::ptrdiff_t>(my ? dy + h - 1 : dy) * pitch;
    std::ptrdiff_t step = my ? -static_cast<std::ptrdiff_t>(pitch) : pitch;
    for (int y = 0; y < h; ++y, row += step) {
        cur.Skip(static_cast<std::size_t>(left));
        u16* d = reinterpret_cast<u16*>(row) + (M ? dx + w - 1 : dx);
        DrawWordPixels<M>(cur, d, w, l, bt, ct);
        if (y + 1 < h) cur.Skip(static_cast<std::size_t>(right));
    }
}

}  // namespace

namespace picdetail {

void Draw16Rle(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
               int alpha, int flags) {
    DrawByteKind<2>(p, dst, pitch, dx, dy, sx, sy, w, h, alpha, flags);
}

void Draw8Rle(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w, int h,
              int alpha, int flags) {
    DrawByteKind<1>(p, dst, pitch, dx, dy, sx, sy, w, h, alpha, flags);
}

void DrawRle4444(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w,
                 int h, int alpha, int flags) {
    int l = (alpha >> 3) & 31;
    if (l == 0) return;
    if (flags & 1)
        DrawWordStream<true>(p, dst, pitch, dx, dy, sx, sy, w, h, l, flags);
    else
        DrawWordStream<false>(p, dst, pitch, dx, dy, sx, sy, w, h, l, flags);
}

}  // namespace picdetail

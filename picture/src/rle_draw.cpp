// Drawing the run-length kinds.
//
// A byte-coded sprite (PIC_8RLE, PIC_16RLE) is decoded once, on its first draw, into spans of
// screen pixels per row (palette applied, key pixels dropped) kept with the picture; drawing
// is then a copy or a blend per span. The decoded form remembers the palette and key it was
// made from and is made again when they changed; conversions drop it.
//
// The stream walkers below draw straight from the stream (the word-coded PIC_RLE4444, and the
// byte-coded kinds when memory for the decoded form is short). Streams are trusted (they come
// from the encoders or passed PicCheck_); a walk never goes past width x height pixels, so it
// never reads past the stream.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kernels.h"
#include "pic_internal.h"
#include "picture/blit.h"
#include "picture/rle.h"

using namespace picdetail;

namespace {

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
};

// Moves a stream cursor (byte- or word-coded) on by n pixels.
template <class Cursor>
void SkipPixels(Cursor& cur, std::size_t n) {
    while (n > 0) {
        if (cur.left == 0) cur.Next();
        int t = static_cast<int>(std::min<std::size_t>(n, static_cast<std::size_t>(cur.left)));
        cur.p += t * Cursor::Step(cur.kind);
        cur.left -= t;
        n -= t;
    }
}

// The rows of a part of a stream-coded picture: the stream is walked past the rows above the
// part and the columns left and right of it; draw_row(cursor, d, w) draws one row from d
// (leftwards with M).
template <bool M, class Cursor, class DrawRow>
void WalkRows(Cursor cur, int pw, int ph, u16* dst, int pitch, int dx, int dy, int sx, int sy,
              int w, int h, int flags, DrawRow draw_row) {
    bool my = flags & 2;
    int row0 = my ? ph - sy - h : sy;
    int left = M ? pw - sx - w : sx;
    int right = pw - left - w;
    SkipPixels(cur, static_cast<std::size_t>(row0) * static_cast<std::size_t>(pw));
    u8* row =
        reinterpret_cast<u8*>(dst) + static_cast<std::ptrdiff_t>(my ? dy + h - 1 : dy) * pitch;
    std::ptrdiff_t step = my ? -static_cast<std::ptrdiff_t>(pitch) : pitch;
    for (int y = 0; y < h; ++y, row += step) {
        SkipPixels(cur, static_cast<std::size_t>(left));
        draw_row(cur, reinterpret_cast<u16*>(row) + (M ? dx + w - 1 : dx), w);
        if (y + 1 < h) SkipPixels(cur, static_cast<std::size_t>(right));
    }
}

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
    WalkRows<M>(ByteCursor<CB>{stream}, pw, ph, dst, pitch, dx, dy, sx, sy, w, h, flags,
                [&](ByteCursor<CB>& cur, u16* d, int n) { DrawPixels<CB, M>(cur, d, n, c); });
}

}  // namespace

// ---- Decoded sprites ----
namespace picdetail {

// What a draw reads first comes first (one cache line); the palette is only compared.
struct Decoded {
    int kind = 0;
    int w = 0, h = 0;
    u16 key16 = 0;
    u8 key8 = 0;
    bool blends = false;              // whether any span is an alpha span
    std::vector<std::uint32_t> rows;  // h starts into data
    std::vector<u16> data;            // the span stream of kernels.h
    u16 palette[256] = {};
};

}  // namespace picdetail

namespace {

constexpr int kLongestSpan = 16384;
static_assert(kSpanHead + 3 * kLongestSpan <= 0xFFFF);

// Whether a decoded form still shows the picture as it is.
bool Current(const Decoded& d, const SPic16_* p) {
    const u8* b = PicBytes_(p);
    if (d.kind != PicKind_(p) || d.w != W(p) || d.h != H(p)) return false;
    if (d.kind == PIC_16RLE) return d.key16 == PicLoad16_(b + 6);
    return d.key8 == b[6] && std::memcmp(d.palette, b + kPic8KeyPalette, 512) == 0;
}

std::unique_ptr<Decoded> Decode(const SPic16_* p) {
    auto d = std::make_unique<Decoded>();
    const u8* b = PicBytes_(p);
    d->kind = PicKind_(p);
    d->w = W(p);
    d->h = H(p);
    const bool wide = d->kind == PIC_16RLE;
    const std::size_t cb = wide ? 2 : 1;
    d->key16 = PicLoad16_(b + 6);
    d->key8 = b[6];
    if (!wide) std::memcpy(d->palette, b + kPic8KeyPalette, 512);
    d->rows.reserve(static_cast<std::size_t>(d->h));
    const u8* s = b + (wide ? kPic16RleStream : kPic8RleStream);
    int kind = 0, left = 0;
    // The pixels of one row, classified: 0 not drawn, 1 opaque, 2 with alpha. A row is filled
    // a run's piece at a time; only trans pieces look at each pixel's key.
    std::vector<u8> cls(static_cast<std::size_t>(d->w));
    std::vector<u16> colour(static_cast<std::size_t>(d->w));
    std::vector<u8> alpha(static_cast<std::size_t>(d->w));
    auto colour_at = [&](const u8* at) { return wide ? PicLoad16_(at) : d->palette[at[0]]; };
    for (int y = 0; y < d->h; ++y) {
        for (int x = 0; x < d->w;) {
            if (left == 0) {
                kind = *s & 0xC0;
                left = (*s & 0x3F) + 1;
                ++s;
            }
            const int n = std::min(left, d->w - x);
            left -= n;
            switch (kind) {
                case kRunZero:  // no data behind a zero pixel
                    std::memset(&cls[x], 0, static_cast<std::size_t>(n));
                    break;
                case kRunNormal:
                    std::memset(&cls[x], 1, static_cast<std::size_t>(n));
                    for (int i = 0; i < n; ++i, s += cb)
                        colour[x + i] = colour_at(s);
                    break;
                case kRunAlpha:
                    std::memset(&cls[x], 2, static_cast<std::size_t>(n));
                    for (int i = 0; i < n; ++i, s += cb + 1) {
                        colour[x + i] = colour_at(s);
                        alpha[x + i] = s[cb];
                    }
                    break;
                default:  // trans: drawn unless the key
                    for (int i = 0; i < n; ++i, s += cb) {
                        const bool key = wide ? PicLoad16_(s) == d->key16 : s[0] == d->key8;
                        cls[x + i] = key ? 0 : 1;
                        colour[x + i] = colour_at(s);
                    }
                    break;
            }
            x += n;
        }
        const std::size_t head = d->data.size();
        d->rows.push_back(static_cast<std::uint32_t>(head));
        d->data.push_back(0);  // the row's count of spans
        for (int x = 0; x < d->w;) {
            if (cls[x] == 0) {
                ++x;
                continue;
            }
            // A span's length in words must fit its head's word, and an opaque span is copied
            // without a loop: long runs are cut.
            const bool is_alpha = cls[x] == 2;
            const int longest = is_alpha ? kLongestSpan : kLongestCopy;
            int end = x;
            while (end < d->w && cls[end] == cls[x] && end - x < longest)
                ++end;
            const int n = end - x;
            d->data.push_back(static_cast<u16>(x));
            d->data.push_back(static_cast<u16>(n));
            d->data.push_back(static_cast<u16>(is_alpha ? SpanWords(n, true) : 0));
            d->blends = d->blends || is_alpha;
            if (is_alpha) {
                for (int i = x; i < end; ++i)
                    d->data.push_back(ScalePixel(colour[i], Mul(alpha[i])));
                for (int i = 0; i < n; i += 2)
                    d->data.push_back(
                        static_cast<u16>(alpha[x + i] | (i + 1 < n ? alpha[x + i + 1] << 8 : 0)));
            }
            d->data.insert(d->data.end(), colour.begin() + x, colour.begin() + end);
            x = end;
            ++d->data[head];
        }
    }
    // Kept as long as the picture: without the room the vector grew into (up to as much again).
    d->data.shrink_to_fit();
    return d;
}

// The picture's decoded form, made or renewed as needed; null when it cannot be made.
const Decoded* DecodedOf(const SPic16_* p) {
    Hidden* hidden = HiddenOf(p);
    if (!hidden) return nullptr;
    if (hidden->decoded && Current(*hidden->decoded, p)) return hidden->decoded;
    DropDecoded(p);
    try {
        hidden->decoded = Decode(p).release();
    } catch (const std::bad_alloc&) {
        return nullptr;  // drawn from the stream instead
    }
    return hidden->decoded;
}

void DrawDecoded(const Decoded& dec, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w,
                 int h, int level, int flags) {
    const bool mx = flags & 1, my = flags & 2;
    const int c0 = mx ? dec.w - sx - w : sx, c1 = c0 + w;
    const int row0 = my ? dec.h - 1 - sy : sy, row_step = my ? -1 : 1;
    u8* first = reinterpret_cast<u8*>(dst) + static_cast<std::ptrdiff_t>(dy) * pitch;
    SpanRows v{dec.rows.data(), dec.data.data(), dec.blends};
    if (level == 31 && !mx && c0 == 0 && c1 == dec.w) {
        DrawSpansFull(v, reinterpret_cast<u16*>(first) + dx, pitch, row0, row_step, h, dec.w);
        return;
    }
    u8* row = first;
    for (int j = 0, sr = row0; j < h; ++j, sr += row_step, row += pitch) {
        u16* d = reinterpret_cast<u16*>(row);
        const u16* p = v.data + v.rows[sr];
        for (int count = *p++; count > 0; --count) {
            const u16* span = p;
            const int x = span[0], n = span[1];
            const bool is_alpha = span[2] != 0;
            p += SpanWords(n, is_alpha);
            if (x >= c1) break;
            const int a = std::max(x, c0), b = std::min(x + n, c1);
            if (a >= b) continue;
            const u16* colours = SpanPixels(span) + (a - x);
            u16* out = d + (mx ? dx + (c1 - b) : dx + (a - c0));
            if (is_alpha)
                RunAlphaRow(colours, SpanAlpha(span) + (a - x), out, b - a, level, mx);
            else if (level == 31)
                CopyRow(colours, out, b - a, mx);
            else
                BlendRow(colours, out, b - a, level, mx);
        }
    }
}

template <int CB>
void DrawByteKind(const SPic16_* p, u16* dst, int pitch, int dx, int dy, int sx, int sy, int w,
                  int h, int alpha, int flags) {
    int level = (alpha >> 3) & 31;
    if (level == 0) return;
    if (const Decoded* dec = DecodedOf(p)) {
        DrawDecoded(*dec, dst, pitch, dx, dy, sx, sy, w, h, level, flags);
        return;
    }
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
    WalkRows<M>(WordCursor{PicBytes_(p) + kPicRle4444Stream}, W(p), H(p), dst, pitch, dx, dy, sx,
                sy, w, h, flags,
                [&](WordCursor& cur, u16* d, int n) { DrawWordPixels<M>(cur, d, n, l, bt, ct); });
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

void DropDecoded(const SPic16_* p) {
    if (!p) return;
    if (Hidden* hidden = HiddenOf(p)) {
        std::unique_ptr<Decoded> gone(hidden->decoded);
        hidden->decoded = nullptr;
    }
}

void Release(SPic16_* p) {
    if (!p) return;
    DropDecoded(p);
    Hidden* hidden = HiddenOf(p);
    if (hidden) {
        hidden->mark = 0;
        std::free(hidden);
    }
}

}  // namespace picdetail

// Row kernels shared by the drawing code. Every kernel draws n pixels of one row; with mirror
// the source is read backwards (d[i] takes s[n - 1 - i]).
//
// Blending: a channel c scaled by level l (0..31) is round(l * c / 31), computed exactly as
// (c * l * 1057 + 16384) >> 15 (the 16-bit rounding multiply). That equals the table form
// T[l][p] of blit.h for every l and c; a pixel with bit 15 set scales to 0 as in the table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace picdetail {

using u16 = std::uint16_t;
using u8 = std::uint8_t;

// Level to the rounding multiplier.
constexpr int Mul(int l) {
    return l * 1057;
}
inline int ScaleChannel(int c, int mul) {
    return (c * mul + 16384) >> 15;
}
inline u16 ScalePixel(u16 p, int mul) {
    int v = ScaleChannel((p >> 10) & 31, mul) << 10 | ScaleChannel((p >> 5) & 31, mul) << 5 |
            ScaleChannel(p & 31, mul);
    return static_cast<u16>((p & 0x8000) ? 0 : v);
}
// The same scaling in 16-bit arithmetic only (the definition itself, round(2lc / 31) / 2),
// which the plain loops vectorise without widening.
inline u16 Scale5(u16 l, u16 c) {
    u16 x = static_cast<u16>(2 * l * c);
    return static_cast<u16>((static_cast<u16>(x / 31) + 1) >> 1);
}
inline u16 ScalePixel5(u16 p, u16 l) {
    u16 v = static_cast<u16>(Scale5(l, (p >> 10) & 31) << 10 | Scale5(l, (p >> 5) & 31) << 5 |
                             Scale5(l, p & 31));
    u16 invalid = static_cast<u16>(static_cast<std::int16_t>(p) >> 15);
    return static_cast<u16>(v & ~invalid);
}

// T[31 - l][d] + T[l][s].
inline u16 BlendPixel(int l, u16 s, u16 d) {
    return static_cast<u16>(ScalePixel(s, Mul(l)) + ScalePixel(d, Mul(31 - l)));
}
// scale[l][a].
inline int ScaleLevel(int l, int a) {
    return ScaleChannel(a, Mul(l));
}

void CopyRow(const u16* s, u16* d, int n, bool mirror);

// Copies the first and the last sizeof(T) bytes of a block of at least that size (and at
// most twice it): every byte once or twice, the loads before the stores.
template <class T>
inline void CopyEnds(const char* s, char* d, std::size_t bytes) {
    T a, b;
    std::memcpy(&a, s, sizeof a);
    std::memcpy(&b, s + bytes - sizeof b, sizeof b);
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + bytes - sizeof b, &b, sizeof b);
}

// The longest opaque span of a decoded sprite (see below).
constexpr int kLongestCopy = 64;

// A forward copy of a sprite span (at most kLongestCopy pixels), inline and without a loop:
// spans are too short to pay for a library call. Each size class moves its first and last
// bytes with overlapping moves (source and destination never overlap each other).
inline void CopySpan(const u16* s, u16* d, int n) {
    const std::size_t bytes = static_cast<std::size_t>(n) * 2;
    const char* sp = reinterpret_cast<const char*>(s);
    char* dp = reinterpret_cast<char*>(d);
    if (bytes >= 16) {
#if defined(__SSE2__)
        auto load = [&](std::size_t at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + at));
        };
        auto store = [&](std::size_t at, __m128i v) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + at), v);
        };
        if (bytes > 64) {
            __m128i a = load(0), b = load(16), c = load(32), e = load(48);
            __m128i f = load(bytes - 64), g = load(bytes - 48), i = load(bytes - 32),
                    j = load(bytes - 16);
            store(0, a);
            store(16, b);
            store(32, c);
            store(48, e);
            store(bytes - 64, f);
            store(bytes - 48, g);
            store(bytes - 32, i);
            store(bytes - 16, j);
        } else if (bytes > 32) {
            __m128i a = load(0), b = load(16), c = load(bytes - 32), e = load(bytes - 16);
            store(0, a);
            store(16, b);
            store(bytes - 32, c);
            store(bytes - 16, e);
        } else {
            __m128i a = load(0), b = load(bytes - 16);
            store(0, a);
            store(bytes - 16, b);
        }
#else
        std::memcpy(dp, sp, bytes);
#endif
    } else if (bytes >= 8) {
        CopyEnds<std::uint64_t>(sp, dp, bytes);
    } else if (bytes >= 4) {
        CopyEnds<std::uint32_t>(sp, dp, bytes);
    } else if (bytes == 2) {
        *d = *s;
    }
}
void BlendRow(const u16* s, u16* d, int n, int l, bool mirror);
void KeyRow(const u16* s, u16* d, int n, u16 key, bool mirror);
void KeyBlendRow(const u16* s, u16* d, int n, u16 key, int l, bool mirror);
void PalRow(const u8* s, u16* d, int n, const u16* pal, bool mirror);
void PalBlendRow(const u8* s, u16* d, int n, const u16* pal, int l, bool mirror);
void PalKeyRow(const u8* s, u16* d, int n, const u16* pal, u8 key, bool mirror);
void PalKeyBlendRow(const u8* s, u16* d, int n, const u16* pal, u8 key, int l, bool mirror);
// Alpha planes (0..31): 0 keeps the destination, 31 copies, else blends; below level 31 the
// alpha is scaled by the level first.
void AlphaRow(const u16* s, const u8* a, u16* d, int n, int l, bool mirror);
void PalAlphaRow(const u8* s, const u8* a, u16* d, int n, const u16* pal, int l, bool mirror);
// Alpha runs of run-length sprites: always T[a][s] + T[31 - a][d], a scaled below level 31.
void RunAlphaRow(const u16* s, const u8* a, u16* d, int n, int l, bool mirror);
// 4:4:4:4 pixels through the colour table: T[2a + 1][colour] + T[30 - 2a][d].
void Row4444(const u16* s, u16* d, int n, const u16* colour_table, bool mirror);
// A fill colour at level l (1..30).
void FillBlendRow(u16* d, int n, u16 colour, int l);

// Decoded run-length sprites: one u16 stream, row r starting at rows[r] with its count of
// spans. Each span starts with the words x, n and words:
// - an opaque span has words 0 and n screen pixels behind its head, n at most kLongestCopy
//   (longer runs are cut), so that a copy needs no loop;
// - an alpha span has words = its whole length, and behind its head the n pixels already
//   scaled by their alpha (T[a][s], what the whole-sprite draw adds to T[31 - a][d]), the n
//   alpha bytes (0..31) in (n + 1) / 2 words and the n screen pixels.
// The spans follow each other in the stream, like the sprite's own runs; an alpha span's end
// is read from its head, not worked out from n, so the walk never waits on arithmetic; the
// count (not an end mark) ends a row, so no load waits on the copy before it.
constexpr int kSpanHead = 3;
inline int SpanWords(int n, bool alpha) {
    return kSpanHead + (alpha ? n + (n + 1) / 2 + n : n);
}
inline const u16* SpanScaled(const u16* span) {
    return span + kSpanHead;
}
inline const u8* SpanAlpha(const u16* span) {
    return reinterpret_cast<const u8*>(span + kSpanHead + span[1]);
}
// The screen pixels of either kind.
inline const u16* SpanPixels(const u16* span) {
    const int n = span[1];
    return span + kSpanHead + (span[2] ? n + (n + 1) / 2 : 0);
}
struct SpanRows {
    const std::uint32_t* rows;
    const u16* data;
    bool blends;  // whether any span is an alpha span
};
// The common draw of a whole sprite (level 31, not mirrored left-right, every column): opaque
// spans are copied, alpha spans blended as runs. dst points at the first destination row's
// column 0; rows step by pitch bytes; source rows start at row0 and step by row_step; width is the
// sprite's.
void DrawSpansFull(const SpanRows& v, u16* dst, std::ptrdiff_t pitch, int row0, int row_step, int h,
                   int width);

}  // namespace picdetail

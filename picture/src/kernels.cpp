// Row kernels. The plain loops are written for the vectoriser (no branches inside, selects
// only); on machines with AVX2 the blending rows use the 16-bit rounding multiply directly,
// sixteen pixels at a time. Both forms compute the same values.
#include "kernels.h"

#include "picture/blit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PIC_AVX2 1
#endif

namespace picdetail {
namespace {

#if PIC_AVX2
// QNV_PICTURE_PLAIN=1 keeps to the plain loops, to measure them on a machine with AVX2.
bool HasAvx2() {
    static const bool yes = [] {
        const char* plain = std::getenv("QNV_PICTURE_PLAIN");
        if (plain && *plain && std::strcmp(plain, "0") != 0) return false;
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}

// prfchw: the destination prefetches ask for the lines to write (a processor without the
// instruction runs it as a no-op).
#define PIC_TARGET_AVX2 __attribute__((target("avx2,prfchw")))

PIC_TARGET_AVX2 inline __m256i Scale16(__m256i p, __m256i mul) {
    const __m256i m31 = _mm256_set1_epi16(31);
    __m256i r = _mm256_mulhrs_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 10), m31), mul);
    __m256i g = _mm256_mulhrs_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 5), m31), mul);
    __m256i b = _mm256_mulhrs_epi16(_mm256_and_si256(p, m31), mul);
    __m256i v =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 10), _mm256_slli_epi16(g, 5)), b);
    return _mm256_andnot_si256(_mm256_srai_epi16(p, 15), v);
}

PIC_TARGET_AVX2 inline __m256i Load16(const u16* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
PIC_TARGET_AVX2 inline void Store16(u16* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
PIC_TARGET_AVX2 inline __m256i LoadAlpha(const u8* a) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
}

// Whole rows of at least 16 pixels: the last 16 are worked out first from the untouched
// destination and stored last, so a row of any length needs no scalar tail.
template <class F>
PIC_TARGET_AVX2 inline void RowsOf16(u16* d, int n, F f) {
    __m256i last = f(n - 16);
    for (int i = 0; i + 16 <= n; i += 16)
        Store16(d + i, f(i));
    Store16(d + n - 16, last);
}

PIC_TARGET_AVX2 void BlendAvx2(const u16* s, u16* d, int n, int l) {
    const __m256i ms = _mm256_set1_epi16(static_cast<short>(Mul(l)));
    const __m256i md = _mm256_set1_epi16(static_cast<short>(Mul(31 - l)));
    RowsOf16(d, n, [&](int i) PIC_TARGET_AVX2 {
        return _mm256_add_epi16(Scale16(Load16(s + i), ms), Scale16(Load16(d + i), md));
    });
}

PIC_TARGET_AVX2 void KeyBlendAvx2(const u16* s, u16* d, int n, u16 key, int l) {
    const __m256i ms = _mm256_set1_epi16(static_cast<short>(Mul(l)));
    const __m256i md = _mm256_set1_epi16(static_cast<short>(Mul(31 - l)));
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    RowsOf16(d, n, [&](int i) PIC_TARGET_AVX2 {
        __m256i sv = Load16(s + i), dv = Load16(d + i);
        __m256i b = _mm256_add_epi16(Scale16(sv, ms), Scale16(dv, md));
        return _mm256_blendv_epi8(b, dv, _mm256_cmpeq_epi16(sv, k));
    });
}

// Per-pixel alpha; planes select 0 (keep) and 31 (copy), runs do not.
template <bool Plane>
PIC_TARGET_AVX2 void AlphaAvx2(const u16* s, const u8* a, u16* d, int n, int l) {
    const __m256i level = _mm256_set1_epi16(static_cast<short>(Mul(l)));
    const __m256i k1057 = _mm256_set1_epi16(1057);
    const __m256i full = _mm256_set1_epi16(32767);
    const __m256i a31 = _mm256_set1_epi16(31);
    RowsOf16(d, n, [&](int i) PIC_TARGET_AVX2 {
        __m256i al = LoadAlpha(a + i);
        if (l < 31) al = _mm256_mulhrs_epi16(al, level);
        __m256i ms = _mm256_mullo_epi16(al, k1057);
        __m256i md = _mm256_sub_epi16(full, ms);
        __m256i sv = Load16(s + i), dv = Load16(d + i);
        __m256i b = _mm256_add_epi16(Scale16(sv, ms), Scale16(dv, md));
        if constexpr (Plane) {
            b = _mm256_blendv_epi8(b, sv, _mm256_cmpeq_epi16(al, a31));
            b = _mm256_blendv_epi8(b, dv, _mm256_cmpeq_epi16(al, _mm256_setzero_si256()));
        }
        return b;
    });
}

PIC_TARGET_AVX2 void FillAvx2(u16* d, int n, u16 scaled, int l) {
    const __m256i md = _mm256_set1_epi16(static_cast<short>(Mul(31 - l)));
    const __m256i sv = _mm256_set1_epi16(static_cast<short>(scaled));
    RowsOf16(d, n, [&](int i) PIC_TARGET_AVX2 {
        return _mm256_add_epi16(sv, Scale16(Load16(d + i), md));
    });
}

PIC_TARGET_AVX2 inline __m256i LoadAt(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
PIC_TARGET_AVX2 inline void StoreAt(char* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Opaque sprite spans are at most kLongestCopy pixels: copies by size class with overlapping
// first and last moves, all loads before the stores, without a call or a loop (the classes
// below 32 bytes are the plain ones).
PIC_TARGET_AVX2 inline void CopyAvx2(const u16* s, u16* d, int n) {
    const std::size_t bytes = static_cast<std::size_t>(n) * 2;
    const char* sp = reinterpret_cast<const char*>(s);
    char* dp = reinterpret_cast<char*>(d);
    if (bytes > 64) {
        __m256i a = LoadAt(sp), b = LoadAt(sp + 32), c = LoadAt(sp + bytes - 64),
                e = LoadAt(sp + bytes - 32);
        StoreAt(dp, a);
        StoreAt(dp + 32, b);
        StoreAt(dp + bytes - 64, c);
        StoreAt(dp + bytes - 32, e);
    } else if (bytes >= 32) {
        __m256i a = LoadAt(sp), b = LoadAt(sp + bytes - 32);
        StoreAt(dp, a);
        StoreAt(dp + bytes - 32, b);
    } else {
        CopySpan(s, d, n);
    }
}
#else
constexpr bool HasAvx2() {
    return false;
}
void BlendAvx2(const u16*, u16*, int, int) {}
void KeyBlendAvx2(const u16*, u16*, int, u16, int) {}
template <bool Plane>
void AlphaAvx2(const u16*, const u8*, u16*, int, int) {}
void FillAvx2(u16*, int, u16, int) {}
#endif

// The plain loops. Forward and mirrored copies of each so that neither has a branch inside.
#define PIC_BOTH(body)                \
    if (mirror) {                     \
        for (int i = 0; i < n; ++i) { \
            const int k = n - 1 - i;  \
            body                      \
        }                             \
    } else {                          \
        for (int i = 0; i < n; ++i) { \
            const int k = i;          \
            body                      \
        }                             \
    }

// Single pixels (row ends, short spans) go through the blend table: two loads beat the
// arithmetic when there is nothing to vectorise.
const PicBlendTable_& Table() {
    static const PicBlendTable_& t = PicBlendTable();
    return t;
}

u16 AlphaPixel(const PicBlendTable_& t, int a, int l, u16 sv, u16 dv, bool plane) {
    int al = l < 31 ? t.scale[l][a] : a;
    u16 b = static_cast<u16>(t.t[al][sv] + t.t[31 - al][dv]);
    if (!plane) return b;
    b = al == 31 ? sv : b;
    return al == 0 ? dv : b;
}

}  // namespace

void CopyRow(const u16* __restrict s, u16* __restrict d, int n, bool mirror) {
    if (!mirror) {
        std::memcpy(d, s, static_cast<std::size_t>(n) * 2);
        return;
    }
    for (int i = 0; i < n; ++i)
        d[i] = s[n - 1 - i];
}

// Rows take the sixteen-pixel path when the machine has it and the row is long enough; short
// rows go through the table; the plain loops serve long rows elsewhere.
bool Wide(int n, bool mirror) {
    return !mirror && n >= 16 && HasAvx2();
}

void BlendRow(const u16* __restrict s, u16* __restrict d, int n, int l, bool mirror) {
    if (Wide(n, mirror)) return BlendAvx2(s, d, n, l);
    if (n < 16) {
        const PicBlendTable_& t = Table();
        PIC_BOTH(d[i] = static_cast<u16>(t.t[l][s[k]] + t.t[31 - l][d[i]]);)
        return;
    }
    const u16 ls = static_cast<u16>(l), ld = static_cast<u16>(31 - l);
    PIC_BOTH(d[i] = static_cast<u16>(ScalePixel5(s[k], ls) + ScalePixel5(d[i], ld));)
}

void KeyRow(const u16* __restrict s, u16* __restrict d, int n, u16 key, bool mirror) {
    PIC_BOTH(u16 v = s[k]; d[i] = v == key ? d[i] : v;)
}

void KeyBlendRow(const u16* __restrict s, u16* __restrict d, int n, u16 key, int l, bool mirror) {
    if (Wide(n, mirror)) return KeyBlendAvx2(s, d, n, key, l);
    if (n < 16) {
        const PicBlendTable_& t = Table();
        PIC_BOTH(u16 v = s[k]; u16 b = static_cast<u16>(t.t[l][v] + t.t[31 - l][d[i]]);
                 d[i] = v == key ? d[i] : b;)
        return;
    }
    const u16 ls = static_cast<u16>(l), ld = static_cast<u16>(31 - l);
    PIC_BOTH(u16 v = s[k]; u16 b = static_cast<u16>(ScalePixel5(v, ls) + ScalePixel5(d[i], ld));
             d[i] = v == key ? d[i] : b;)
}

void PalRow(const u8* __restrict s, u16* __restrict d, int n, const u16* __restrict pal,
            bool mirror) {
    PIC_BOTH(d[i] = pal[s[k]];)
}

void PalBlendRow(const u8* __restrict s, u16* __restrict d, int n, const u16* __restrict pal, int l,
                 bool mirror) {
    const PicBlendTable_& t = Table();
    PIC_BOTH(d[i] = static_cast<u16>(t.t[l][pal[s[k]]] + t.t[31 - l][d[i]]);)
}

void PalKeyRow(const u8* __restrict s, u16* __restrict d, int n, const u16* __restrict pal, u8 key,
               bool mirror) {
    PIC_BOTH(u8 idx = s[k]; u16 v = pal[idx]; d[i] = idx == key ? d[i] : v;)
}

void PalKeyBlendRow(const u8* __restrict s, u16* __restrict d, int n, const u16* __restrict pal,
                    u8 key, int l, bool mirror) {
    const PicBlendTable_& t = Table();
    PIC_BOTH(u8 idx = s[k]; u16 b = static_cast<u16>(t.t[l][pal[idx]] + t.t[31 - l][d[i]]);
             d[i] = idx == key ? d[i] : b;)
}

void AlphaRow(const u16* __restrict s, const u8* __restrict a, u16* __restrict d, int n, int l,
              bool mirror) {
    if (Wide(n, mirror)) return AlphaAvx2<true>(s, a, d, n, l);
    // Without wide vectors, per-pixel levels are cheapest through the table.
    const PicBlendTable_& t = Table();
    PIC_BOTH(d[i] = AlphaPixel(t, a[k], l, s[k], d[i], true);)
}

void PalAlphaRow(const u8* __restrict s, const u8* __restrict a, u16* __restrict d, int n,
                 const u16* __restrict pal, int l, bool mirror) {
    const PicBlendTable_& t = Table();
    PIC_BOTH(d[i] = AlphaPixel(t, a[k], l, pal[s[k]], d[i], true);)
}

void RunAlphaRow(const u16* __restrict s, const u8* __restrict a, u16* __restrict d, int n, int l,
                 bool mirror) {
    if (Wide(n, mirror)) return AlphaAvx2<false>(s, a, d, n, l);
    const PicBlendTable_& t = Table();
    PIC_BOTH(d[i] = AlphaPixel(t, a[k], l, s[k], d[i], false);)
}

void Row4444(const u16* __restrict s, u16* __restrict d, int n, const u16* __restrict ct,
             bool mirror) {
    const PicBlendTable_& t = Table();
    PIC_BOTH(u16 v = s[k]; int a5 = 2 * (v >> 12) + 1;
             d[i] = static_cast<u16>(t.t[a5][ct[v & 0xFFF]] + t.t[31 - a5][d[i]]);)
}

void FillBlendRow(u16* __restrict d, int n, u16 colour, int l) {
    if (Wide(n, false)) return FillAvx2(d, n, ScalePixel(colour, Mul(l)), l);
    const PicBlendTable_& t = Table();
    const u16 scaled = t.t[l][colour];
    for (int i = 0; i < n; ++i)
        d[i] = static_cast<u16>(scaled + t.t[31 - l][d[i]]);
}

namespace {

constexpr std::ptrdiff_t kAhead = 2;  // rows

// Asking for a tall sprite's destination rows ahead saved a third of the card's time on the
// Intel processor measured and cost a fifth of it on the AMD one, whose own prefetching keeps
// up with the rows (bench/README.md): only Intel processors are asked to.
bool PrefetchPays() {
#if PIC_AVX2
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_is("intel") != 0;
    }();
    return yes;
#else
    return false;
#endif
}

// The lines of one destination row asked for ahead: the first, the one 64 bytes on and the one
// of the row's last byte, and the lines between those when the row is longer (at most 512
// bytes of it: the rest of a wider sprite's row is left to the hardware). Rows of up to 129
// bytes cost three prefetches and no loop. A prefetch never faults, so rows past the end of
// the buffer, or the second line of a row shorter than that, do no harm.
struct RowLines {
    std::uintptr_t last = 0;
    bool more = false;
    explicit RowLines(int width) {
        last = std::min<std::uintptr_t>(2u * static_cast<unsigned>(width), 512) - 1;
        more = last > 128;
    }
    // Whether the rows cover more lines than the first-level cache keeps.
    bool Worth(int h) const {
        return static_cast<long>(h) * static_cast<long>((last + 64) / 64) >= 128;
    }
    template <bool More>
    void Ask(const char* row) const {
        __builtin_prefetch(row, 1);
        __builtin_prefetch(row + 64, 1);
        __builtin_prefetch(row + last, 1);
        if (More) {
            for (std::uintptr_t at = 128; at < last; at += 64)
                __builtin_prefetch(row + at, 1);
        }
    }
};

// Blends: whether the sprite has alpha spans at all (keyed sprites have none, and their loop
// is then a plain walk of copies). Prefetch: 0 none, 1 rows of up to 129 bytes, 2 longer rows.
template <bool Blends, int Prefetch, class Copy, class LongBlend>
__attribute__((always_inline)) inline void SpansBody(const SpanRows& v, u16* dst,
                                                     std::ptrdiff_t pitch, int row0, int row_step,
                                                     int h, const RowLines& lines, Copy copy,
                                                     LongBlend long_blend) {
    const PicBlendTable_* const t = Blends ? &Table() : nullptr;
    // Locals, not the struct's fields, and as few as the walk can do with: the keyed walk then
    // keeps all its state in registers.
    const u16* const data = v.data;
    const std::uint32_t* r = v.rows + row0;
    const std::uint32_t* const end = r + static_cast<std::ptrdiff_t>(h) * row_step;
    char* row = reinterpret_cast<char*>(dst);
    if (Prefetch) {  // the first rows, which the loop's look-ahead never reaches
        for (std::ptrdiff_t k = 0; k < kAhead; ++k)
            lines.Ask<Prefetch == 2>(row + k * pitch);
    }
    for (; r != end; r += row_step, row += pitch) {
        u16* d = reinterpret_cast<u16*>(row);
        // The destination rows are far apart: when a sprite covers more lines than the
        // first-level cache keeps, ask for them a few rows ahead.
        if (Prefetch) lines.Ask<Prefetch == 2>(row + kAhead * pitch);
        const u16* p = data + *r;
        for (int count = *p++; count > 0; --count) {
            const int x = p[0], n = p[1];
            if (!Blends || p[2] == 0) {
                copy(p + kSpanHead, d + x, n);
                p += kSpanHead + n;
            } else {
                const u16* scaled = SpanScaled(p);
                const u8* al = SpanAlpha(p);
                u16* out = d + x;
                if (!long_blend(SpanPixels(p), al, out, n)) {
                    for (int i = 0; i < n; ++i)
                        out[i] = static_cast<u16>(scaled[i] + t->t[31 - al[i]][out[i]]);
                }
                p += p[2];
            }
        }
    }
}

// The body for the sprite: with prefetches or without.
template <bool Blends, class Copy, class LongBlend>
__attribute__((always_inline)) inline void SpansEither(const SpanRows& v, u16* dst,
                                                       std::ptrdiff_t pitch, int row0, int row_step,
                                                       int h, int width, Copy copy,
                                                       LongBlend long_blend) {
    const RowLines lines(width);
    if (!PrefetchPays() || !lines.Worth(h))
        SpansBody<Blends, 0>(v, dst, pitch, row0, row_step, h, lines, copy, long_blend);
    else if (!lines.more)
        SpansBody<Blends, 1>(v, dst, pitch, row0, row_step, h, lines, copy, long_blend);
    else
        SpansBody<Blends, 2>(v, dst, pitch, row0, row_step, h, lines, copy, long_blend);
}

#if PIC_AVX2
template <bool Blends>
PIC_TARGET_AVX2 void SpansAvx2(const SpanRows& v, u16* dst, std::ptrdiff_t pitch, int row0,
                               int row_step, int h, int width) {
    SpansEither<Blends>(
        v, dst, pitch, row0, row_step, h, width,
        [](const u16* s, u16* d, int n) PIC_TARGET_AVX2 { CopyAvx2(s, d, n); },
        [](const u16* s, const u8* a, u16* d, int n) PIC_TARGET_AVX2 {
            if (n < 16) return false;
            AlphaAvx2<false>(s, a, d, n, 31);
            return true;
        });
}
#endif

template <bool Blends>
void SpansPlain(const SpanRows& v, u16* dst, std::ptrdiff_t pitch, int row0, int row_step, int h,
                int width) {
    SpansEither<Blends>(
        v, dst, pitch, row0, row_step, h, width,
        [](const u16* s, u16* d, int n) { CopySpan(s, d, n); },
        [](const u16*, const u8*, u16*, int) { return false; });
}

}  // namespace

void DrawSpansFull(const SpanRows& v, u16* dst, std::ptrdiff_t pitch, int row0, int row_step, int h,
                   int width) {
#if PIC_AVX2
    if (HasAvx2()) {
        if (v.blends)
            SpansAvx2<true>(v, dst, pitch, row0, row_step, h, width);
        else
            SpansAvx2<false>(v, dst, pitch, row0, row_step, h, width);
        return;
    }
#endif
    if (v.blends)
        SpansPlain<true>(v, dst, pitch, row0, row_step, h, width);
    else
        SpansPlain<false>(v, dst, pitch, row0, row_step, h, width);
}

}  // namespace picdetail

// Row kernels. The plain loops are written for the vectoriser (no branches inside, selects
// only); on machines with AVX2 the blending rows use the 16-bit rounding multiply directly,
// sixteen pixels at a time. Both forms compute the same values.
#include "kernels.h"

#include "picture/blit.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PIC_AVX2 1
#endif

namespace picdetail {
namespace {

#if PIC_AVX2
bool HasAvx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}

#define PIC_TARGET_AVX2 __attribute__((target("avx2")))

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

// Each returns how many pixels it drew (a multiple of 16); the caller finishes the row.
PIC_TARGET_AVX2 int BlendAvx2(const u16* s, u16* d, int n, int l) {
    const __m256i ms = _mm256_set1_epi16(static_cast<short>(Mul(l)));
    const __m256i md = _mm256_set1_epi16(static_cast<short>(Mul(31 - l)));
    int i = 0;
    for (; i + 16 <= n; i += 16)
        Store16(d + i, _mm256_add_epi16(Scale16(Load16(s + i), ms), Scale16(Load16(d + i), md)));
    return i;
}

PIC_TARGET_AVX2 int KeyBlendAvx2(const u16* s, u16* d, int n, u16 key, int l) {
    const __m256i ms = _mm256_set1_epi16(static_cast<short>(Mul(l)));
    const __m256i md = _mm256_set1_epi16(static_cast<short>(Mul(31 - l)));
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i sv = Load16(s + i), dv = Load16(d + i);
        __m256i b = _mm256_add_epi16(Scale16(sv, ms), Scale16(dv, md));
        Store16(d + i, _mm256_blendv_epi8(b, dv, _mm256_cmpeq_epi16(sv, k)));
    }
    return i;
}

// Per-pixel alpha; planes select 0 (keep) and 31 (copy), runs do not.
template <bool Plane>
PIC_TARGET_AVX2 int AlphaAvx2(const u16* s, const u8* a, u16* d, int n, int l) {
    const __m256i level = _mm256_set1_epi16(static_cast<short>(Mul(l)));
    const __m256i k1057 = _mm256_set1_epi16(1057);
    const __m256i full = _mm256_set1_epi16(32767);
    const __m256i a31 = _mm256_set1_epi16(31);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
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
        Store16(d + i, b);
    }
    return i;
}

PIC_TARGET_AVX2 int FillAvx2(u16* d, int n, u16 scaled, int l) {
    const __m256i md = _mm256_set1_epi16(static_cast<short>(Mul(31 - l)));
    const __m256i sv = _mm256_set1_epi16(static_cast<short>(scaled));
    int i = 0;
    for (; i + 16 <= n; i += 16)
        Store16(d + i, _mm256_add_epi16(sv, Scale16(Load16(d + i), md)));
    return i;
}
PIC_TARGET_AVX2 inline __m256i LoadAt(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
PIC_TARGET_AVX2 inline void StoreAt(char* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Sprite spans are short: copies by size class with overlapping first and last vectors, all
// loads before the stores, without a call.
PIC_TARGET_AVX2 inline void CopyAvx2(const u16* s, u16* d, int n) {
    const std::size_t bytes = static_cast<std::size_t>(n) * 2;
    const char* sp = reinterpret_cast<const char*>(s);
    char* dp = reinterpret_cast<char*>(d);
    if (bytes < 32) {
        if (bytes >= 16) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + bytes - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + bytes - 16), b);
        } else {
            CopyShort(s, d, n);
        }
    } else if (bytes <= 64) {
        __m256i a = LoadAt(sp), b = LoadAt(sp + bytes - 32);
        StoreAt(dp, a);
        StoreAt(dp + bytes - 32, b);
    } else if (bytes <= 128) {
        __m256i a = LoadAt(sp), b = LoadAt(sp + 32), c = LoadAt(sp + bytes - 64),
                e = LoadAt(sp + bytes - 32);
        StoreAt(dp, a);
        StoreAt(dp + 32, b);
        StoreAt(dp + bytes - 64, c);
        StoreAt(dp + bytes - 32, e);
    } else {
        std::memcpy(d, s, bytes);
    }
}
#else
constexpr bool HasAvx2() {
    return false;
}
int BlendAvx2(const u16*, u16*, int, int) {
    return 0;
}
int KeyBlendAvx2(const u16*, u16*, int, u16, int) {
    return 0;
}
template <bool Plane>
int AlphaAvx2(const u16*, const u8*, u16*, int, int) {
    return 0;
}
int FillAvx2(u16*, int, u16, int) {
    return 0;
}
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

void BlendRow(const u16* __restrict s, u16* __restrict d, int n, int l, bool mirror) {
    int done = (!mirror && HasAvx2()) ? BlendAvx2(s, d, n, l) : 0;
    s += done;
    d += done;
    n -= done;
    const int ms = Mul(l), md = Mul(31 - l);
    PIC_BOTH(d[i] = static_cast<u16>(ScalePixel(s[k], ms) + ScalePixel(d[i], md));)
}

void KeyRow(const u16* __restrict s, u16* __restrict d, int n, u16 key, bool mirror) {
    PIC_BOTH(u16 v = s[k]; d[i] = v == key ? d[i] : v;)
}

void KeyBlendRow(const u16* __restrict s, u16* __restrict d, int n, u16 key, int l, bool mirror) {
    int done = (!mirror && HasAvx2()) ? KeyBlendAvx2(s, d, n, key, l) : 0;
    s += done;
    d += done;
    n -= done;
    const int ms = Mul(l), md = Mul(31 - l);
    PIC_BOTH(u16 v = s[k]; u16 b = static_cast<u16>(ScalePixel(v, ms) + ScalePixel(d[i], md));
             d[i] = v == key ? d[i] : b;)
}

void PalRow(const u8* __restrict s, u16* __restrict d, int n, const u16* __restrict pal,
            bool mirror) {
    PIC_BOTH(d[i] = pal[s[k]];)
}

void PalBlendRow(const u8* __restrict s, u16* __restrict d, int n, const u16* __restrict pal, int l,
                 bool mirror) {
    const int ms = Mul(l), md = Mul(31 - l);
    PIC_BOTH(d[i] = static_cast<u16>(ScalePixel(pal[s[k]], ms) + ScalePixel(d[i], md));)
}

void PalKeyRow(const u8* __restrict s, u16* __restrict d, int n, const u16* __restrict pal, u8 key,
               bool mirror) {
    PIC_BOTH(u8 idx = s[k]; u16 v = pal[idx]; d[i] = idx == key ? d[i] : v;)
}

void PalKeyBlendRow(const u8* __restrict s, u16* __restrict d, int n, const u16* __restrict pal,
                    u8 key, int l, bool mirror) {
    const int ms = Mul(l), md = Mul(31 - l);
    PIC_BOTH(u8 idx = s[k];
             u16 b = static_cast<u16>(ScalePixel(pal[idx], ms) + ScalePixel(d[i], md));
             d[i] = idx == key ? d[i] : b;)
}

void AlphaRow(const u16* __restrict s, const u8* __restrict a, u16* __restrict d, int n, int l,
              bool mirror) {
    int done = (!mirror && HasAvx2()) ? AlphaAvx2<true>(s, a, d, n, l) : 0;
    s += done;
    a += done;
    d += done;
    n -= done;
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
    int done = (!mirror && HasAvx2()) ? AlphaAvx2<false>(s, a, d, n, l) : 0;
    s += done;
    a += done;
    d += done;
    n -= done;
    const PicBlendTable_& t = Table();
    PIC_BOTH(d[i] = AlphaPixel(t, a[k], l, s[k], d[i], false);)
}

void Row4444(const u16* __restrict s, u16* __restrict d, int n, const u16* __restrict ct,
             bool mirror) {
    PIC_BOTH(u16 v = s[k]; int a5 = 2 * (v >> 12) + 1;
             d[i] = static_cast<u16>(ScalePixel(ct[v & 0xFFF], Mul(a5)) +
                                     ScalePixel(d[i], Mul(31 - a5)));)
}

void FillBlendRow(u16* __restrict d, int n, u16 colour, int l) {
    const u16 scaled = ScalePixel(colour, Mul(l));
    int done = HasAvx2() ? FillAvx2(d, n, scaled, l) : 0;
    d += done;
    n -= done;
    const int md = Mul(31 - l);
    for (int i = 0; i < n; ++i)
        d[i] = static_cast<u16>(scaled + ScalePixel(d[i], md));
}

namespace {

template <class Copy>
__attribute__((always_inline)) inline void SpansBody(const SpanRows& v, u16* dst,
                                                     std::ptrdiff_t pitch, int row0, int row_step,
                                                     int h, Copy copy) {
    const PicBlendTable_& t = Table();
    // Locals, not the struct's fields: they stay in registers across the copies' calls.
    const std::uint32_t* const rows = v.rows;
    const u16* const data = v.data;
    char* row = reinterpret_cast<char*>(dst);
    for (int j = 0, r = row0; j < h; ++j, r += row_step, row += pitch) {
        u16* d = reinterpret_cast<u16*>(row);
        const u16* p = data + rows[r];
        for (int count = *p++; count > 0; --count) {
            const int x = p[0], n = p[1];
            const u16* s = p + kSpanHead;
            if (p[2] == 0) {
                copy(s, d + x, n);
                p = s + n;
            } else {
                const u8* al = reinterpret_cast<const u8*>(s + n);
                u16* out = d + x;
                for (int i = 0; i < n; ++i)
                    out[i] = static_cast<u16>(t.t[al[i]][s[i]] + t.t[31 - al[i]][out[i]]);
                p = s + n + (n + 1) / 2;
            }
        }
    }
}

#if PIC_AVX2
PIC_TARGET_AVX2 void SpansAvx2(const SpanRows& v, u16* dst, std::ptrdiff_t pitch, int row0,
                               int row_step, int h) {
    SpansBody(v, dst, pitch, row0, row_step, h, [](const u16* s, u16* d, int n) PIC_TARGET_AVX2 {
        // Long spans go to the C library, which picks the widest stores the machine has.
        if (n <= 32)
            CopyAvx2(s, d, n);
        else
            std::memcpy(d, s, static_cast<std::size_t>(n) * 2);
    });
}
#endif

void SpansPlain(const SpanRows& v, u16* dst, std::ptrdiff_t pitch, int row0, int row_step,
                int h) {
    SpansBody(v, dst, pitch, row0, row_step, h, [](const u16* s, u16* d, int n) {
        if (n < 16)
            CopyShort(s, d, n);
        else
            std::memcpy(d, s, static_cast<std::size_t>(n) * 2);
    });
}

}  // namespace

void DrawSpansFull(const SpanRows& v, u16* dst, std::ptrdiff_t pitch, int row0, int row_step,
                   int h) {
#if PIC_AVX2
    if (HasAvx2()) {
        SpansAvx2(v, dst, pitch, row0, row_step, h);
        return;
    }
#endif
    SpansPlain(v, dst, pitch, row0, row_step, h);
}

}  // namespace picdetail

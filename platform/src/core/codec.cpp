// CP950 conversions through tables that the build asked of the C library's converter
// (cp950_tables.inc), so that they answer as the converter does, one bad byte costing only
// itself, without calling it.
//
// The long texts (chat, boards, every text picture) go through the fast loops: for a window of
// 32 bytes the vector unit finds where characters start (and, from UTF-8, checks the window
// and works out its characters), and each character is then one table look-up that does not
// wait on the others. A window with anything unusual in it (a bad byte, a pair without a
// character, a character beyond U+FFFF) is done again by the plain loop, which defines the
// results.
#include "plat/codec.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/codec_isa.h"
#include "cp950_tables.inc"

namespace plat {
namespace {

constexpr char32_t kBad = 0xFFFD;

// ---- CP950 -> UTF-8 ----

// One step of the decoder, for the bytes at a position: the character's UTF-8 (bytes 0..2) and
// its length (the top byte); a lead byte whose pair makes no character (the lead alone is the
// bad character) has kBadPair in the top byte too, which makes the lengths of a window add up
// to more than any window of good text can give.
constexpr std::uint32_t kBadPair = 0x80u << 24;

constexpr std::uint32_t Utf8Step(char32_t c) {
    if (c < 0x80) return c | 1u << 24;
    if (c < 0x800) return (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8 | 2u << 24;
    return (0xE0 | c >> 12) | (0x80 | (c >> 6 & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16 | 3u << 24;
}

constexpr bool IsLead(unsigned b) {
    return b >= cp950::kLeadFirst && b < cp950::kLeadFirst + cp950::kLeads;
}

// The character of a pair, or 0.
constexpr char16_t PairChar(unsigned lead, unsigned trail) {
    if (!IsLead(lead) || trail < cp950::kTrailFirst ||
        trail >= static_cast<unsigned>(cp950::kTrailFirst + cp950::kTrails))
        return 0;
    return cp950::kPairs[lead - cp950::kLeadFirst][trail - cp950::kTrailFirst];
}

// The character of a byte taken alone (an ASCII byte, 0x80 or 0xFF, or a lead byte cut at the
// end), or kBad.
constexpr char32_t SingleChar(unsigned b) {
    if (b < 0x80) return b;
    const char16_t c = cp950::kSingles[b - 0x80];
    return c ? c : kBad;
}

// The two bytes at p as the index of the decoder's steps (the first byte low).
unsigned PairAt(const unsigned char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The decoder's step for every first and second byte, made at the first conversion.
struct DecodeSteps {
    DecodeSteps() {
        for (unsigned b0 = 0; b0 < 256; ++b0)
            for (unsigned b1 = 0; b1 < 256; ++b1) {
                std::uint32_t& s = at[b1 << 8 | b0];
                if (!IsLead(b0))
                    s = Utf8Step(SingleChar(b0));
                else if (const char16_t c = PairChar(b0, b1))
                    s = Utf8Step(c);
                else
                    s = Utf8Step(kBad) | kBadPair;
            }
    }
    std::uint32_t at[1 << 16];
};

const DecodeSteps& Steps() {
    static const DecodeSteps steps;
    return steps;
}

void Store4(char* at, std::uint32_t v) {
    std::memcpy(at, &v, 4);
}

// Output gathered in a buffer of the stack and handed to the string in chunks: no filling of
// the string's worst case beforehand.
class Sink {
public:
    explicit Sink(std::string& out) : out_(out) {}
    ~Sink() { Flush(); }
    // Room for `bytes` more (plus a 4-byte store beyond them).
    char* Reserve(std::size_t bytes) {
        if (used_ + bytes + 4 > sizeof buf_) Flush();
        return buf_ + used_;
    }
    void Advance(std::size_t bytes) { used_ += bytes; }
    void Flush() {
        out_.append(buf_, used_);
        used_ = 0;
    }

private:
    std::string& out_;
    std::size_t used_ = 0;
    char buf_[16384];
};

// Plain loop: decodes from i up to at least stop (or the end); returns where it stopped, which
// is the start of a character.
std::size_t DecodePlain(const unsigned char* p, std::size_t n, std::size_t i, std::size_t stop,
                        Sink& sink) {
    const DecodeSteps& steps = Steps();
    while (i < n && i < stop) {
        const std::uint32_t s = i + 1 < n ? steps.at[PairAt(p + i)] : Utf8Step(SingleChar(p[i]));
        Store4(sink.Reserve(3), s);
        sink.Advance(s >> 24 & 3);
        i += i + 1 < n && IsLead(p[i]) && !(s & kBadPair) ? 2 : 1;
    }
    return i;
}

#if defined(__SSE2__)
// Where characters start among eight bytes, from their lead-byte bits and whether the first
// byte is the trail of a pair begun before them: the starts (bits), and whether the last start
// is a lead whose trail is the next byte (bit 8).
struct StartTable {
    StartTable() {
        for (unsigned carry = 0; carry < 2; ++carry)
            for (unsigned leads = 0; leads < 256; ++leads) {
                unsigned j = carry, starts = 0;
                while (j < 8) {
                    starts |= 1u << j;
                    j += (leads >> j & 1) ? 2 : 1;
                }
                entry[carry][leads] = static_cast<std::uint16_t>(starts | (j == 9 ? 0x100 : 0));
            }
    }
    std::uint16_t entry[2][256];
};

const StartTable& Starts() {
    static const StartTable table;
    return table;
}

// Sixteen bytes with their top bit flipped, so that signed comparisons order them as unsigned.
[[gnu::always_inline]] inline __m128i Flipped(const unsigned char* p) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                         _mm_set1_epi8(static_cast<char>(0x80)));
}

// A byte value as Flipped gives it.
[[gnu::always_inline]] inline __m128i FlippedByte(unsigned char b) {
    return _mm_set1_epi8(static_cast<char>(b ^ 0x80));
}

[[gnu::always_inline]] inline std::uint32_t Bits(__m128i lo, __m128i hi) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(lo)) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(hi)) << 16;
}

// The lead bytes (0x81..0xFE) among the sixteen Flipped bytes f.
[[gnu::always_inline]] inline __m128i Leads(__m128i f) {
    return _mm_and_si128(_mm_cmpgt_epi8(f, _mm_setzero_si128()),
                         _mm_cmplt_epi8(f, FlippedByte(0xFF)));
}
#endif

#if defined(__SSE2__)
// Decodes the window of kBytes (32 or 64) at w (w[kBytes] readable as the trail of a pair that
// begins at the window's last byte) whose lead bytes are `leads`; answers the bytes read
// (kBytes or one more), or 0, with nothing written, when the window holds a lead byte without
// a pair.
template <unsigned kBytes>
[[gnu::always_inline]] inline unsigned DecodeWindow(const unsigned char* w, std::uint64_t leads,
                                                    const DecodeSteps& steps,
                                                    const StartTable& starts, Sink& sink) {
    std::uint64_t begin = 0;
    unsigned carry = 0;
    for (unsigned group = 0; group < kBytes / 8; ++group) {
        const unsigned e = starts.entry[carry][leads >> (8 * group) & 0xFF];
        begin |= static_cast<std::uint64_t>(e & 0xFF) << (8 * group);
        carry = e >> 8;
    }
    // Room for a character per byte, or a bad pair per two bytes whose lengths carry kBadPair.
    // One loop over the window's characters, so that its end is guessed wrong once a window.
    char* const o = sink.Reserve(kBytes / 2 * ((kBadPair >> 24) + 3) + kBytes * 3);
    char* q = o;
    for (; begin; begin &= begin - 1) {
        const std::uint32_t s = steps.at[PairAt(w + __builtin_ctzll(begin))];
        Store4(q, s);
        q += s >> 24;
    }
    if (static_cast<std::size_t>(q - o) > kBytes * 3) return 0;
    sink.Advance(static_cast<std::size_t>(q - o));
    return kBytes + carry;
}

#endif

// ---- UTF-8 -> CP950 ----

// The CP950 code of a character (a code below 0x100 is one byte; U+0000 is 0), or 0 for none.
unsigned Cp950Code(char32_t c) {
    const char32_t bmp = c > 0xFFFF ? 0xFFFF : c;  // U+FFFF has no code either
    return cp950::kBlocks[cp950::kBlockOf[bmp >> 8]][bmp & 0xFF];
}

// Writes the code of c, or '?' where CP950 has none; answers the bytes written (1 or 2, both
// bytes are always stored).
std::size_t PutCode(char* o, char32_t c) {
    const unsigned code = Cp950Code(c);
    const bool two = code > 0xFF;
    const bool none = code == 0 && c != 0;
    o[0] = static_cast<char>(two ? code >> 8 : none ? '?' : code);
    o[1] = static_cast<char>(code);
    return two ? 2 : 1;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Invalid bytes give 0xFFFD, one per byte.
char32_t NextUtf8(std::string_view text, std::size_t& i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) {
        ++i;
        return kBad;
    }
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return kBad;
        }
        c = c << 6 | (t & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kBad;
    }
    i += extra + 1;
    return c;
}

// Plain loop: encodes from i up to at least stop (or the end); returns where it stopped.
std::size_t EncodePlain(std::string_view text, std::size_t i, std::size_t stop, Sink& sink) {
    while (i < text.size() && i < stop) {
        const char32_t c = NextUtf8(text, i);
        char* o = sink.Reserve(2);
        sink.Advance(c == kBad ? (*o = '?', 1) : PutCode(o, c));
    }
    return i;
}

#if defined(__SSE2__)
// What the encoder writes for each character below U+10000, as it is stored (the first byte
// low): one byte, a lead and a trail, or '?' where CP950 has none. Made at the first use.
struct EncodeForms {
    EncodeForms() {
        for (char32_t c = 0; c < 0x10000; ++c) {
            const unsigned code = Cp950Code(c);
            form[c] = static_cast<std::uint16_t>(code > 0xFF      ? (code & 0xFF) << 8 | code >> 8
                                                 : code || c == 0 ? code
                                                                  : '?');
        }
    }
    std::uint16_t form[0x10000];
};

const EncodeForms& Forms() {
    static const EncodeForms forms;
    return forms;
}

// Of sixteen bytes at w (w[16] readable): the continuation bytes, the leads of sequences of two
// or more and of three or more bytes, and the bytes that the fast loop leaves to the plain one:
// those that are never good (0xC0, 0xC1), that begin characters beyond U+FFFF (0xF0 and up),
// or that begin an overlong form (0xE0 0x80..0x9F) or a surrogate (0xED 0xA0..0xBF).
struct Utf8Marks {
    __m128i follow, two, three, odd;
};

[[gnu::always_inline]] inline Utf8Marks MarksOf(const unsigned char* w) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    const __m128i f = _mm_xor_si128(b, _mm_set1_epi8(static_cast<char>(0x80)));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 1));
    const __m128i top2 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i top3 = _mm_set1_epi8(static_cast<char>(0xE0));
    Utf8Marks m;
    m.follow = _mm_cmpeq_epi8(_mm_and_si128(b, top2), _mm_set1_epi8(static_cast<char>(0x80)));
    m.two = _mm_cmpgt_epi8(f, FlippedByte(0xBF));
    m.three = _mm_cmpgt_epi8(f, FlippedByte(0xDF));
    const __m128i never =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(b, _mm_set1_epi8(static_cast<char>(0xFE))), top2),
                     _mm_cmpgt_epi8(f, FlippedByte(0xEF)));
    const __m128i next_top3 = _mm_and_si128(next, top3);
    const __m128i overlong = _mm_and_si128(
        _mm_cmpeq_epi8(b, top3), _mm_cmpeq_epi8(next_top3, _mm_set1_epi8(static_cast<char>(0x80))));
    const __m128i surrogate =
        _mm_and_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(0xED))),
                      _mm_cmpeq_epi8(next_top3, _mm_set1_epi8(static_cast<char>(0xA0))));
    m.odd = _mm_or_si128(never, _mm_or_si128(overlong, surrogate));
    return m;
}

// Whether the 32 bytes at w (w[32] readable) are good UTF-8 of characters below U+10000 that
// begin at w[0]: every lead announces as many continuation bytes as follow it, and no byte is
// one of MarksOf's odd ones. The continuation bytes go to *follow. Characters cut by the
// window's end count as good here.
[[gnu::always_inline]] inline bool GoodWindow(const unsigned char* w, std::uint32_t* follow) {
    const Utf8Marks lo = MarksOf(w), hi = MarksOf(w + 16);
    const std::uint32_t cont = Bits(lo.follow, hi.follow);
    const std::uint32_t two = Bits(lo.two, hi.two), three = Bits(lo.three, hi.three);
    *follow = cont;
    return !_mm_movemask_epi8(_mm_or_si128(lo.odd, hi.odd)) &&
           ((two << 1 | three << 2) ^ cont) == 0;
}
#endif

#if defined(__SSE2__)
// The character that a sequence of one to three bytes beginning at each of sixteen bytes at w
// would make (w[17] readable), as the first byte announces its length; nonsense where no
// character begins.
[[gnu::always_inline]] inline void CharactersAt(const unsigned char* w, std::uint16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 1));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 2));
    const __m128i six = _mm_set1_epi16(0x3F);
    for (int half = 0; half < 2; ++half) {
        const __m128i first = half ? _mm_unpackhi_epi8(b0, zero) : _mm_unpacklo_epi8(b0, zero);
        const __m128i second =
            _mm_and_si128(half ? _mm_unpackhi_epi8(b1, zero) : _mm_unpacklo_epi8(b1, zero), six);
        const __m128i third =
            _mm_and_si128(half ? _mm_unpackhi_epi8(b2, zero) : _mm_unpacklo_epi8(b2, zero), six);
        const __m128i c2 =
            _mm_or_si128(_mm_slli_epi16(_mm_and_si128(first, _mm_set1_epi16(0x1F)), 6), second);
        const __m128i c3 =
            _mm_or_si128(_mm_or_si128(_mm_slli_epi16(first, 12), _mm_slli_epi16(second, 6)), third);
        const __m128i is2 = _mm_cmpgt_epi16(first, _mm_set1_epi16(0xBF));
        const __m128i is3 = _mm_cmpgt_epi16(first, _mm_set1_epi16(0xDF));
        __m128i c = _mm_or_si128(_mm_and_si128(is2, c2), _mm_andnot_si128(is2, first));
        c = _mm_or_si128(_mm_and_si128(is3, c3), _mm_andnot_si128(is3, c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * half), c);
    }
}
#endif

#if defined(__SSE2__)
// Writes the characters that start in the first 28 bytes of a window that GoodWindow passed,
// from their values (chars, by the byte they start at) and the window's continuation bytes;
// answers the bytes read, up to the first character that starts later.
[[gnu::always_inline]] inline std::size_t PutWindow(const std::uint16_t* chars,
                                                    std::uint32_t follow, const EncodeForms& forms,
                                                    Sink& sink) {
    const std::uint64_t begin = (~follow & 0xFFFFFFFFull) | 1ull << 32;
    char* q = sink.Reserve(28 * 2);
    char* const o = q;
    for (std::uint64_t b = begin & 0x0FFFFFFF; b; b &= b - 1) {
        const std::uint16_t f = forms.form[chars[__builtin_ctzll(b)]];
        std::memcpy(q, &f, 2);
        q += 1 + (f > 0xFF);
    }
    sink.Advance(static_cast<std::size_t>(q - o));
    return static_cast<unsigned>(__builtin_ctzll(begin >> 28 << 28));
}

#endif

std::atomic<bool> g_sse2_only{false};

#if defined(__x86_64__)
#define QNV_CODEC_AVX2 __attribute__((target("avx2,bmi")))

bool UseAvx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    }();
    return yes && !g_sse2_only.load(std::memory_order_relaxed);
}

QNV_CODEC_AVX2 inline __m256i Set32(unsigned char v) {
    return _mm256_set1_epi8(static_cast<char>(v));
}

QNV_CODEC_AVX2 inline std::uint32_t Bits32(__m256i m) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}

// Sixteen bytes at p widened to 16-bit lanes.
QNV_CODEC_AVX2 inline __m256i Widen16(const unsigned char* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// GoodWindow on 32 bytes at once.
QNV_CODEC_AVX2 inline bool GoodWindowAvx2(const unsigned char* w, std::uint32_t* follow) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 1));
    const __m256i f = _mm256_xor_si256(b, Set32(0x80));
    const std::uint32_t cont =
        Bits32(_mm256_cmpeq_epi8(_mm256_and_si256(b, Set32(0xC0)), Set32(0x80)));
    const std::uint32_t two = Bits32(_mm256_cmpgt_epi8(f, Set32(0xBF ^ 0x80)));
    const std::uint32_t three = Bits32(_mm256_cmpgt_epi8(f, Set32(0xDF ^ 0x80)));
    const __m256i never =
        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_and_si256(b, Set32(0xFE)), Set32(0xC0)),
                        _mm256_cmpgt_epi8(f, Set32(0xEF ^ 0x80)));
    const __m256i next_top3 = _mm256_and_si256(next, Set32(0xE0));
    const __m256i overlong = _mm256_and_si256(_mm256_cmpeq_epi8(b, Set32(0xE0)),
                                              _mm256_cmpeq_epi8(next_top3, Set32(0x80)));
    const __m256i surrogate = _mm256_and_si256(_mm256_cmpeq_epi8(b, Set32(0xED)),
                                               _mm256_cmpeq_epi8(next_top3, Set32(0xA0)));
    *follow = cont;
    return !Bits32(_mm256_or_si256(never, _mm256_or_si256(overlong, surrogate))) &&
           ((two << 1 | three << 2) ^ cont) == 0;
}

// CharactersAt on sixteen positions per register.
QNV_CODEC_AVX2 inline void CharactersAtAvx2(const unsigned char* w, std::uint16_t* out) {
    const __m256i six = _mm256_set1_epi16(0x3F);
    for (int half = 0; half < 2; ++half) {
        const unsigned char* at = w + 16 * half;
        const __m256i first = Widen16(at);
        const __m256i second = _mm256_and_si256(Widen16(at + 1), six);
        const __m256i third = _mm256_and_si256(Widen16(at + 2), six);
        const __m256i c2 = _mm256_or_si256(
            _mm256_slli_epi16(_mm256_and_si256(first, _mm256_set1_epi16(0x1F)), 6), second);
        const __m256i c3 = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi16(first, 12), _mm256_slli_epi16(second, 6)), third);
        __m256i c =
            _mm256_blendv_epi8(first, c2, _mm256_cmpgt_epi16(first, _mm256_set1_epi16(0xBF)));
        c = _mm256_blendv_epi8(c, c3, _mm256_cmpgt_epi16(first, _mm256_set1_epi16(0xDF)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * half), c);
    }
}

// The lead bytes (0x81..0xFE) among 32 at p.
QNV_CODEC_AVX2 inline std::uint32_t LeadBits32(const unsigned char* p) {
    const __m256i f =
        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), Set32(0x80));
    return Bits32(_mm256_and_si256(_mm256_cmpgt_epi8(f, _mm256_setzero_si256()),
                                   _mm256_cmpgt_epi8(Set32(0x7F), f)));
}

// The AVX2 forms of the window work.
struct Avx2Vectors {
    static constexpr unsigned kDecodeBytes = 64;
    QNV_CODEC_AVX2 static std::uint64_t Leads(const unsigned char* p) {
        return LeadBits32(p) | std::uint64_t{LeadBits32(p + 32)} << 32;
    }
    QNV_CODEC_AVX2 static bool Good(const unsigned char* w, std::uint32_t* follow) {
        return GoodWindowAvx2(w, follow);
    }
    QNV_CODEC_AVX2 static void Characters(const unsigned char* w, std::uint16_t* out) {
        CharactersAtAvx2(w, out);
    }
};
#endif

#if defined(__SSE2__)
// The SSE2 forms of the window work.
struct Sse2Vectors {
    static constexpr unsigned kDecodeBytes = 32;
    static std::uint64_t Leads(const unsigned char* p) {
        return Bits(::plat::Leads(Flipped(p)), ::plat::Leads(Flipped(p + 16)));
    }
    static bool Good(const unsigned char* w, std::uint32_t* follow) {
        return GoodWindow(w, follow);
    }
    static void Characters(const unsigned char* w, std::uint16_t* out) {
        CharactersAt(w, out);
        CharactersAt(w + 16, out + 16);
    }
};

// Windows of V::kDecodeBytes from i, i at a character's start; a window with a bad pair goes to
// the plain loop. Answers where the windows ended.
template <typename V>
[[gnu::always_inline]] inline std::size_t DecodeLoop(const unsigned char* p, std::size_t n,
                                                     std::size_t i, Sink& sink) {
    const DecodeSteps& steps = Steps();
    const StartTable& starts = Starts();
    while (i + V::kDecodeBytes + 1 <= n) {
        const unsigned read =
            DecodeWindow<V::kDecodeBytes>(p + i, V::Leads(p + i), steps, starts, sink);
        i = read ? i + read : DecodePlain(p, n, i, i + V::kDecodeBytes, sink);
    }
    return i;
}

// Windows of 32 bytes from i, i at a character's start, checked whole (the characters that
// start in the first 28 bytes each end inside the window); a window with anything unusual in
// it goes to the plain loop. Answers where the windows ended.
template <typename V>
[[gnu::always_inline]] inline std::size_t EncodeLoop(std::string_view text, std::size_t i,
                                                     Sink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const EncodeForms& forms = Forms();
    while (i + 34 <= text.size()) {
        std::uint32_t follow;
        if (!V::Good(p + i, &follow)) {
            i = EncodePlain(text, i, i + 28, sink);
            continue;
        }
        alignas(32) std::uint16_t chars[32];
        V::Characters(p + i, chars);
        i += PutWindow(chars, follow, forms, sink);
    }
    return i;
}

std::size_t DecodeWindows(const unsigned char* p, std::size_t n, std::size_t i, Sink& sink) {
    return DecodeLoop<Sse2Vectors>(p, n, i, sink);
}
std::size_t EncodeWindows(std::string_view text, std::size_t i, Sink& sink) {
    return EncodeLoop<Sse2Vectors>(text, i, sink);
}
#endif

#if defined(__x86_64__)
QNV_CODEC_AVX2 std::size_t DecodeWindowsAvx2(const unsigned char* p, std::size_t n, std::size_t i,
                                             Sink& sink) {
    return DecodeLoop<Avx2Vectors>(p, n, i, sink);
}
QNV_CODEC_AVX2 std::size_t EncodeWindowsAvx2(std::string_view text, std::size_t i, Sink& sink) {
    return EncodeLoop<Avx2Vectors>(text, i, sink);
}
#endif

void EncodeFromUtf8(std::string_view text, std::string& out) {
    Sink sink(out);
    std::size_t i = 0;
#if defined(__x86_64__)
    i = UseAvx2() ? EncodeWindowsAvx2(text, i, sink) : EncodeWindows(text, i, sink);
#elif defined(__SSE2__)
    i = EncodeWindows(text, i, sink);
#endif
    EncodePlain(text, i, text.size(), sink);
}

void DecodeToUtf8(std::string_view text, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    Sink sink(out);
    std::size_t i = 0;
#if defined(__x86_64__)
    i = UseAvx2() ? DecodeWindowsAvx2(p, text.size(), i, sink)
                  : DecodeWindows(p, text.size(), i, sink);
#elif defined(__SSE2__)
    i = DecodeWindows(p, text.size(), i, sink);
#endif
    DecodePlain(p, text.size(), i, text.size(), sink);
}

}  // namespace

void SetCodecVectors(CodecVectors vectors) {
    g_sse2_only = vectors == CodecVectors::kSse2;
}

std::u32string Cp950ToUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (i + 1 < text.size() && IsLead(p[i])) {
            // An invalid pair: the lead byte alone is the bad character; the next byte is read
            // afresh (it may be ASCII).
            const char16_t c = PairChar(p[i], p[i + 1]);
            out += c ? c : kBad;
            i += c ? 2 : 1;
            continue;
        }
        out += SingleChar(p[i]);
        ++i;
    }
    return out;
}

std::string Cp950ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2 + 16);
    DecodeToUtf8(text, out);
    return out;
}

std::string Utf32ToCp950(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) {
        char buf[2];
        out.append(buf, PutCode(buf, c));
    }
    return out;
}

std::string Utf8ToCp950(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    EncodeFromUtf8(text, out);
    return out;
}

std::u32string Utf8ToUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += NextUtf8(text, i);
    return out;
}

std::size_t Big5CutLength(std::string_view text, std::size_t max_bytes) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = Big5CharLen(text, i);
        if (i + n > max_bytes) break;
        i += n;
    }
    return i;
}

}  // namespace plat

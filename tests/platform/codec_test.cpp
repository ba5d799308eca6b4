#include "plat/codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include "core/codec_isa.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s += static_cast<char>(c);
    return s;
}

// Cells where Big5 tables disagree: these are the mappings CP950 uses.
struct Cell {
    int code;
    char32_t unicode;
};
const Cell kCells[] = {
    {0xA145, 0x2027}, {0xA14E, 0xFE51}, {0xA1C2, 0x00AF}, {0xA1E3, 0xFF5E}, {0xA241, 0x2215},
    {0xA242, 0xFE68}, {0xA244, 0xFFE5}, {0xA246, 0xFFE0}, {0xA3E1, 0x20AC}, {0xF9D6, 0x7881},
    {0xF9FE, 0x2593}, {0xB35C, 0x8A31}, {0xA440, 0x4E00},
};

TEST(Codec, DisputedCellsRoundTrip) {
    for (const Cell& c : kCells) {
        std::string big5 = Bytes({c.code >> 8, c.code & 0xFF});
        std::u32string u = plat::Cp950ToUtf32(big5);
        ASSERT_EQ(u.size(), 1u) << std::hex << c.code;
        EXPECT_EQ(u[0], c.unicode) << std::hex << c.code;
        EXPECT_EQ(plat::Utf32ToCp950(u), big5) << std::hex << c.code;
    }
}

TEST(Codec, Utf8BothWays) {
    EXPECT_EQ(plat::Cp950ToUtf8("確定離開遊戲！"),
              "\xE7\xA2\xBA\xE5\xAE\x9A\xE9\x9B\xA2\xE9\x96\x8B"
              "\xE9\x81\x8A\xE6\x88\xB2\xEF\xBC\x81");
    EXPECT_EQ(plat::Utf8ToCp950("\xE8\xA8\xB1 ok"), Bytes({0xB3, 0x5C, ' ', 'o', 'k'}));
    EXPECT_EQ(plat::Cp950ToUtf8(Bytes({0xB3, 0x5C, '\\'})), "\xE8\xA8\xB1\\");
}

TEST(Codec, BadInputNeverOverreads) {
    // A lead byte cut at the end.
    EXPECT_EQ(plat::Cp950ToUtf32(Bytes({'a', 0xA4})), (std::u32string{U'a', 0xFFFD}));
    // An invalid pair: the lead byte is bad, the following ASCII survives.
    EXPECT_EQ(plat::Cp950ToUtf32(Bytes({0xA4, ' ', 'A'})), (std::u32string{0xFFFD, U' ', U'A'}));
    EXPECT_EQ(plat::Cp950ToUtf32(Bytes({0xFF})), (std::u32string{0xFFFD}));
    // Broken UTF-8 and characters Big5 cannot hold.
    EXPECT_EQ(plat::Utf8ToCp950("\xE8\xA8"), "??");
    EXPECT_EQ(plat::Utf8ToCp950("\xC0\xAF"), "??");
    EXPECT_EQ(plat::Utf8ToCp950("\xF0\x9F\x98\x80"), "?");
    EXPECT_EQ(plat::Cp950ToUtf8(""), "");
    // Every byte that is no UTF-8 stands for itself alone; what follows it is read afresh.
    EXPECT_EQ(plat::Utf8ToUtf32("\xE8\xA8\xB1"), (std::u32string{0x8A31}));
    EXPECT_EQ(plat::Utf8ToUtf32("\xE8\xA8"
                                "A"),
              (std::u32string{0xFFFD, 0xFFFD, U'A'}));
    EXPECT_EQ(plat::Utf8ToUtf32("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));
    EXPECT_EQ(plat::Utf8ToUtf32("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));
}

// The same conversions done the slow way, one character at a time through the C library's
// converter: what the codec's tables must answer.
class Reference {
public:
    Reference()
        : to32_(iconv_open("UTF-32LE", "CP950")), from32_(iconv_open("CP950", "UTF-32LE")) {}
    ~Reference() {
        iconv_close(to32_);
        iconv_close(from32_);
    }
    bool ok() const { return to32_ != Bad() && from32_ != Bad(); }

    std::u32string Decode(const std::string& text) {
        std::u32string out;
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char b = static_cast<unsigned char>(text[i]);
            if (b >= 0x81 && b <= 0xFE && i + 1 < text.size()) {
                char32_t c = One(text.data() + i, 2);
                out += c;
                i += c == 0xFFFD ? 1 : 2;
            } else {
                out += b < 0x80 ? b : One(text.data() + i, 1);
                i += 1;
            }
        }
        return out;
    }
    std::string Encode(const std::u32string& text) {
        std::string out;
        for (char32_t c : text) {
            if (c < 0x80) {
                out += static_cast<char>(c);
                continue;
            }
            iconv(from32_, nullptr, nullptr, nullptr, nullptr);
            char32_t in = c;
            char* src = reinterpret_cast<char*>(&in);
            std::size_t left = 4;
            char buf[8];
            char* dst = buf;
            std::size_t room = sizeof buf;
            if (iconv(from32_, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left)
                out += '?';
            else
                out.append(buf, sizeof buf - room);
        }
        return out;
    }
    static std::string Utf8(const std::u32string& text) {
        std::string out;
        for (char32_t c : text) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | c >> 6);
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | c >> 12);
                out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

private:
    static iconv_t Bad() { return reinterpret_cast<iconv_t>(-1); }
    char32_t One(const char* p, std::size_t n) {
        iconv(to32_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(p);
        std::size_t left = n;
        char32_t out[2];
        char* dst = reinterpret_cast<char*>(out);
        std::size_t room = sizeof out;
        if (iconv(to32_, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left ||
            room != 4)
            return 0xFFFD;
        return out[0];
    }
    iconv_t to32_, from32_;
};

// The codec's fast loops come in the processor's best vector code and in SSE2: the tests of
// long texts run both.
class CodecVectorsTest : public ::testing::TestWithParam<plat::CodecVectors> {
protected:
    void SetUp() override { plat::SetCodecVectors(GetParam()); }
    void TearDown() override { plat::SetCodecVectors(plat::CodecVectors::kBest); }
};

INSTANTIATE_TEST_SUITE_P(Vectors, CodecVectorsTest,
                         ::testing::Values(plat::CodecVectors::kBest, plat::CodecVectors::kSse2));

TEST_P(CodecVectorsTest, EveryPairAndByteAsTheConverterReadsThem) {
    Reference ref;
    ASSERT_TRUE(ref.ok());
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        // A row of pairs in one text: lead + trail for every trail, each followed by 'z' so
        // that a bad pair's second byte is read afresh before the next pair.
        std::string row;
        for (int trail = 0; trail <= 0xFF; ++trail)
            row += Bytes({lead, trail, 'z'});
        const std::u32string want = ref.Decode(row);
        EXPECT_EQ(plat::Cp950ToUtf32(row), want) << std::hex << lead;
        EXPECT_EQ(plat::Cp950ToUtf8(row), Reference::Utf8(want)) << std::hex << lead;
        // The byte alone, and at the very end of a long text (past the codec's windows).
        const std::string alone = Bytes({lead});
        EXPECT_EQ(plat::Cp950ToUtf32(alone), ref.Decode(alone)) << std::hex << lead;
        const std::string last = std::string(40, 'a') + alone;
        EXPECT_EQ(plat::Cp950ToUtf8(last), Reference::Utf8(ref.Decode(last))) << std::hex << lead;
    }
}

TEST_P(CodecVectorsTest, EveryCharacterAsTheConverterWritesIt) {
    Reference ref;
    ASSERT_TRUE(ref.ok());
    std::u32string all;
    for (char32_t c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) all += c;
    for (char32_t c : {0x10000u, 0x1F600u, 0x10FFFFu, 0x110000u, 0xD800u, 0xDFFFu})
        all += c;
    const std::string want = ref.Encode(all);
    EXPECT_EQ(plat::Utf32ToCp950(all), want);
    // Through UTF-8 (every character here is valid UTF-8 but the last three).
    all.resize(all.size() - 3);
    std::string utf8;
    for (char32_t c : all) {
        if (c < 0x10000) {
            utf8 += Reference::Utf8(std::u32string(1, c));
        } else {
            utf8 += static_cast<char>(0xF0 | c >> 18);
            utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    EXPECT_EQ(plat::Utf8ToCp950(utf8), ref.Encode(all));
}

TEST_P(CodecVectorsTest, TrickyCells) {
    const struct {
        const char* what;
        std::string cp950;
        std::u32string unicode;
    } cases[] = {
        // The trail byte of 許 is a backslash: it belongs to the character.
        {"trail 0x5C", Bytes({0xB3, 0x5C, '\\', 0xB3, 0x5C}), {0x8A31, U'\\', 0x8A31}},
        {"trail 0x40", Bytes({0xA4, 0x40}), {0x4E00}},
        {"lead cut at the end", Bytes({'x', 0xB3}), {U'x', 0xFFFD}},
        {"lead, then ASCII below the trails",
         Bytes({0xA4, ' ', 0xA4, 0x0A}),
         {0xFFFD, U' ', 0xFFFD, U'\n'}},
        {"lead, then ASCII that is a trail", Bytes({0xA4, 'A'}), {0x4E59}},
        {"lead, then an unused trail", Bytes({0xA3, 0xFE, 'b'}), {0xFFFD, 0xFFFD, U'b'}},
        {"three leads", Bytes({0xA4, 0xA4, 0xA4}), {0x4E2D, 0xFFFD}},
        {"0x80 and 0xFF alone", Bytes({0x80, 0xFF}), {0x80, 0xFFFD}},
    };
    Reference ref;
    for (const auto& c : cases) {
        EXPECT_EQ(plat::Cp950ToUtf32(c.cp950), c.unicode) << c.what;
        EXPECT_EQ(ref.Decode(c.cp950), c.unicode) << c.what;
        // At every place of the codec's windows.
        for (std::size_t pad = 0; pad < 72; ++pad) {
            const std::string text = std::string(pad, 'a') + c.cp950 + std::string(70, 'b');
            ASSERT_EQ(plat::Cp950ToUtf8(text), Reference::Utf8(ref.Decode(text)))
                << c.what << " " << pad;
        }
    }
    // Characters without a CP950 code, among ones with.
    EXPECT_EQ(plat::Utf8ToCp950("\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80\xE2\x82\xAC"),
              Bytes({'?', 0xA4, 0x40, '?', 0xA3, 0xE1}));
    EXPECT_EQ(plat::Utf32ToCp950(std::u32string{0x00E9, 0x4E00, 0x1F600, 0x20AC}),
              Bytes({'?', 0xA4, 0x40, '?', 0xA3, 0xE1}));
}

// Random texts with every kind of good and bad sequence, long enough for the fast loops and
// cut at every length, against the slow way.
TEST_P(CodecVectorsTest, RandomTextsAgreeWithTheConverter) {
    Reference ref;
    std::mt19937 rng(950);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        std::string big5;
        const int length = pick(3) == 0 ? pick(20) : 16 + pick(200);
        while (static_cast<int>(big5.size()) < length) {
            switch (pick(8)) {
                case 0:
                    big5 += static_cast<char>(pick(128));
                    break;
                case 1:
                    big5 += static_cast<char>(0x80 + pick(128));  // any high byte
                    break;
                case 2:
                    big5 += Bytes({0xB3, 0x5C});
                    break;
                default:
                    big5 +=
                        Bytes({0xA4 + pick(0x36), pick(2) ? 0x40 + pick(0x3F) : 0xA1 + pick(0x5E)});
                    break;
            }
        }
        const std::u32string want = ref.Decode(big5);
        ASSERT_EQ(plat::Cp950ToUtf8(big5), Reference::Utf8(want)) << round;
        ASSERT_EQ(plat::Cp950ToUtf32(big5), want) << round;

        // UTF-8 with cut, overlong and stray bytes, surrogates and characters beyond CP950.
        std::string utf8 = Reference::Utf8(want);
        for (int k = pick(4); k > 0; --k) {
            const std::size_t at =
                utf8.empty() ? 0 : static_cast<std::size_t>(pick(static_cast<int>(utf8.size())));
            static const char* const kOdd[] = {"\x80",         "\xE8\xA8",         "\xC0\xAF",
                                               "\xED\xA0\x80", "\xF0\x9F\x98\x80", "\xF8",
                                               "\xC3\xA9"};
            utf8.insert(at, kOdd[pick(7)]);
        }
        // Each invalid byte is one U+FFFD (Utf8ToUtf32 is tested apart), which CP950 writes
        // as '?'.
        ASSERT_EQ(plat::Utf8ToCp950(utf8), ref.Encode(plat::Utf8ToUtf32(utf8))) << round;
    }
}

TEST(Codec, CutsOnWholeCharacters) {
    const std::string text = Bytes({'a', 0xB3, 0x5C, 'b', 0xA4});
    struct Case {
        std::size_t max;
        std::size_t expect;
    };
    for (Case c :
         {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{9, 5}})
        EXPECT_EQ(plat::Big5CutLength(text, c.max), c.expect) << c.max;
    EXPECT_EQ(plat::Big5CharLen(text, 4), 1u);  // a lone lead byte at the end is one byte
}

}  // namespace

#include "plat/codec.h"

#include <gtest/gtest.h>

#include <string>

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

/*
 * Checks the reading side of the messages: ReadInt's atoi-like parsing with clamping,
 * IsDigitString, CutBig5, and GameMessage::Cut, which copies a received text into a work StrBuf
 * and splits it into an id and fields or, for some ids, keeps a whole free-text rest. FieldReader
 * steps through a cut message's fields from a start index, and WordReader takes blank-separated
 * words from a plain string. Out-of-range reads give 0 or empty throughout rather than failing.
 */
#include "GameMessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// work and m are declared before ok, and members are built in declaration order, so both exist
// before ok's initialiser calls m.Cut with them.
struct Cut {
    StrBuf work;
    GameMessage m;
    bool ok;
    explicit Cut(const std::string& text) : ok(m.Cut(work, text.data(), text.size())) {}
};

// Copies every field into strings so one vector comparison shows the whole split on failure.
std::vector<std::string> Fields(const GameMessage& m) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < m.FieldCount(); ++i)
        out.emplace_back(m.Field(i));
    return out;
}

// Values beyond int range clamp to INT_MAX or INT_MIN instead of wrapping, leading zeros do not
// count toward overflow, and only one sign is taken, so "--1" reads 0.
TEST(ReadInt, ReadsLikeAtoi) {
    struct Case {
        const char* text;
        int value;
    } const cases[] = {
        {"0", 0},
        {"49", 49},
        {"-1", -1},
        {"+7", 7},
        {" \t12", 12},
        {"12a", 12},
        {"2a", 2},
        {"a2", 0},
        {"", 0},
        {"-", 0},
        {"--1", 0},
        {"\xB3\x5C", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
        {"00000000000000000000042", 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadInt(c.text), c.value) << c.text;
}

// A null pointer is not a digit string, while the empty string is.
TEST(IsDigitString, Cases) {
    EXPECT_FALSE(IsDigitString(nullptr));
    EXPECT_TRUE(IsDigitString(""));
    EXPECT_TRUE(IsDigitString("0123456789"));
    EXPECT_FALSE(IsDigitString("12a"));
    EXPECT_FALSE(IsDigitString("-1"));
    EXPECT_FALSE(IsDigitString(" 1"));
}

// With a limit of 3, the two-byte character at bytes 2 and 3 would be split, so the cut keeps only
// "ab"; a lead byte with no byte after it is counted as one byte.
TEST(CutBig5, KeepsWholeCharacters) {
    EXPECT_EQ(CutBig5("abc", 79), "abc");
    EXPECT_EQ(CutBig5("ab\xB3\x5C", 3), "ab");
    EXPECT_EQ(CutBig5("ab\xB3\x5C", 4), "ab\xB3\x5C");
    EXPECT_EQ(CutBig5("ab\xB3", 3), "ab\xB3");  // a lone lead byte at the end is one byte
}

// Id 209 splits into fields, so nothing is left as rest; Int reads each field by index.
TEST(GameMessage, FieldsOfAHit) {
    Cut c("209 1 0 49 0 300 0 0");
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.m.Id(), 209);
    EXPECT_EQ(Fields(c.m), (std::vector<std::string>{"1", "0", "49", "0", "300", "0", "0"}));
    EXPECT_EQ(c.m.Int(0), 1);
    EXPECT_EQ(c.m.Int(2), 49);
    EXPECT_EQ(c.m.Int(4), 300);
    EXPECT_TRUE(c.m.Rest().empty());
}

// Any index past the last field, even 100000, reads 0 and empty instead of failing.
TEST(GameMessage, MissingFieldsReadZeroAndEmpty) {
    Cut c("212 3");
    EXPECT_EQ(c.m.FieldCount(), 1u);
    EXPECT_TRUE(c.m.Has(0));
    EXPECT_FALSE(c.m.Has(1));
    EXPECT_EQ(c.m.Int(1), 0);
    EXPECT_EQ(c.m.Field(1), "");
    EXPECT_EQ(c.m.Int(100000), 0);
}

// These ids keep everything after the id and its one blank as the rest, inner double blanks and
// trailing blanks included, and split no fields; a bare id gives an empty rest.
TEST(GameMessage, FreeTextKeepsTheRestWhole) {
    struct Case {
        const char* text;
        int id;
        const char* rest;
    } const cases[] = {
        {"149 1001 hi  there ", 149, "1001 hi  there "},
        {"136 \xA8\x74\xB2\xCE  \xA4\xBD\xA7\x69", 136, "\xA8\x74\xB2\xCE  \xA4\xBD\xA7\x69"},
        {"147 0 1001 name text", 147, "0 1001 name text"},
        {"148", 148, ""},
        {"179 1001 3", 179, "1001 3"},
        {"186 anything goes", 186, "anything goes"},
    };
    for (const Case& t : cases) {
        Cut c(t.text);
        EXPECT_EQ(c.m.Id(), t.id);
        EXPECT_EQ(c.m.Rest(), t.rest);
        EXPECT_EQ(c.m.FieldCount(), 0u);
    }
}

// Id 137 takes a single word: field 0 ends at the first blank and the rest of the text is dropped.
TEST(GameMessage, OneWordTextsEndAtTheirFirstBlank) {
    Cut c("137 jackpot  today");
    EXPECT_EQ(c.m.Id(), 137);
    EXPECT_EQ(c.m.Field(0), "jackpot");
    EXPECT_TRUE(c.m.Rest().empty());
}

// Of 300 numbers only the first 256 become fields, so index 255 holds 255 and index 256 reads 0
// like a missing field.
TEST(GameMessage, KeepsAtMost256Fields) {
    std::string text = "247";
    for (int i = 0; i < 300; ++i)
        text += " " + std::to_string(i);
    Cut c(text);
    EXPECT_EQ(c.m.FieldCount(), 256u);
    EXPECT_EQ(c.m.Int(255), 255);
    EXPECT_EQ(c.m.Int(256), 0);
}

// Every odd text still cuts successfully; runs of blanks between or after words add no empty
// fields, as the 209 row with spread-out blanks shows with 2 fields.
TEST(GameMessage, OddTexts) {
    struct Case {
        std::string text;
        int id;
        std::size_t fields;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"128", 128, 0},
        {" 209 1 0", 0, 3},                        // a leading blank leaves an empty id word
        {"209abc 1", 209, 1},                      // the id reads like atoi
        {"x 1 2", 0, 2},                           // not a number
        {std::string("209 1\0 2 3", 10), 209, 1},  // the copy ends at an embedded NUL
        {"209    1     2   ", 209, 2},
        {"254 \xB3\x5C", 254, 1},
    };
    for (const Case& t : cases) {
        Cut c(t.text);
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.m.Id(), t.id) << t.text;
        EXPECT_EQ(c.m.FieldCount(), t.fields) << t.text;
    }
}

// "131 " plus kMaxText - 4 bytes is exactly kMaxText bytes and is accepted as one field; four more
// bytes are refused, leaving id 0 and no fields.
TEST(GameMessage, TextLongerThanTheReceiveBufferIsRefused) {
    Cut fits("131 " + std::string(GameMessage::kMaxText - 4, 'a'));
    EXPECT_TRUE(fits.ok);
    EXPECT_EQ(fits.m.Field(0).size(), GameMessage::kMaxText - 4);
    Cut over("131 " + std::string(GameMessage::kMaxText, 'a'));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.m.Id(), 0);
    EXPECT_EQ(over.m.FieldCount(), 0u);
}

// Only the given length is read, so 7 bytes parse as "209 1 0"; a null text with a nonzero length
// fails, while a null text of length 0 cuts as empty with id 0.
TEST(GameMessage, OnlyTheGivenBytesAreRead) {
    const char text[] = "209 1 0 49 0 300";
    StrBuf work;
    GameMessage m;
    ASSERT_TRUE(m.Cut(work, text, 7));  // "209 1 0"
    EXPECT_EQ(m.FieldCount(), 2u);
    EXPECT_EQ(m.Int(1), 0);
    EXPECT_FALSE(m.Cut(work, nullptr, 3));
    EXPECT_TRUE(m.Cut(work, nullptr, 0));
    EXPECT_EQ(m.Id(), 0);
}

// The second cut replaces the first one's rest and fields instead of adding to them.
TEST(GameMessage, CuttingAgainForgetsTheLastMessage) {
    StrBuf work;
    GameMessage m;
    std::string a = "149 1001 hello", b = "212 1 0";
    m.Cut(work, a.data(), a.size());
    m.Cut(work, b.data(), b.size());
    EXPECT_EQ(m.Id(), 212);
    EXPECT_TRUE(m.Rest().empty());
    EXPECT_EQ(m.FieldCount(), 2u);
}

// Starting at field 1 of 3 leaves 2; past the end, Int gives 0, Word gives empty and Index stays
// at 3; a start beyond the fields leaves nothing to read.
TEST(FieldReader, StopsAtTheLastField) {
    Cut c("154 1 2 3");
    FieldReader r(c.m, 1);
    EXPECT_EQ(r.Left(), 2u);
    EXPECT_EQ(r.Int(), 2);
    EXPECT_EQ(r.Word(), "3");
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Word(), "");
    EXPECT_EQ(r.Index(), 3u);
    FieldReader far(c.m, 99);
    EXPECT_EQ(far.Left(), 0u);
    EXPECT_EQ(far.Int(), 0);
}

// Next skips runs of blanks before each word; Remainder is the text after the last word taken and
// its blanks, with inner spacing kept, and is empty when only blanks are left.
TEST(WordReader, WordsAndRemainder) {
    WordReader w("  0 1001  name the  text ");
    EXPECT_EQ(w.Next(), "0");
    EXPECT_EQ(w.Next(), "1001");
    EXPECT_EQ(w.Next(), "name");
    EXPECT_EQ(w.Remainder(), "the  text ");
    WordReader one("1001");
    EXPECT_EQ(one.Next(), "1001");
    EXPECT_EQ(one.Remainder(), "");
    EXPECT_EQ(one.Next(), "");
    WordReader blanks("   ");
    EXPECT_EQ(blanks.Next(), "");
    EXPECT_EQ(blanks.Remainder(), "");
}

}  // namespace

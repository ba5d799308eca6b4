/*
 * Tests a fixed-size text buffer. Format replaces the text and AppendFormat adds to it, and both
 * return false when the result does not fit, keeping the longest prefix that ends on a whole
 * character. Tokenize keeps a copy of its source in the buffer and cuts only at the first
 * delimiter. Split is static and cuts a caller's string in place at runs of delimiters, storing at
 * most kMaxFields pointers.
 */
#include "StrBuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StrBuf, FormatReplacesAndAppendFormatAppends) {
    StrBuf b;
    EXPECT_STREQ(b.c_str(), "");
    EXPECT_TRUE(b.Format("%d %d", 213, 2));
    EXPECT_STREQ(b.c_str(), "213 2");
    EXPECT_EQ(b.length(), 5u);
    EXPECT_TRUE(b.AppendFormat(" %d", -1));
    EXPECT_STREQ(b.c_str(), "213 2 -1");
    EXPECT_TRUE(b.Format("%d", 127));
    EXPECT_STREQ(b.c_str(), "127");
    EXPECT_EQ(b.length(), 3u);
}

TEST(StrBuf, LongestTextFits) {
    StrBuf b;
    // kSize - 1 bytes leave one byte for the terminator, so this is the longest text that still
    // returns true.
    std::string max(StrBuf::kSize - 1, 'a');
    EXPECT_TRUE(b.Format("%s", max.c_str()));
    EXPECT_EQ(b.length(), StrBuf::kSize - 1);
}

// An over-long text is cut on a whole character and reported, so that it is never sent.
TEST(StrBuf, OverLongTextIsCutOnAWholeCharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t kept;
    };
    std::string ascii(5000, 'a');
    // 4094 ASCII bytes then a Big5 pair: byte 4095 would split the pair.
    std::string pairAcross = std::string(4094, 'a') + "\xB3\x5C" + "zz";
    // Big5 pairs only, with the 0x5C trail byte: 4094 bytes of whole pairs fit.
    std::string pairs;
    while (pairs.size() < 5000)
        pairs += "\xB3\x5C";
    // Worked cuts: plain ASCII keeps 4095 bytes; in pairAcross the pair's lead byte would be byte
    // 4095, so it is dropped with its partner and 4094 remain; pairs-only text keeps 2047 whole
    // pairs, also 4094 bytes.
    const Case cases[] = {
        {"ascii", ascii, 4095},
        {"pair across the end", pairAcross, 4094},
        {"pairs", pairs, 4094},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrBuf b;
        EXPECT_FALSE(b.Format("%s", c.text.c_str()));
        EXPECT_EQ(b.length(), c.kept);
        EXPECT_EQ(std::string(b.c_str()), c.text.substr(0, c.kept));
    }
}

TEST(StrBuf, AppendFormatStopsAtTheEnd) {
    StrBuf b;
    // 4090 bytes leave room for five more before the 4095 limit: the blank and two two-byte
    // characters fill four of them, and the third character would need two, so it is dropped whole
    // and false is returned.
    ASSERT_TRUE(b.Format("%s", std::string(4090, 'x').c_str()));
    EXPECT_FALSE(b.AppendFormat(" %s", "\xA4\x40\xA4\x40\xA4\x40"));
    EXPECT_EQ(b.length(), 4090u + 1 + 4);  // the blank and two whole characters
    // The buffer is already at 4095 bytes, so not even one digit fits and the length is unchanged.
    EXPECT_FALSE(b.AppendFormat("%d", 12345));
    EXPECT_EQ(b.length(), 4095u);
}

TEST(StrBuf, TokenizeCutsAtTheFirstDelimiter) {
    struct Case {
        const char* text;
        const char* token;
        const char* rest;  // null: nothing follows
    };
    const Case cases[] = {
        {"209 1 0 49", "209", "1 0 49"}, {"149 1001  two  blanks", "149", "1001  two  blanks"},
        {"128", "128", nullptr},         {"173 ", "173", nullptr},
        {" 209 1", "", "209 1"},         {"", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StrBuf b;
        std::string text = c.text;
        // A non-null starting value shows that Tokenize really writes null when nothing follows
        // the token, rather than leaving the old value.
        char* rest = reinterpret_cast<char*>(1);
        // Only the first delimiter is consumed: a leading blank gives an empty token, a trailing
        // blank gives a null rest, and double blanks later on stay in rest.
        char* token = b.Tokenize(text.data(), " ", &rest);
        ASSERT_NE(token, nullptr);
        EXPECT_STREQ(token, c.token);
        if (c.rest)
            EXPECT_STREQ(rest, c.rest);
        else
            EXPECT_EQ(rest, nullptr);
        EXPECT_STREQ(b.c_str(), c.text);  // the buffer holds the whole source
    }
    StrBuf b;
    char* rest = reinterpret_cast<char*>(1);
    // A null source gives a null token and also clears rest.
    EXPECT_EQ(b.Tokenize(nullptr, " ", &rest), nullptr);
    EXPECT_EQ(rest, nullptr);
}

TEST(StrBuf, TokenizeCopiesAtMost4095Bytes) {
    StrBuf b;
    // The copy stops before the pair that would cross byte 4095, but rest is still found in the
    // source past the blank.
    std::string text = std::string(4094, 'a') + "\xB3\x5C" + " 1";
    char* rest = nullptr;
    b.Tokenize(text.data(), " ", &rest);
    EXPECT_EQ(b.length(), 4094u);
    EXPECT_STREQ(rest, "1");
}

TEST(StrBuf, SplitAtRunsOfDelimiters) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"1 0 49 0 300 0 0", {"1", "0", "49", "0", "300", "0", "0"}},
        {"  a   b  ", {"a", "b"}},
        {"", {}},
        {"   ", {}},
        {"\xB3\x5C \xA4\x40", {"\xB3\x5C", "\xA4\x40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        char* fields[StrBuf::kMaxFields];
        // Split writes terminators into text, so it gets a writable copy, and the fields point
        // into that copy.
        std::size_t n = StrBuf::Split(text.data(), fields, " ");
        ASSERT_EQ(n, c.fields.size());
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(fields[i], c.fields[i]);
    }
    char* fields[1];
    EXPECT_EQ(StrBuf::Split(nullptr, fields, " "), 0u);
}

TEST(StrBuf, SplitKeepsAtMost256Fields) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += std::to_string(i) + " ";
    // One spare slot holding null detects any store past kMaxFields; 300 numbers are offered and
    // only the first 256 are kept.
    char* fields[StrBuf::kMaxFields + 1];
    fields[StrBuf::kMaxFields] = nullptr;
    EXPECT_EQ(StrBuf::Split(text.data(), fields, " "), 256u);
    EXPECT_STREQ(fields[255], "255");
    EXPECT_EQ(fields[StrBuf::kMaxFields], nullptr);  // nothing stored beyond the room given
}

}  // namespace

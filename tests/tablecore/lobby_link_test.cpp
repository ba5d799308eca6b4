/*
 * Tests the lobby-link parsing helpers on hand-built input. ProcParameterText reads a room
 * parameter line into a ServerInfo and a PinchSetting. LobbyText keeps a stored answer,
 * ParseEmotionAnswer splits an answer into slot and text, and ParseIdList fills a set of ids.
 * Params builds the parameter line, Apply runs the parser on fresh records and flattens the fields
 * into a ParamResult, and ExpectSame compares two results. The last test writes the globals
 * g_PinchSetting and g_SeatCtrl before calling ResetLobbyRecords, which must overwrite them.
 */
#include "LobbyLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TableState.h"

namespace {

// 60 tokens: token i is "1000+i", except the ones a case sets.
std::string Params(const std::vector<std::pair<int, std::string>>& set, const char* sep = " ",
                   int count = 60) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string tok = std::to_string(1000 + i);
        // When a position appears twice in set, the later pair wins, because tok is overwritten on
        // each match.
        for (const auto& [n, v] : set)
            if (n == i) tok = v;
        // The separator goes before every token but the first, so the line has no leading or
        // trailing separator; a count of 8 gives tokens 0 to 7 only.
        if (i) text += sep;
        text += tok;
    }
    return text;
}

// Every member is an int in a fixed order, and ExpectSame compares two results as raw bytes; a
// member of another type would change what that comparison checks.
struct ParamResult {
    int tableSize, minBet, maxBet;
    int pointMin, pointMax, pointStart, countMin, countMax, countStart, lockMask;
    int o0, o1, o2;
};

// Each call starts from default-built records, so a field the text does not reach comes back at
// its default; ok receives the parser's return only when it is given.
ParamResult Apply(const std::string& text, bool* ok = nullptr) {
    PinchSetting pinch;
    ServerInfo room;
    bool r = ProcParameterText(text, pinch, room);
    if (ok) *ok = r;
    // This aggregate order must match ParamResult's member order, or the values land in the wrong
    // fields.
    return {room.tableSize,   room.minBet,      room.maxBet,     pinch.pointMin,   pinch.pointMax,
            pinch.pointStart, pinch.countMin,   pinch.countMax,  pinch.countStart, pinch.lockMask,
            pinch.options[0], pinch.options[1], pinch.options[2]};
}

void ExpectSame(const ParamResult& a, const ParamResult& b, const char* what) {
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what;
}

TEST(ProcParameter, TokensSetRoomAndAutoPlayValues) {
    std::vector<std::pair<int, std::string>> tokens = {
        {8, "1"},  {11, "100"}, {12, "5000"}, {18, "桌名"}, {44, "13"}, {45, "20"}, {46, "15"},
        {47, "1"}, {48, "8"},   {49, "3"},    {50, "6"},    {51, "1"},  {52, "0"},  {53, "2"}};
    // Positions 8, 11 and 12 give tableSize, minBet and maxBet, and 44 to 50 give the point, count
    // and lock values in order, so token 44 "13" becomes pointMin.
    ParamResult want{1, 100, 5000, 13, 20, 15, 1, 8, 3, 6, 1, 0, 0};
    ExpectSame(Apply(Params(tokens)), want, "blanks");
    ExpectSame(Apply(Params(tokens, "\t")), want, "tabs");
    // tokens[3] is position 18, and changing its text leaves want unchanged, so position 18 feeds
    // none of the compared fields.
    tokens[3].second = "x";
    ExpectSame(Apply("  \t" + Params(tokens, " \t  ") + "\t "), want, "runs of blanks and tabs");
}

TEST(ProcParameter, MissingTokensKeepTheirValues) {
    PinchSetting fresh;
    ServerInfo room0;
    ParamResult start{room0.tableSize,
                      room0.minBet,
                      room0.maxBet,
                      fresh.pointMin,
                      fresh.pointMax,
                      fresh.pointStart,
                      fresh.countMin,
                      fresh.countMax,
                      fresh.countStart,
                      fresh.lockMask,
                      0,
                      0,
                      0};
    ExpectSame(Apply(Params({}, " ", 8)), start, "8 tokens");
    // Only 45 tokens (0 to 44) are given: token 12 keeps its built value 1000 + 12 = 1012 as
    // maxBet, and everything from 45 on stays at its default.
    ParamResult r = Apply(Params({{8, "0"}, {11, "50"}, {44, "14"}}, " ", 45));
    EXPECT_EQ(r.tableSize, 4);
    EXPECT_EQ(r.minBet, 50);
    EXPECT_EQ(r.maxBet, 1012);
    EXPECT_EQ(r.pointMin, 14);
    EXPECT_EQ(r.pointMax, fresh.pointMax);  // token 45 missing
    // Tokens past 59 are not read; a non-number reads as 0 like atoi.
    r = Apply(Params({{44, "abc"}, {51, "1x"}}) + " 77 88");
    EXPECT_EQ(r.pointMin, 0);
    EXPECT_EQ(r.o0, 1);
    bool ok = true;
    // Text with no characters at all is the only input here that makes the parser return false.
    Apply("", &ok);
    EXPECT_FALSE(ok);
    Apply(" \t ", &ok);  // blanks only: no token, nothing changes
    EXPECT_TRUE(ok);
}

// Store keeps at most 4095 bytes and never cuts inside a character, so the result stops short of
// 4095 when a character would straddle the limit and reaches 4095 when one ends exactly there.
TEST(LobbyText, AnswersAreCutOnAWholeCharacter) {
    LobbyText t;
    EXPECT_TRUE(t.empty());
    // The given length includes the terminating zero, and the stored text ends at that zero.
    t.Store("abc", 4);  // with its zero
    EXPECT_STREQ(t.c_str(), "abc");
    t.Store("xyz", 2);
    EXPECT_STREQ(t.c_str(), "xy");
    std::string big(4094, 'a');
    big += "區區";  // the second character would pass 4095 bytes
    t.Store(big.data(), big.size());
    EXPECT_EQ(std::strlen(t.c_str()), 4094u);
    big = std::string(4093, 'a') + "區區";
    t.Store(big.data(), big.size());
    EXPECT_EQ(std::strlen(t.c_str()), 4095u);
    // A null pointer empties the text, whatever length comes with it.
    t.Store(nullptr, 10);
    EXPECT_TRUE(t.empty());
}

struct EmotionCase {
    std::string answer;
    bool ok;
    int slot;
    const char* text;
};

// A number from 1 to 14 selects slot number minus one, and the text after the single separating
// blank is kept as it is, inner and trailing blanks included.
TEST(EmotionAnswer, NumberThenText) {
    const EmotionCase cases[] = {
        {"3 hello  world ", true, 2, "hello  world "},
        {"1 開心", true, 0, "開心"},
        {"14 x", true, 13, "x"},
        // Numbers that name no text are dropped, the ends of the int range included.
        {"0 x", false, 0, ""},
        {"15 x", false, 0, ""},
        {"-1 x", false, 0, ""},
        {"-2147483648 x", false, 0, ""},
        {"-99999999999 x", false, 0, ""},
        {"2147483647 x", false, 0, ""},
        {"99999999999 x", false, 0, ""},
        {"  2 x", true, 1, "x"},
        {"3", false, 0, ""},
        {"3 ", false, 0, ""},
        {"", false, 0, ""},
        {"   ", false, 0, ""},
    };
    for (const auto& c : cases) {
        // The slot starts at 99 so that a successful parse is seen to write it; on failure slot
        // and text are not checked.
        int slot = 99;
        std::string text;
        bool ok = ParseEmotionAnswer(c.answer.data(), c.answer.size(), &slot, &text);
        EXPECT_EQ(ok, c.ok) << c.answer;
        if (ok) {
            EXPECT_EQ(slot, c.slot) << c.answer;
            EXPECT_EQ(text, c.text) << c.answer;
        }
    }
    // The kept 511 bytes include the leading "5 ", so 511 - 2 = 509 bytes of text remain.
    std::string longer = "5 " + std::string(1000, 'z');
    int slot = 0;
    std::string text;
    ASSERT_TRUE(ParseEmotionAnswer(longer.data(), longer.size(), &slot, &text));
    EXPECT_EQ(text.size(), 509u);  // 511 bytes kept
}

TEST(IdList, WholeListIsRead) {
    std::set<int> ids;
    ParseIdList("1001 1002", ids);
    EXPECT_EQ(ids, (std::set<int>{1001, 1002}));
    std::string many;
    // 300 four-digit ids, each followed by two blanks, make an 1800-character line; all 300 in the
    // set, up to 5299, show that nothing is cut off.
    for (int i = 0; i < 300; ++i)
        many += std::to_string(5000 + i) + "  ";
    ids.clear();
    ParseIdList(many, ids);
    EXPECT_EQ(ids.size(), 300u);
    EXPECT_TRUE(ids.count(5299));
}

TEST(LobbyRecords, ProgramStartValues) {
    // Non-reset values are set first, so the checks below prove that ResetLobbyRecords overwrites
    // them.
    g_PinchSetting.pointMin = 1;
    g_SeatCtrl.bSeated[2] = 1;
    ResetLobbyRecords();
    EXPECT_EQ(g_PinchSetting.point, 17);
    EXPECT_EQ(g_PinchSetting.count, 999);
    EXPECT_EQ(g_PinchSetting.money, 100);
    EXPECT_EQ(g_PinchSetting.pointMin, 12);
    EXPECT_EQ(g_PinchSetting.unused40, 10);
    EXPECT_EQ(g_PinchSetting.moneyStart, 5);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(g_SeatCtrl.bSeated[s], 0);
        EXPECT_EQ(g_SeatCtrl.SeatedPlayerID[s], -1);
    }
}

}  // namespace

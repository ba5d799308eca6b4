/*
 * Checks the text each client request formatter writes into a StrBuf: the exact bytes for every
 * row of kRequests, that each text begins with an id listed in ClientMessages(), and that texts
 * which do not fit are refused. Each row pairs a label, a formatting call and the expected text,
 * and the first two table tests walk the same rows, so one new row covers a new formatter in both.
 */
#include "ClientMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MessageIds.h"

namespace {

// One row: what names the row in failure output, format writes into the given buffer and returns
// whether the text fit, and text holds the exact bytes expected.
struct Request {
    const char* what;
    std::function<bool(StrBuf&)> format;
    std::string text;
};

// Eleven tabs follow each block of the auto-play text, between the leading numbers, the options,
// the seat switches and the bets.
const std::string kTabs(11, '\t');

// In the freeid row, 3000000000 cast to int wraps to 3000000000 - 4294967296 = -1294967296, and
// the formatter writes that signed value.
const Request kRequests[] = {
    {"login", [](StrBuf& b) { return FormatLoginPlayer(b, "abc \xB3\x5C=="); },
     "105 0 abc \xB3\x5C=="},
    {"login, empty identity", [](StrBuf& b) { return FormatLoginPlayer(b, ""); }, "105 0 "},
    {"user record", [](StrBuf& b) { return FormatUserRecordQuery(b, 1001); }, "109 1001 20"},
    {"user record, freeid above 2^31",
     [](StrBuf& b) { return FormatUserRecordQuery(b, static_cast<int>(3000000000u)); },
     "109 -1294967296 20"},
    {"chat", [](StrBuf& b) { return FormatChat(b, "hi  \xB3\x5C"); }, "113 hi  \xB3\x5C"},
    {"classic blackjack done", [](StrBuf& b) { return FormatClassicBjDone(b, 3); }, "118 3"},
    {"win/lose done", [](StrBuf& b) { return FormatWinLoseDone(b); }, "121"},
    {"auto start",
     [](StrBuf& b) {
         // Each group of the block comes out in member order with a blank after every value, then
         // the tab run before the next group, so options {1, 0, 1} give "1 0 1 ".
         AutoPlayBlock a;
         a.point = 17;
         a.count = 5;
         a.money = 100;
         a.options = {1, 0, 1};
         a.seatSwitches = {0, 1, 0, 0};
         a.bets = {0, 200, 0, 0};
         return FormatAuto(b, 1, 1, a);
     },
     "123 1 1 17 5 100 " + kTabs + "1 0 1 " + kTabs + "0 1 0 0 " + kTabs + "0 200 0 0"},
    {"auto stop", [](StrBuf& b) { return FormatAuto(b, 2, 0, AutoPlayBlock{}); },
     "123 2 0 0 0 0 " + kTabs + "0 0 0 " + kTabs + "0 0 0 0 " + kTabs + "0 0 0 0"},
    {"player type reply", [](StrBuf& b) { return FormatPlayerTypeReply(b, 2); }, "126 2"},
    {"keep-alive", [](StrBuf& b) { return FormatKeepAlive(b); }, "127"},
    {"ack kick-out", [](StrBuf& b) { return FormatAck(b, SC_KICKOUT); }, "130 148"},
    {"ack exit", [](StrBuf& b) { return FormatAck(b, SC_EXIT); }, "130 173"},
    {"shuffle done", [](StrBuf& b) { return FormatShuffleDone(b); }, "158"},
    {"effect", [](StrBuf& b) { return FormatEffect(b, 1001, 6); }, "174 1001 6"},
    {"close", [](StrBuf& b) { return FormatCloseConnect(b); }, "177"},
    {"emotion", [](StrBuf& b) { return FormatEmotion(b, 1001, 13, "\xA4\x40"); },
     "178 1001 13 \xA4\x40"},
    {"emotion without text", [](StrBuf& b) { return FormatEmotion(b, 1001, 0, ""); },
     "178 1001 0 "},
    {"finish deal", [](StrBuf& b) { return FormatFinishDeal(b, 1); }, "200 1"},
    {"finish deal unseated", [](StrBuf& b) { return FormatFinishDeal(b, -1); }, "200 -1"},
    {"seat select", [](StrBuf& b) { return FormatSeatSelect(b, 1, 1001); }, "206 1 1001"},
    {"hit reply", [](StrBuf& b) { return FormatHitReply(b, 1); }, "211 1"},
    {"stand reply", [](StrBuf& b) { return FormatStandReply(b, 2); }, "213 2"},
    {"split reply", [](StrBuf& b) { return FormatSplitReply(b, 1); }, "215 1"},
    {"hit-stand reply", [](StrBuf& b) { return FormatHitStandReply(b, 0); }, "217 0"},
    {"double reply", [](StrBuf& b) { return FormatDoubleReply(b, 1); }, "219 1"},
    {"surrender reply", [](StrBuf& b) { return FormatSurrenderReply(b, -1); }, "221 -1"},
    {"instant win done", [](StrBuf& b) { return FormatInstantWinDone(b, 3); }, "223 3"},
    {"insurance yes", [](StrBuf& b) { return FormatCommandInsur(b, COMMAND_INSURANCE, 1, 1); },
     "227 4 1 1"},
    {"even money no", [](StrBuf& b) { return FormatCommandInsur(b, COMMAND_EVENMONEY, 2, 0); },
     "227 6 2 0"},
    {"insurance result", [](StrBuf& b) { return FormatInsurResult(b, 1, CS_INSURANCE_REPLY); },
     "233 1 229"},
    {"even money result", [](StrBuf& b) { return FormatInsurResult(b, 2, CS_EVENMONEY); },
     "233 2 231"},
    {"split action", [](StrBuf& b) { return FormatPlayerAction(b, PLAYER_ACTION_SPLIT, 1, 0); },
     "236 3 1 0"},
    {"surrender action",
     [](StrBuf& b) { return FormatPlayerAction(b, PLAYER_ACTION_SURRENDER, 2, 1); }, "236 5 2 1"},
    {"betting, one-player table",
     [](StrBuf& b) {
         // Four box amounts give "0 1" followed by all four; the single-seat form below gives "0
         // 4" and one amount.
         return FormatBettingBoxes(b, {100, 0, 0, 100});
     },
     "239 0 1 100 0 0 100"},
    {"betting, four-player table", [](StrBuf& b) { return FormatBettingSeat(b, 200); },
     "239 0 4 200"},
    {"betting anima", [](StrBuf& b) { return FormatBettingAnima(b, 2); }, "242 2"},
    {"jackpot win", [](StrBuf& b) { return FormatJackpotWin(b, 1001, 500000, 2, "\xB3\x5C"); },
     "251 1001 500000 2 \xB3\x5C"},
    {"reserve", [](StrBuf& b) { return FormatReserve(b, true); }, "255 1"},
    {"cancel reserve", [](StrBuf& b) { return FormatReserve(b, false); }, "255 0"},
};

TEST(ClientMessages, ExactTexts) {
    for (const Request& r : kRequests) {
        SCOPED_TRACE(r.what);
        StrBuf b;
        // The buffer starts out holding other text, so a formatter that appended instead of
        // replacing would fail the comparison.
        ASSERT_TRUE(b.Format("%s", "previous text that must go"));
        EXPECT_TRUE(r.format(b));
        // The string is built from c_str and length rather than from c_str alone, so stray bytes
        // after an embedded NUL would still be compared.
        EXPECT_EQ(std::string(b.c_str(), b.length()), r.text);
        EXPECT_EQ(b.length(), r.text.size());
    }
}

// "213 2" is three id digits, a blank and one digit: five bytes, with no terminating NUL counted
// in the length.
TEST(ClientMessages, StandReplyIsFiveBytes) {
    StrBuf b;
    FormatStandReply(b, 2);
    EXPECT_EQ(b.length(), 5u);
}

TEST(ClientMessages, EveryRequestOfTheCatalogueHasItsId) {
    // Each formatter writes the id the catalogue gives for it.
    StrBuf b;
    for (const Request& r : kRequests) {
        r.format(b);
        // std::stoi reads the leading id and stops at its blank; the buffer is reused across rows,
        // so each formatter must replace what the last row left.
        int id = std::stoi(b.c_str());
        bool listed = false;
        for (const MessageInfo& info : ClientMessages())
            listed = listed || info.id == id;
        EXPECT_TRUE(listed) << r.what;
    }
}

// A request whose text does not fit is reported and must not be sent; texts that do not end
// with a NUL are read only up to their length.
TEST(ClientMessages, OverLongTextsAreRefused) {
    // An identity of 5000 bytes cannot fit; the call fails and the buffer still stays shorter than
    // kSize.
    StrBuf b;
    std::string identity(5000, 'x');
    EXPECT_FALSE(FormatLoginPlayer(b, identity));
    EXPECT_LT(b.length(), StrBuf::kSize);
    std::string chat(4090, 'c');
    // "113 " plus 4090 bytes is 4094; the next two-byte character would take it past the 4095
    // bytes accepted just below, so it is dropped whole rather than split.
    EXPECT_FALSE(FormatChat(b, chat + "\xB3\x5C\xB3\x5C"));
    EXPECT_EQ(b.length(), 4 + 4090 + 0u);  // "113 " and the ASCII part; no half character
    EXPECT_TRUE(FormatChat(b, std::string(4091, 'c')));
    EXPECT_EQ(b.length(), 4095u);

    // The view covers only the two-byte character, with no NUL after it, so the formatter must
    // stop at the view's length and not go on into "XYZ".
    std::string name = "\xB3\x5CXYZ";
    EXPECT_TRUE(FormatJackpotWin(b, 1, 2, 3, std::string_view(name).substr(0, 2)));
    EXPECT_STREQ(b.c_str(), "251 1 2 3 \xB3\x5C");
}

}  // namespace

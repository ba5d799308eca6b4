/*
 * Tests the table-state types. These are a 64-bit flag set, an on/off flag, seat and bet
 * bookkeeping, the stored room record, player records and per-kind player counts. Parsed turns raw
 * message text into a typed message: GameMessage::Cut splits the text using a StrBuf as working
 * space, and T::Parse builds the result from it. ServerInfo and PlayerRecord are then filled from
 * those parsed messages.
 */
#include "TableState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// On a cut or parse failure the test is marked failed and a default T is returned, so the calling
// test keeps running.
template <typename T>
T Parsed(const std::string& text) {
    StrBuf work;
    GameMessage m;
    EXPECT_TRUE(m.Cut(work, text.data(), text.size()));
    auto parsed = T::Parse(m);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(T{});
}

TEST(FlagSet64, BitsAndRange) {
    FlagSet64 f;
    // Bits 0, 31, 32 and 63 are the ends of both 32-bit words, so each word ends up as 0x80000001.
    for (int n : {0, 31, 32, 63}) {
        EXPECT_TRUE(f.IsFalse(n));
        f.On(n);
        EXPECT_TRUE(f.IsTrue(n));
        EXPECT_FALSE(f.IsFalse(n));
    }
    EXPECT_EQ(f.Word(0), 0x80000001u);
    EXPECT_EQ(f.Word(1), 0x80000001u);
    f.Off(31);
    EXPECT_TRUE(f.IsFalse(31));
    EXPECT_EQ(f.Word(0), 1u);
    // Out of range: neither true nor false, and On changes nothing.
    for (int n : {64, 70, -1}) {
        f.On(n);
        EXPECT_FALSE(f.IsTrue(n));
        EXPECT_FALSE(f.IsFalse(n));
    }
    EXPECT_EQ(f.Word(0), 1u);
    EXPECT_EQ(f.Word(1), 0x80000001u);
    // Reading a word past the two in range gives 0.
    EXPECT_EQ(f.Word(2), 0u);
}

TEST(BoolFlag, OnAndOff) {
    BoolFlag b;
    EXPECT_FALSE(b.isOn());
    b.on();
    EXPECT_TRUE(b.isOn());
    // isOn is true for any nonzero value, not only the value set by on.
    b.value = 7;
    EXPECT_TRUE(b.isOn());
    b.off();
    EXPECT_FALSE(b.isOn());
}

TEST(SeatCtrl, SeatsAndBets) {
    SeatCtrl s;
    // SeatOf returns the seat index holding the id, or -1; seat 4 lies outside the four seats.
    s.bSeated = {0, 1, 1, 0};
    s.SeatedPlayerID = {0, 1001, 1002, 0};
    EXPECT_EQ(s.SeatOf(1002), 2);
    EXPECT_EQ(s.SeatOf(1003), -1);
    EXPECT_TRUE(s.IsSeated(1));
    EXPECT_FALSE(s.IsSeated(4));
    // A negative bet is stored as 0; seat 9 lies outside the four seats.
    s.SetBet(1, 200);
    s.SetBet(2, -5);
    s.SetBet(9, 100);
    EXPECT_TRUE(s.HasBet(1));
    EXPECT_EQ(s.BetAmount[1], 200);
    EXPECT_FALSE(s.HasBet(2));
    EXPECT_EQ(s.BetAmount[2], 0);
    EXPECT_TRUE(s.AnyBet());
    s.SetBet(1, 0);
    EXPECT_FALSE(s.HasBet(1));
    s.SetBet(3, 10);
    // ClearBets zeroes every bet but leaves who sits where.
    s.ClearBets();
    EXPECT_FALSE(s.AnyBet());
    EXPECT_EQ(s.SeatedPlayerID[2], 1002);  // the seats stay
}

TEST(ServerInfo, StoresTheRoomRecord) {
    ServerInfo info;
    EXPECT_FALSE(info.IsOnePlayerTable());
    // The \x03 in the name field is read back as a blank in tableName.
    info.Store(Parsed<ScServerInfo>("131 0 100 5000 20 One\x03Table R 4 0 0 0 1 1 1"));
    EXPECT_TRUE(info.IsOnePlayerTable());
    EXPECT_EQ(info.tableName, "One Table");
    EXPECT_EQ(info.roomName, "R");
    EXPECT_EQ(info.minBet, 100);
    EXPECT_EQ(info.maxBet, 5000);
    EXPECT_EQ(info.actionTime, 20);
    EXPECT_EQ(info.featureLocks, LOCK_CHAT);
    EXPECT_TRUE(info.jackpotOn);
    EXPECT_EQ(info.dealerSet, 1);
}

TEST(PlayerRecord, BasicFaceAndClothe) {
    // Faces 25 and 0 are stored as -1. A negative clothe value is rewritten according to the face:
    // -3 becomes 400 with face 4 but -100 with face 25, and -1 becomes 100. -10 is kept as it is.
    struct Case {
        int face, clothe;
        int storedFace, storedClothe;
    } const cases[] = {
        {3, 0, 3, 0},    {18, 57, 18, 57},   {25, 0, -1, 0},   {0, 5, -1, 5},
        {4, -3, 4, 400}, {25, -3, -1, -100}, {4, -10, 4, -10},  // -10 leaves no remainder
        {1, -1, 1, 100},
    };
    for (const Case& c : cases) {
        PlayerRecord r;
        r.ApplyBasic(Parsed<ScUserBasic>("144 1001 1 5 Nick " + std::to_string(c.face) + " " +
                                         std::to_string(c.clothe) + " 1001 2"));
        EXPECT_EQ(r.face, c.storedFace) << c.face << " " << c.clothe;
        EXPECT_EQ(r.clothe, c.storedClothe) << c.face << " " << c.clothe;
    }
}

TEST(PlayerRecord, CompleteOnlyWithBothParts) {
    PlayerRecord r;
    EXPECT_FALSE(r.IsComplete());
    // After the id and 0 comes the value count, 18. The first value is money, position 15 carries
    // caste 3, position 17 the bot flag, and every other position is 9.
    std::string record = "145 1001 0 18 100000";
    for (int k = 1; k < 18; ++k)
        record += k == 15 ? " 3" : (k == 17 ? " 1" : " 9");
    r.ApplyRecord(Parsed<ScUserRecord>(record));
    // IsComplete needs both the record and the basic message, in either order.
    EXPECT_FALSE(r.IsComplete());  // the record arrived before the basics
    EXPECT_EQ(r.Money(), 100000);
    EXPECT_EQ(r.Caste(), 3);
    EXPECT_EQ(r.keyValue[16], 9);
    EXPECT_TRUE(r.botFlag.isOn());
    // These values are not carried by the message.
    EXPECT_EQ(r.lastTen, "0000000000");
    EXPECT_EQ(r.secondText, "test");
    EXPECT_EQ(r.CurrWin + r.CurrLOSE + r.CurrDRAW, 0);

    r.ApplyBasic(Parsed<ScUserBasic>("144 1001 1 5 \xB3\x5C\xA4\x40 3 0 1001 0"));
    EXPECT_TRUE(r.IsComplete());
    EXPECT_EQ(r.nickname, "\xB3\x5C\xA4\x40");
    EXPECT_EQ(r.freeid, 1001);

    // This record carries only two values, and the bot flag it lacks is reset, not kept from the
    // earlier record.
    r.ApplyRecord(Parsed<ScUserRecord>("145 1001 0 2 5 0"));
    EXPECT_EQ(r.Money(), 5);
    EXPECT_FALSE(r.botFlag.isOn());
    r.SetMoney(105000);
    EXPECT_EQ(r.Money(), 105000);
}

TEST(PlayerRecord, CasteOutsideItsRangeIsNone) {
    // Caste reads as 0 for any stored value outside its range, here -1, 4 and 99.
    for (int caste : {-1, 4, 99}) {
        PlayerRecord r;
        r.keyValue[USERRECORD_CASTE] = caste;
        EXPECT_EQ(r.Caste(), 0) << caste;
    }
}

TEST(PlayerCount, CountsOnlyGamersViewersAndBots) {
    // The counts are gamers, viewers and bots. A seated player counts as a gamer, while GM and
    // unknown kinds such as 99 are ignored, giving {2+1, 1, 0}. Removing from a zero count leaves
    // 0.
    PlayerCount c;
    c.Set(2, 0, 0);
    c.Add(VIEWER);
    c.Add(GM);      // not counted
    c.Add(SEATED);  // a seated player is a gamer
    c.Add(99);
    EXPECT_EQ(c.count, (std::array<int, 3>{3, 1, 0}));
    c.Remove(SEATED);
    c.Remove(BOT);  // never below 0
    c.Remove(-4);
    EXPECT_EQ(c.count, (std::array<int, 3>{2, 1, 0}));
    c.Add(BOT);
    EXPECT_EQ(c.Of(BOT), 1);
    EXPECT_EQ(c.Of(GM), 0);
}

}  // namespace

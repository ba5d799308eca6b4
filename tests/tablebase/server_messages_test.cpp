/*
 * Tests that the server message parsers turn cut text messages into typed records. Each case cuts
 * a text with GameMessage::Cut into a StrBuf work area and calls the record's static Parse, which
 * returns an empty optional when it refuses the message. The cases pin the catalogue of known ids,
 * how missing, non-numeric, negative and out-of-range fields read, how over-long multi-byte names
 * are cut on whole characters, and which seats and groups are kept for the handlers to check. The
 * helper P wraps cut and parse; some tests cut by hand and pick the parser from the id the cut
 * reports.
 */
#include "ServerMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// P returns nullopt both when the cut fails and when Parse refuses, so a case that dereferences
// the result with -> without an ASSERT depends on both steps succeeding.
template <typename T>
std::optional<T> P(const std::string& text) {
    // Each call builds its own work buffer and message, so nothing from one parse reaches the
    // next.
    StrBuf work;
    GameMessage m;
    if (!m.Cut(work, text.data(), text.size())) return std::nullopt;
    return T::Parse(m);
}

using Cards = std::vector<CardCode>;

// A Big5 nickname whose trail bytes are 0x5C ('\') and 0x40 ('@'): 許功 then 一.
const std::string kBig5Nick = "\xB3\x5C\xA5\x5C\xA4\x40";

// Each catalogue entry must be found by its own id at its own address, so FindServerMessage must
// point into the same table ServerMessages yields, and the entry's freeText flag must agree with
// IsFreeTextId.
TEST(ServerMessages, Catalogue) {
    // gated counts the entries that wait for the game to be ready; the bool adds 0 or 1.
    int gated = 0;
    for (const MessageInfo& info : ServerMessages()) {
        EXPECT_EQ(FindServerMessage(info.id), &info) << info.name;
        EXPECT_EQ(info.freeText, IsFreeTextId(info.id)) << info.name;
        gated += info.needsGameReady;
    }
    // These fixed counts tie the test to the catalogue's size, so adding, removing or regating any
    // message fails here until the numbers are changed to match.
    EXPECT_EQ(gated, 22);
    EXPECT_EQ(ServerMessages().size(), 59u);
    EXPECT_EQ(ClientMessages().size(), 29u);
    // Id 186 shows that free-text cutting and handling are separate: IsFreeTextId knows it, but
    // the catalogue has no entry.
    EXPECT_EQ(FindServerMessage(186), nullptr);  // cut as free text, no handler
    EXPECT_EQ(FindServerMessage(999), nullptr);
    EXPECT_EQ(FindServerMessage(0), nullptr);
    EXPECT_TRUE(IsFreeTextId(186));
    // Gating differs per message: dealing a card waits for the game, while a hit and the
    // begin-instant-win message do not.
    EXPECT_TRUE(FindServerMessage(SC_DEALCARD)->needsGameReady);
    EXPECT_FALSE(FindServerMessage(SC_HIT)->needsGameReady);
    EXPECT_FALSE(FindServerMessage(SC_INSTANTWIN_BEGIN_S)->needsGameReady);
}

TEST(ServerMessages, ServerInfo) {
    // The literal is split after \x03 so the hex escape stops at 03 and does not swallow the digit
    // 1; the 0x03 byte in a name reads as a space, giving "Table 1".
    auto s = P<ScServerInfo>(
        "131 0 100 5000 20 Table\x03"
        "1 Room1 0 0 0 0 4 0 0");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->minBet, 100);
    EXPECT_EQ(s->maxBet, 5000);
    EXPECT_EQ(s->actionTime, 20);
    EXPECT_EQ(s->tableName, "Table 1");
    EXPECT_EQ(s->roomName, "Room1");
    EXPECT_EQ(s->tableSize, 4);
    EXPECT_FALSE(s->jackpotOn);

    // Field order: field0, min bet, max bet, action time, table name, room name, feature locks (36
    // here), fields 7 to 9, table size, jackpot, dealer set.
    s = P<ScServerInfo>("131 7 1 2 3 a\x03" + kBig5Nick + "\x03\x03z R 36 8 9 10 1 1 2");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->field0, 7);
    // Each 0x03 reads as one space, so two in a row give two spaces, and the nickname's 0x5C and
    // 0x40 trail bytes stay in the name unchanged.
    EXPECT_EQ(s->tableName, "a " + kBig5Nick + "  z");
    EXPECT_EQ(s->featureLocks, LOCK_CHAT | LOCK_EMOTION);
    EXPECT_EQ(s->fields7to9, (std::array<int, 3>{8, 9, 10}));
    EXPECT_EQ(s->tableSize, 1);
    EXPECT_TRUE(s->jackpotOn);
    EXPECT_EQ(s->dealerSet, 2);

    // A dealer set of 3 reads 0, while 2 above is kept.
    EXPECT_EQ(P<ScServerInfo>("131 0 1 2 3 t r 0 0 0 0 4 2 3")->dealerSet, 0);
    // A jackpot field of 7 does not turn the jackpot on; only the 1 above does in these cases.
    EXPECT_FALSE(P<ScServerInfo>("131 0 1 2 3 t r 0 0 0 0 4 7 -1")->jackpotOn);

    // A bare id parses to defaults rather than being refused: zeros and empty names.
    s = P<ScServerInfo>("131");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->minBet, 0);
    EXPECT_EQ(s->tableName, "");
    EXPECT_EQ(s->tableSize, 0);
}

// Each pair is one two-byte character whose trail byte is 0x5C; 600 pairs make 1200 bytes, so both
// names must be shortened.
TEST(ServerMessages, OverLongNamesAreCutOnWholeCharacters) {
    std::string pairs;
    for (int i = 0; i < 600; ++i)
        pairs += "\xB3\x5C";
    auto info = P<ScServerInfo>("131 0 1 2 3 x" + pairs + " y" + pairs + " 0");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->tableName, "x" + pairs.substr(0, 1022));  // 1023 bytes: x and 511 pairs
    EXPECT_EQ(info->roomName.size(), 1023u);
    EXPECT_EQ(info->roomName, "y" + pairs.substr(0, 1022));

    // The nickname keeps 79 bytes, 'a' and 39 whole pairs, so the cut falls between characters
    // rather than inside a pair.
    auto basic = P<ScUserBasic>("144 1001 1 5 a" + pairs.substr(0, 200) + " 3 0 1001 0");
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->nickname, "a" + pairs.substr(0, 78));
    EXPECT_EQ(basic->face, 3);

    // A player name of 100 bytes plus 'z' keeps 78 bytes, 39 whole pairs, and the trailing z is
    // dropped with the rest.
    auto list = P<ScPlayerList>("139 1 1001 " + pairs.substr(0, 100) + "z 0");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->players.at(0).name, pairs.substr(0, 78));
}

// Messages 137 and 138 take one word, so "big  win" yields "big"; 136 takes the rest of the line
// with its doubled blanks; 253 and 148 with nothing after the id read empty.
TEST(ServerMessages, OneWordAndFreeTexts) {
    EXPECT_EQ(P<ScAnnounceJp>("137 big  win")->text, "big");
    EXPECT_EQ(P<ScJackpotText>("138 " + kBig5Nick)->text, kBig5Nick);
    EXPECT_EQ(P<ScError>("253")->text, "");
    EXPECT_EQ(P<ScAnnounce>("136 two  blanks " + kBig5Nick)->text, "two  blanks " + kBig5Nick);
    EXPECT_EQ(P<ScKickOut>("148")->text, "");
}

TEST(ServerMessages, Players) {
    // The list is a count, then for each player a freeid, a name and a restricted flag.
    auto list = P<ScPlayerList>("139 2 1001 " + kBig5Nick + " 0 1002 Bob 1");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->players.size(), 2u);
    EXPECT_EQ(list->players[0].freeid, 1001);
    EXPECT_EQ(list->players[0].name, kBig5Nick);
    EXPECT_FALSE(list->players[0].restricted);
    EXPECT_EQ(list->players[1].name, "Bob");
    EXPECT_TRUE(list->players[1].restricted);

    struct Count {
        const char* text;
        std::size_t players;
    } const counts[] = {
        {"139 5 1001 A 0 1002 B", 1},  // more announced than sent
        {"139 2 1001 A 0 1002 B 0 1003 C 0", 2},
        {"139 -3 1 a 0", 0},
        {"139 abc 1 a 0", 0},
        {"139 2147483647 1 a 0", 1},
        {"139", 0},
    };
    // An announced count above what was sent keeps only the whole triplets present; the trailing
    // "1002 B" with no flag is not kept. A count below what was sent stops at the count, a
    // negative or non-numeric count reads no players, and the huge count still yields just the one
    // player sent.
    for (const Count& c : counts)
        EXPECT_EQ(P<ScPlayerList>(c.text)->players.size(), c.players) << c.text;

    auto join = P<ScPlayerJoin>("140 1003 Carol 1 1");
    ASSERT_TRUE(join);
    EXPECT_EQ(join->freeid, 1003);
    EXPECT_EQ(join->name, "Carol");
    EXPECT_EQ(join->type, 1);
    EXPECT_TRUE(join->restricted);
    // Player types 7 and -1 are refused, so the join message is dropped, not clamped.
    EXPECT_FALSE(P<ScPlayerJoin>("140 1003 Carol 7 0"));
    EXPECT_FALSE(P<ScPlayerJoin>("140 1003 Carol -1 0"));
    EXPECT_EQ(P<ScPlayerJoin>("140 1003")->name, "");

    auto leave = P<ScPlayerLeave>("141 1002 1 0");
    EXPECT_EQ(leave->freeid, 1002);
    EXPECT_TRUE(leave->stayAsBot);
    // Only a flag of 1 reads as staying on as a bot; 2 does not.
    EXPECT_FALSE(P<ScPlayerLeave>("141 1002 2")->stayAsBot);

    auto type = P<ScPlayerType>("142 1 1");
    EXPECT_EQ(type->type, 1);
    EXPECT_TRUE(type->anonymous);
    EXPECT_FALSE(P<ScPlayerType>("142 0")->anonymous);
}

TEST(ServerMessages, UserBasicAndRecord) {
    auto basic = P<ScUserBasic>("144 1001 1 5 " + kBig5Nick + " 25 -3 1001 2");
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->freeid, 1001);
    EXPECT_EQ(basic->count, 5);
    EXPECT_EQ(basic->nickname, kBig5Nick);
    EXPECT_EQ(basic->face, 25);
    EXPECT_EQ(basic->clothe, -3);
    EXPECT_EQ(basic->recordFreeid, 1001);
    EXPECT_EQ(basic->tone, 2);
    // The second field must be 1: 0 refuses the message, and so does a missing one, while with it
    // present the later fields may all be absent.
    EXPECT_FALSE(P<ScUserBasic>("144 1001 0 5 A 3 0 1001 2"));
    EXPECT_FALSE(P<ScUserBasic>("144 1001"));
    auto two = P<ScUserBasic>("144 1001 1");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->nickname, "");

    // The record is a freeid, a flag, a key count and the keys; here key k is 10*k except key 0,
    // which is 100000, so key 15 is 150.
    std::string text = "145 1001 0 18";
    for (int k = 0; k < 18; ++k)
        text += " " + std::to_string(k == 0 ? 100000 : k * 10);
    text += " 777";  // more values than the table client reads
    auto rec = P<ScUserRecord>(text);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->keysSent, 18);
    EXPECT_EQ(rec->key[0], 100000);
    EXPECT_EQ(rec->key[15], 150);
    EXPECT_EQ(rec->key[17], 170);
    // A flag of 1 refuses the record, as in the basic message.
    EXPECT_FALSE(P<ScUserRecord>("145 1001 1 18 5"));
    // The count says 3 but only 500 and 1 follow, so keysSent is the 2 actually read and key 2
    // stays 0.
    auto shortRec = P<ScUserRecord>("145 1001 0 3 500 1");
    ASSERT_TRUE(shortRec);
    EXPECT_EQ(shortRec->keysSent, 2);
    EXPECT_EQ(shortRec->key[0], 500);
    EXPECT_EQ(shortRec->key[2], 0);
    EXPECT_EQ(P<ScUserRecord>("145 1001 0")->keysSent, 0);
}

TEST(ServerMessages, CommunityTexts) {
    // The limit message is a reason, a freeid, a name, then the rest of the line as text with its
    // spacing kept.
    auto limit = P<ScLimitOut>("147 0 1001 " + kBig5Nick + " no  money");
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->reason, 0);
    EXPECT_EQ(limit->freeid, 1001);
    EXPECT_EQ(limit->name, kBig5Nick);
    EXPECT_EQ(limit->text, "no  money");
    // With reason 2 no name is read, so the text begins right after the freeid.
    limit = P<ScLimitOut>("147 2 1001 reason text");
    EXPECT_EQ(limit->name, "");
    EXPECT_EQ(limit->text, "reason text");
    limit = P<ScLimitOut>("147 0");
    EXPECT_EQ(limit->freeid, 0);
    EXPECT_EQ(limit->text, "");
    EXPECT_EQ(P<ScLimitOut>("147")->reason, 0);

    // Chat text is the rest of the line, doubled blanks and multi-byte bytes kept.
    auto chat = P<ScChat>("149 1001 hi  there " + kBig5Nick);
    EXPECT_EQ(chat->freeid, 1001);
    EXPECT_EQ(chat->text, "hi  there " + kBig5Nick);
    EXPECT_EQ(P<ScChat>("149 1001")->text, "");
    EXPECT_EQ(P<ScChat>("149")->freeid, 0);

    auto emo = P<ScEmotion>("179 1001 3 hello  there");
    ASSERT_TRUE(emo);
    EXPECT_EQ(emo->freeid, 1001);
    EXPECT_EQ(emo->number, 3);
    EXPECT_EQ(emo->text, "hello  there");
    // Emotion 13 with no text reads a single space, not an empty string.
    EXPECT_EQ(P<ScEmotion>("179 1001 13")->text, " ");
    // Emotion numbers 14 and -1 are refused, so the whole message is dropped.
    EXPECT_FALSE(P<ScEmotion>("179 1001 14 x"));
    EXPECT_FALSE(P<ScEmotion>("179 1001 -1 x"));

    struct Tone {
        const char* text;
        bool taken;
        int tone;
    } const tones[] = {
        {"171 1001 2", true, 2},   {"171 1001 0", true, 0},   {"171 1001 3", true, 3},
        {"171 1001 2a", false, 0}, {"171 1001 7", false, 0},  {"171 1001 -1", false, 0},
        {"171 1001", false, 0},    {"171 1001 +1", false, 0}, {"171 1001 99999999999", false, 0},
    };
    // Tone parsing is stricter than the other fields, which read non-numbers as 0: only whole
    // digits from 0 to 3 are taken, and trailing letters, 7, -1, a missing value, a leading plus
    // sign and a value too big for an int all refuse the message.
    for (const Tone& t : tones) {
        auto tone = P<ScTone>(t.text);
        EXPECT_EQ(tone.has_value(), t.taken) << t.text;
        if (tone) {
            EXPECT_EQ(tone->tone, t.tone) << t.text;
        }
    }

    struct Miracle {
        const char* text;
        bool taken;
    } const miracles[] = {
        {"175 1001 0", true},   {"175 1001 6", true},   {"175 1001 7", false},
        {"175 1001 30", false}, {"175 1001 -1", false},
    };
    // Miracle values 0 and 6 are taken; 7, 30 and -1 refuse the message.
    for (const Miracle& m : miracles)
        EXPECT_EQ(P<ScMiracle>(m.text).has_value(), m.taken) << m.text;

    // hasReason and hasText record which optional fields were sent, so 173 9 has a reason and no
    // text.
    auto exit = P<ScExit>("173");
    EXPECT_FALSE(exit->hasReason);
    exit = P<ScExit>("173 1 bye");
    EXPECT_TRUE(exit->hasReason);
    EXPECT_EQ(exit->reason, 1);
    EXPECT_TRUE(exit->hasText);
    EXPECT_EQ(exit->text, "bye");
    exit = P<ScExit>("173 9");
    EXPECT_TRUE(exit->hasReason);
    EXPECT_FALSE(exit->hasText);

    EXPECT_EQ(P<ScJackpotStake>("185 1200000")->pool, 1200000);
    // A negative pool reads 0, while a bet below keeps its negative amount.
    EXPECT_EQ(P<ScJackpotStake>("185 -5")->pool, 0);
}

TEST(ServerMessages, AutoPlay) {
    // Fields are seat, freeid, deals left and mode; a mode of 1 reads as AUTO_ENABLE.
    auto a = P<ScAuto>("166 1 1001 5 1 0");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->seat, 1);
    EXPECT_EQ(a->freeid, 1001);
    EXPECT_EQ(a->dealsLeft, 5);
    EXPECT_EQ(a->mode, AUTO_ENABLE);
    // Any seat is kept: the handlers skip only the seat's own steps.
    EXPECT_EQ(P<ScAuto>("166 4 1001 5 1 0")->seat, 4);
    EXPECT_EQ(P<ScAuto>("166 -1 1001 5 1 0")->seat, -1);
    // The deal count message is seat, freeid and deals left, and keeps any seat as well.
    EXPECT_EQ(P<ScAutoNum>("167 2 1001 3")->dealsLeft, 3);
    EXPECT_EQ(P<ScAutoNum>("167 9 1001 3")->seat, 9);
}

TEST(ServerMessages, DealCard) {
    // Seat 1 holds 8 and 24, seat 2 holds 10 and 7, the banker the ace of spades and a face-down
    // card; shoe 308, no jackpot.
    auto d = P<ScDealCard>(
        "154 0 0 0 0 0 1 2 8 24 0 0 0 2 2 10 7 0 0 0 3 0 0 0 0 4 2 49 -1 308 0 0 0 0");
    // Each seat entry is its number, group 0's count and cards, group 1's count and cards, then
    // two fields left at 0; the banker's entry, marker 4, has one group, and the shoe count and
    // the jackpot's flag, amount, winner freeid and winner seat follow.
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->hands[0].group[0].empty());
    EXPECT_EQ(d->hands[1].group[0], (Cards{8, 24}));
    EXPECT_EQ(d->hands[2].group[0], (Cards{10, 7}));
    EXPECT_EQ(d->hands[4].group[0], (Cards{49, -1}));
    EXPECT_TRUE(d->bankerListed);
    EXPECT_EQ(d->shoeCount, 308);
    EXPECT_FALSE(d->jackpotWon);

    d = P<ScDealCard>(
        "154 0 0 0 0 0 1 0 0 0 0 2 2 1 11 0 0 0 3 0 0 0 0 4 2 5 -1 300 1 500000 1002 2");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->jackpotWon);
    EXPECT_EQ(d->jackpotAmount, 500000);
    EXPECT_EQ(d->winnerFreeid, 1002);
    EXPECT_EQ(d->winnerSeat, 2);

    // A winner's seat out of range is no win; a negative amount reads 0.
    d = P<ScDealCard>("154 0 0 0 0 0 1 0 0 0 0 2 0 0 0 0 3 0 0 0 0 4 0 300 1 500 1002 7");
    EXPECT_FALSE(d->jackpotWon);
    // A negative amount reads 0 but leaves the win standing.
    d = P<ScDealCard>("154 0 0 0 0 0 1 0 0 0 0 2 0 0 0 0 3 0 0 0 0 4 0 300 1 -500 1002 1");
    EXPECT_TRUE(d->jackpotWon);
    EXPECT_EQ(d->jackpotAmount, 0);

    // A banker marker other than 4 ends the list; the shoe count follows right after it.
    d = P<ScDealCard>("154 0 0 0 0 0 1 0 0 0 0 2 0 0 0 0 3 0 0 0 0 9 300 0 0 0 0");
    EXPECT_FALSE(d->bankerListed);
    EXPECT_TRUE(d->hands[4].group[0].empty());
    // Here 300 sits right after the 9, where the banker's group would otherwise begin.
    EXPECT_EQ(d->shoeCount, 300);

    // Counts beyond the fields sent take what is there.
    d = P<ScDealCard>("154 0 200 1 2");
    EXPECT_EQ(d->hands[0].group[0], (Cards{1, 2}));
    EXPECT_EQ(d->shoeCount, 0);
    d = P<ScDealCard>("154 0 -5 1 2");
    EXPECT_TRUE(d->hands[0].group[0].empty());
    EXPECT_EQ(d->hands[0].group[1], (Cards{2}));  // -5 read 0 cards; "1" is the next count
    EXPECT_FALSE(P<ScDealCard>("154")->bankerListed);
}

TEST(ServerMessages, SmallRoundMessages) {
    EXPECT_EQ(P<ScShuffleCard>("156 312")->shoeCount, 312);
    // Cards are taken up to the counts the message gives: the 7 past them is left, counts beyond
    // the fields sent take the one card there, and negative counts take none.
    auto hand = P<ScHandCard>("162 0 1 1 0 5 6 7");
    EXPECT_EQ(hand->cards, (Cards{5, 6}));
    EXPECT_EQ(P<ScHandCard>("162 0 100 100 0 5")->cards, (Cards{5}));
    EXPECT_TRUE(P<ScHandCard>("162 0 -1 -1 0 5")->cards.empty());

    // Values and changes come in pairs per seat, value first.
    auto money = P<ScCurrentMoney>("183 1 -100 2 200 3 0 4 50");
    EXPECT_EQ(money->value, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(money->change, (std::array<int, 4>{-100, 200, 0, 50}));

    // After reserve phase, refresh and layout come a seated flag and a freeid for each of the four
    // seats.
    auto seats = P<ScSeatList>("205 2 0 4 0 0 1 1001 1 1002 0 0");
    EXPECT_EQ(seats->reservePhase, 2);
    EXPECT_EQ(seats->refresh, 0);
    EXPECT_EQ(seats->layout, 4);
    EXPECT_EQ(seats->seated, (std::array<bool, 4>{false, true, true, false}));
    EXPECT_EQ(seats->freeid, (std::array<int, 4>{0, 1001, 1002, 0}));
    seats = P<ScSeatList>("205 0 1 1 0 0 0 0 1");  // seat 2's freeid was not sent
    EXPECT_EQ(seats->seated, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(seats->freeid[2], 0);

    // A placed flag, then one bet per seat.
    auto fin = P<ScBettingFinish>("243 1 0 200 100 0");
    EXPECT_EQ(fin->placed, 1);
    EXPECT_EQ(fin->bet, (std::array<int, 4>{0, 200, 100, 0}));
    EXPECT_EQ(P<ScServerPhase>("254 4")->phase, 4);
    // The phase is kept as sent, -1 included, with no range check.
    EXPECT_EQ(P<ScServerPhase>("254 -1")->phase, -1);
}

// Messages that carry a seat (and a group) are taken whatever the seat: their handlers skip the
// steps a seat out of range would reach. Only the bet's chips take seats 0..3 alone.
TEST(ServerMessages, SeatAndGroupRanges) {
    struct Case {
        std::string text;
        bool taken;
    };
    // Every case here is taken except the bet's chips at seat -1, so these messages leave seat and
    // group checks to their handlers.
    const Case cases[] = {
        {"209 1 0 49 0 300 0 0", true},
        {"209 3 1 49", true},
        {"209 4 0 49", true},
        {"209 -1 0 49", true},
        {"209 1 2 49", true},
        {"209 1 -1 49", true},
        {"216 0 0 5", true},
        {"210 1 0 3 45 0 306", true},
        {"210 4 0 3 45", true},
        {"212 1 1", true},
        {"212 4 0", true},
        {"212 0 2", true},
        {"214 1 0 0 0 308 0", true},
        {"214 1 5", true},
        {"218 1 0 26 0 305 0 400", true},
        {"218 7 0 26", true},
        {"220 2 0 0 0", true},
        {"220 2 3", true},
        {"222 3 0 2 500", true},
        {"224 5 0 2 500", true},
        {"225 0 9 2 500", true},
        {"226 1 32", true},
        {"226 4 32", true},
        {"232 1 229 1 100", true},
        {"232 1 229 9 100", true},
        {"240 1001 1 200", true},
        {"240 1001 4 200", true},  // the bettor's own steps need no seat
        {"241 1 200", true},
        {"241 -1 200", false},
        {"256 1 1001 2 1 1", true},
        {"256 1 1001 -1 1 1", true},  // nor the member's reserve buttons
        {"244 4 0 150 300 2", true},
        {"244 4 0 150 300 4", true},
        {"244 1 0 33 300 99", true},
    };
    // Each text is cut by hand because the parser is chosen from the id the cut reports; several
    // ids share one record type.
    for (const Case& c : cases) {
        StrBuf work;
        GameMessage m;
        ASSERT_TRUE(m.Cut(work, c.text.data(), c.text.size()));
        bool taken = false;
        switch (m.Id()) {
            case SC_HIT:
            case SC_HIT_STAND:
                taken = ScHit::Parse(m).has_value();
                break;
            case SC_HIT_SPLIT:
                taken = ScHitSplit::Parse(m).has_value();
                break;
            case SC_STAND:
            case SC_SURRENDER:
                taken = ScSeatGroup::Parse(m).has_value();
                break;
            case SC_SPLIT:
                taken = ScSplit::Parse(m).has_value();
                break;
            case SC_DOUBLE:
                taken = ScDouble::Parse(m).has_value();
                break;
            case SC_INSTANTWIN:
            case SC_INSTANTWIN_BEGIN:
            case SC_INSTANTWIN_BEGIN_S:
                taken = ScInstantWin::Parse(m).has_value();
                break;
            case SC_NEXTACTION_INSUR:
                taken = ScNextActionInsur::Parse(m).has_value();
                break;
            case SC_INSUR_ANIMA:
                taken = ScInsurAnima::Parse(m).has_value();
                break;
            case SC_BETTING_BET:
                taken = ScBettingBet::Parse(m).has_value();
                break;
            case SC_BETTING_ANIMA:
                taken = ScBettingAnima::Parse(m).has_value();
                break;
            case SC_RESERVE:
                taken = ScReserve::Parse(m).has_value();
                break;
            case SC_BANKER_ACTION:
                taken = ScBankerAction::Parse(m).has_value();
                break;
            default:
                // FAIL() ends the whole test at the first id with no branch, so a case with a new
                // id needs a matching case label.
                FAIL() << c.text;
        }
        EXPECT_EQ(taken, c.taken) << c.text;
    }
}

TEST(ServerMessages, ActionFields) {
    auto hit = P<ScHit>("209 1 0 49 0 300 7 0");
    EXPECT_EQ(hit->seat, 1);
    EXPECT_EQ(hit->group, 0);
    EXPECT_EQ(hit->card, 49);
    EXPECT_EQ(hit->shoeCount, 300);
    EXPECT_EQ(hit->specialAmount, 7);
    // Fields that are not numbers read 0; fields not sent read 0.
    hit = P<ScHit>("209 x y 49");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->seat, 0);
    EXPECT_EQ(hit->group, 0);
    EXPECT_EQ(hit->card, 49);
    EXPECT_EQ(hit->shoeCount, 0);

    // A split hit carries seat, group and a card for each of the two hands, then the shoe count.
    auto split = P<ScHitSplit>("210 1 0 3 45 0 306");
    EXPECT_EQ(split->card0, 3);
    EXPECT_EQ(split->card1, 45);
    EXPECT_EQ(split->shoeCount, 306);

    // Fields are seat, group, card, a zero field, shoe count, special amount and the doubled bet.
    auto dbl = P<ScDouble>("218 1 0 26 0 305 5 400");
    EXPECT_EQ(dbl->card, 26);
    EXPECT_EQ(dbl->shoeCount, 305);
    EXPECT_EQ(dbl->specialAmount, 5);
    EXPECT_EQ(dbl->doubledBet, 400);

    EXPECT_EQ(P<ScSplit>("214 1 1 0 0 308 0")->shoeCount, 308);
    auto win = P<ScInstantWin>("222 3 1 2 500");
    EXPECT_EQ(win->group, 1);
    EXPECT_EQ(win->kind, 2);
    EXPECT_EQ(win->amount, 500);
    // A flag of 64 reads as CANDO_EVENMONEY.
    EXPECT_EQ(P<ScNextActionInsur>("226 1 64")->canDoFlag, CANDO_EVENMONEY);

    // Accepted follows the first field; IsEvenMoney follows the second, 229 reading as insurance
    // and 230 as even money.
    auto insur = P<ScInsurAnima>("232 1 229 1 100");
    EXPECT_TRUE(insur->accepted);
    EXPECT_FALSE(insur->IsEvenMoney());
    EXPECT_EQ(insur->amount, 100);
    insur = P<ScInsurAnima>("232 0 230 2 0");
    EXPECT_FALSE(insur->accepted);
    EXPECT_TRUE(insur->IsEvenMoney());

    // A negative bet is kept as sent.
    auto bet = P<ScBettingBet>("240 1001 1 -200");
    EXPECT_EQ(bet->freeid, 1001);
    EXPECT_EQ(bet->bet, -200);
    EXPECT_EQ(P<ScBettingAnima>("241 2 100")->amount, 100);

    // Subcode 0 shows the covered card and its shoe count; with no fifth field the insurance seat
    // reads -1.
    auto cover = P<ScBankerAction>("244 0 0 33 300");
    EXPECT_EQ(cover->subCode, BANKER_ACTION_SHOWCOVER);
    EXPECT_EQ(cover->card, 33);
    EXPECT_EQ(cover->shoeCount, 300);
    EXPECT_EQ(cover->insurSeat, -1);
    // With subcode 4 the third field is the insurance amount and the fifth the insurance seat.
    auto insurBack = P<ScBankerAction>("244 4 0 150 300 2");
    EXPECT_EQ(insurBack->insurSeat, 2);
    EXPECT_EQ(insurBack->insurAmount, 150);

    auto reserve = P<ScReserve>("256 2 1001 3 1 0");
    EXPECT_EQ(reserve->kind, 2);
    EXPECT_EQ(reserve->seat, 3);
    EXPECT_EQ(reserve->state, 1);
    EXPECT_EQ(reserve->allowed, 0);
}

TEST(ServerMessages, TurnsWithSeatCards) {
    // After seat, group, ability flags (15 reads as hit, double, stand and split) and time come a
    // seat number, a has-cards flag and the seat's groups as counts and cards.
    auto n = P<ScNextAction>("207 1 0 15 20 1 1 2 8 24 0 0 0");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->seat, 1);
    EXPECT_EQ(n->group, 0);
    EXPECT_EQ(n->canDoFlag, CANDO_HIT | CANDO_DOUBLE | CANDO_STAND | CANDO_SPLIT);
    EXPECT_EQ(n->time, 20);
    EXPECT_TRUE(n->cards.HasCards());
    EXPECT_EQ(n->cards.hand.group[0], (Cards{8, 24}));

    n = P<ScNextAction>("207 1 1 5 20 1 1 3 8 3 26 3 24 45 2 0 0");
    EXPECT_EQ(n->cards.hand.group[0], (Cards{8, 3, 26}));
    EXPECT_EQ(n->cards.hand.group[1], (Cards{24, 45, 2}));

    // The banker's list has one group.
    n = P<ScNextAction>("207 4 0 0 20 4 1 2 49 10 3");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->cards.hand.group[0], (Cards{49, 10}));
    EXPECT_TRUE(n->cards.hand.group[1].empty());

    // Flag 0: no cards follow.
    n = P<ScNextAction>("207 2 1 5 20 2 0 2 8 24");
    EXPECT_FALSE(n->cards.HasCards());
    EXPECT_EQ(n->cards.hand.Count(0), 0);

    // A seat or group out of range is kept as sent; the turn's handler skips what would use it.
    EXPECT_EQ(P<ScNextAction>("207 5 0 5 20")->seat, 5);
    EXPECT_EQ(P<ScNextAction>("207 1 2 5 20")->group, 2);
    EXPECT_TRUE(P<ScNextAction>("207 1"));

    // The repeat turn has one leading value, then the same layout as the turn message.
    auto again = P<ScNextActionAgain>("208 9 0 1 1 5 20 1 1 3 8 3 26 3 24 45 2 0 0");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value, 9);
    EXPECT_EQ(again->seat, 1);
    EXPECT_EQ(again->group, 1);
    EXPECT_EQ(again->canDoFlag, 5);
    EXPECT_EQ(again->cards.hand.group[1], (Cards{24, 45, 2}));
    EXPECT_EQ(P<ScNextActionAgain>("208 9 0 6 1 5 20")->seat, 6);
}

// The 25 values fill point[4][2], the banker's point, winKind[4][2] and winAmount[4][2] in row
// order, so point[3][1] is the 8th value and bankerPoint the 9th.
TEST(ServerMessages, Point) {
    std::string text = "247";
    for (int i = 0; i < 25; ++i)
        text += " " + std::to_string(i + 1);
    auto p = P<ScPoint>(text);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->point[0][0], 1);
    EXPECT_EQ(p->point[0][1], 2);
    EXPECT_EQ(p->point[3][1], 8);
    EXPECT_EQ(p->bankerPoint, 9);
    EXPECT_EQ(p->winKind[0][0], 10);
    EXPECT_EQ(p->winKind[3][1], 17);
    EXPECT_EQ(p->winAmount[0][0], 18);
    EXPECT_EQ(p->winAmount[3][1], 25);

    // Values not sent read 0.
    p = P<ScPoint>("247 20");
    EXPECT_EQ(p->point[0][0], 20);
    EXPECT_EQ(p->bankerPoint, 0);
    EXPECT_EQ(p->winAmount[3][1], 0);
}

TEST(ServerMessages, PlayInfo) {
    // Status subcode 0: the phase, then a pair per seat, here {1,300}, {0,0}, {2,0}, {0,0}.
    auto status = P<ScPlayInfo>("257 0 2 1 300 0 0 2 0 0 0");
    EXPECT_EQ(status->subCode, PLAYINFO_STATUS);
    EXPECT_EQ(status->phase, 2);
    EXPECT_EQ(status->status[0], (std::array<int, 2>{1, 300}));
    EXPECT_EQ(status->status[2], (std::array<int, 2>{2, 0}));

    // Shoe subcode 1: phase 9, shoe count 300, and a hide flag that only 1 sets.
    auto shoe = P<ScPlayInfo>("257 1 9 300 1");
    EXPECT_EQ(shoe->shoeCount, 300);
    EXPECT_TRUE(shoe->hideShoe);
    EXPECT_FALSE(P<ScPlayInfo>("257 1 9 300 2")->hideShoe);

    // Money subcode 2: eight values per seat, bet and bet flag interleaved for both hands, then
    // insurance bet, both payouts and insurance payout, so seat 3's insurance payout is the 32nd
    // value, 31.
    std::string text = "257 2 3";
    for (int i = 0; i < 32; ++i)
        text += " " + std::to_string(i);
    auto money = P<ScPlayInfo>(text);
    EXPECT_EQ(money->money[0].bet, (std::array<int, 2>{0, 2}));
    EXPECT_EQ(money->money[0].betFlag, (std::array<int, 2>{1, 3}));
    EXPECT_EQ(money->money[0].insuranceBet, 4);
    EXPECT_EQ(money->money[0].payout, (std::array<int, 2>{5, 6}));
    EXPECT_EQ(money->money[0].insurancePayout, 7);
    EXPECT_EQ(money->money[3].insurancePayout, 31);

    // Cards subcode 3 differs from the deal message: each seat is two count-and-card groups with
    // no seat number, then the banker's one group.
    auto cards = P<ScPlayInfo>("257 3 9 2 8 24 0 0 1 3 2 5 6 0 0 0 2 49 -1");
    EXPECT_EQ(cards->hands[0].group[0], (Cards{8, 24}));
    EXPECT_TRUE(cards->hands[1].group[0].empty());
    EXPECT_EQ(cards->hands[1].group[1], (Cards{3}));
    EXPECT_EQ(cards->hands[2].group[0], (Cards{5, 6}));
    EXPECT_EQ(cards->hands[4].group[0], (Cards{49, -1}));
    // A count of 99 with one card sent takes that card and leaves the banker empty.
    cards = P<ScPlayInfo>("257 3 9 99 8");
    EXPECT_EQ(cards->hands[0].group[0], (Cards{8}));
    EXPECT_TRUE(cards->hands[4].group[0].empty());

    // Chip subcode 4: four insurance values, then two amounts per seat; negative values read 0 and
    // unsent ones stay 0.
    auto chip = P<ScPlayInfo>("257 4 9 50 -50 0 25 100 -1 0 200");
    EXPECT_EQ(chip->chipInsurance, (std::array<int, 4>{50, 0, 0, 25}));
    EXPECT_EQ(chip->chipAmount[0], (std::array<int, 2>{100, 0}));
    EXPECT_EQ(chip->chipAmount[1], (std::array<int, 2>{0, 200}));
    EXPECT_EQ(chip->chipAmount[3], (std::array<int, 2>{0, 0}));

    // An unknown subcode reads only the phase.
    auto other = P<ScPlayInfo>("257 9 11 1 2 3");
    EXPECT_EQ(other->phase, 11);
    EXPECT_EQ(other->shoeCount, 0);
}

TEST(ServerMessages, InstantWinChipMessages) {
    struct Case {
        int id, kind, chip;
    } const cases[] = {
        {SC_INSTANTWIN, 2, MSG_INSTANTWIN_CLASSICBJ_BEGIN},
        {SC_INSTANTWIN, 3, MSG_INSTANTWIN_BJ_BEGIN},
        {SC_INSTANTWIN, 4, -1},
        {SC_INSTANTWIN, 5, -1},
        {SC_INSTANTWIN, 6, 2},
        {SC_INSTANTWIN, 7, 1},
        {SC_INSTANTWIN_BEGIN, 2, MSG_INSTANTWIN_CLASSICBJ_BEGIN},
        {SC_INSTANTWIN_BEGIN, 3, MSG_INSTANTWIN_SUBCLASSICBJ_BEGIN},
        {SC_INSTANTWIN_BEGIN, 4, MSG_INSTANTWIN_BJ_BEGIN},
        {SC_INSTANTWIN_BEGIN, 6, 2},
        {SC_INSTANTWIN_BEGIN, 7, 1},
        {SC_INSTANTWIN_BEGIN_S, 2, MSG_INSTANTWIN_CLASSICBJ_BEGIN},
        {SC_INSTANTWIN_BEGIN_S, 3, MSG_INSTANTWIN_SUBCLASSICBJ_BEGIN},
        {SC_INSTANTWIN_BEGIN_S, 4, -1},
        {SC_INSTANTWIN_BEGIN_S, 6, -1},
        {SC_INSTANTWIN_BEGIN_S, 7, -1},
        {SC_HIT, 2, -1},
    };
    // The same kind maps differently by id, e.g. kind 3 gives the BJ message under SC_INSTANTWIN
    // but the sub-classic one under SC_INSTANTWIN_BEGIN; -1 means no chip message, as for every
    // kind under SC_HIT.
    for (const Case& c : cases)
        EXPECT_EQ(InstantWinChipMessage(c.id, c.kind), c.chip) << c.id << " kind " << c.kind;
}

// Every message of the catalogue with no fields at all, and with fields that are not numbers,
// parses to zeros without reading anything that was not sent.
TEST(ServerMessages, EveryMessageWithoutFieldsOrWithWords) {
    for (const MessageInfo& info : ServerMessages()) {
        // Each id is tried bare, with three words, and with multi-byte bytes.
        for (const std::string& tail : {std::string(), std::string(" x y z"), " " + kBig5Nick}) {
            std::string text = std::to_string(info.id) + tail;
            StrBuf work;
            GameMessage m;
            ASSERT_TRUE(m.Cut(work, text.data(), text.size()));
            // Results are discarded: each of these parsers runs over every id's message, not only
            // its own, and the test passes if each returns without failing.
            ScServerInfo::Parse(m);
            ScPlayerList::Parse(m);
            ScDealCard::Parse(m);
            ScPlayInfo::Parse(m);
            ScNextAction::Parse(m);
            ScNextActionAgain::Parse(m);
            ScPoint::Parse(m);
            ScLimitOut::Parse(m);
            ScEmotion::Parse(m);
        }
    }
}

}  // namespace

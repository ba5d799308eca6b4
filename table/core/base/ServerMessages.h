// The fields of every server message with fields, read from a cut GameMessage.
//
// Each Parse reads fields by position as the catalogue gives them. A field the server did not
// send reads as 0 or as an empty text. Parse returns nothing when the message is of a kind the
// handler does not take; counts inside a message are bounded by the fields that are really
// there. Texts that are kept are cut to their bound on a whole CP950 character. A seat or group
// out of range is kept as sent (with a trace line): the handlers skip only the steps that would
// use it, and the rest of the message, its replies included, still goes. Only SC_BETTING_ANIMA,
// whose handler takes seats 0..3 alone, is dropped for a seat outside them.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "GameMessage.h"
#include "HandRules.h"
#include "MessageIds.h"
#include "PayoutTable.h"

// Bounds of the texts kept from messages.
inline constexpr std::size_t kNameBytes = 79;  // player names and nicknames
inline constexpr std::size_t kTableNameBytes = 1023;
inline constexpr std::size_t kRoomNameBytes = 1023;

// SC_SERVERINFO (131).
struct ScServerInfo {
    int field0 = 0;  // kept, not read
    int minBet = 0;
    int maxBet = 0;
    int actionTime = 0;     // seconds
    std::string tableName;  // its blanks arrive as 0x03
    std::string roomName;
    int featureLocks = 0;  // LOCK_*
    std::array<int, 3> fields7to9{};
    int tableSize = 0;  // 1 one-player table, 4 four-player table
    bool jackpotOn = false;
    int dealerSet = 0;  // 0..2; another value is taken as 0
    static std::optional<ScServerInfo> Parse(const GameMessage& m);
};

// A text of one word (field 0): SC_ANNOUNCE_JP (137), SC_JACKPOT_TEXT (138), SC_ERROR (253).
struct ScWordText {
    std::string text;
    static std::optional<ScWordText> Parse(const GameMessage& m);
};
using ScAnnounceJp = ScWordText;
using ScJackpotText = ScWordText;
using ScError = ScWordText;

// The whole free text: SC_ANNOUNCE (136), SC_KICKOUT (148).
struct ScFreeText {
    std::string text;
    static std::optional<ScFreeText> Parse(const GameMessage& m);
};
using ScAnnounce = ScFreeText;
using ScKickOut = ScFreeText;

// SC_PLAYERLIST (139): count n, then n triples (a count beyond the fields sent is cut down).
struct ScPlayerList {
    struct Entry {
        int freeid = 0;
        std::string name;
        bool restricted = false;
    };
    std::vector<Entry> players;
    static std::optional<ScPlayerList> Parse(const GameMessage& m);
};

// SC_PLAYERJOIN (140); a type outside 0..4 is dropped.
struct ScPlayerJoin {
    int freeid = 0;
    std::string name;
    int type = 0;  // TolmarPlayer
    bool restricted = false;
    static std::optional<ScPlayerJoin> Parse(const GameMessage& m);
};

// SC_PLAYERLEAVE (141).
struct ScPlayerLeave {
    int freeid = 0;
    bool stayAsBot = false;
    static std::optional<ScPlayerLeave> Parse(const GameMessage& m);
};

// SC_PLAYERTYPE (142).
struct ScPlayerType {
    int type = 0;
    bool anonymous = false;
    static std::optional<ScPlayerType> Parse(const GameMessage& m);
};

// SC_USERBASIC (144); only kind 1 is taken.
struct ScUserBasic {
    int freeid = 0;
    int count = 0;
    std::string nickname;
    int face = 0;
    int clothe = 0;
    int recordFreeid = 0;  // field 6, the record's freeid
    int tone = 0;
    static std::optional<ScUserBasic> Parse(const GameMessage& m);
};

// SC_USERRECORD (145); only kind 0 is taken. Key values 0..17 are fields 3..20.
struct ScUserRecord {
    static constexpr int kKeys = 18;
    int freeid = 0;
    int count = 0;
    std::array<int, kKeys> key{};  // values not sent read 0
    int keysSent = 0;
    static std::optional<ScUserRecord> Parse(const GameMessage& m);
};

// SC_LIMITOUT (147), read word by word from its free text.
struct ScLimitOut {
    int reason = 0;
    int freeid = 0;
    std::string name;  // reason 0 only
    std::string text;  // the reason text, the rest of the message
    static std::optional<ScLimitOut> Parse(const GameMessage& m);
};

// SC_CHAT (149): the sender's freeid, then the chat text with its blanks.
struct ScChat {
    int freeid = 0;
    std::string text;
    static std::optional<ScChat> Parse(const GameMessage& m);
};

// SC_DEALCARD (154): the table cards, then the shoe count and the jackpot win. A jackpot win
// whose seat is outside 0..3 is not taken as a win.
struct ScDealCard {
    std::array<HandRecord, 5> hands;  // seats 0..3 and the banker (group 0)
    bool bankerListed = false;        // the banker marker was 4
    int shoeCount = 0;
    bool jackpotWon = false;
    int jackpotAmount = 0;  // negative read as 0
    int winnerFreeid = 0;
    int winnerSeat = 0;
    static std::optional<ScDealCard> Parse(const GameMessage& m);
};

// SC_SHUFFLECARD (156).
struct ScShuffleCard {
    int shoeCount = 0;
    static std::optional<ScShuffleCard> Parse(const GameMessage& m);
};

// SC_HANDCARD (162); its cards are not used.
struct ScHandCard {
    int firstCount = 0;
    int secondCount = 0;
    int mode = 0;
    std::vector<CardCode> cards;
    static std::optional<ScHandCard> Parse(const GameMessage& m);
};

// SC_AUTO (166).
struct ScAuto {
    int seat = 0;
    int freeid = 0;
    int dealsLeft = 0;
    int mode = 0;  // AUTO_*
    int state = 0;
    static std::optional<ScAuto> Parse(const GameMessage& m);
};

// SC_AUTO_NUM (167).
struct ScAutoNum {
    int seat = 0;
    int freeid = 0;
    int dealsLeft = 0;
    static std::optional<ScAutoNum> Parse(const GameMessage& m);
};

// SC_TONE (171); the tone must be all digits and 0..3.
struct ScTone {
    int freeid = 0;
    int tone = 0;
    static std::optional<ScTone> Parse(const GameMessage& m);
};

// SC_EXIT (173): no field, or a reason and a reason word.
struct ScExit {
    bool hasReason = false;
    int reason = 0;
    bool hasText = false;
    std::string text;
    static std::optional<ScExit> Parse(const GameMessage& m);
};

// SC_MIRACLE (175); only the numbers 0..6 the miracle control shows are taken.
struct ScMiracle {
    int freeid = 0;
    int number = 0;
    static std::optional<ScMiracle> Parse(const GameMessage& m);
};

// SC_EMOTION (179), from its free text: freeid, emotion 0..13, then the bubble text (a single
// blank when nothing follows the number).
struct ScEmotion {
    int freeid = 0;
    int number = 0;
    std::string text;
    static std::optional<ScEmotion> Parse(const GameMessage& m);
};

// SC_CURRENTMONEY (183): four pairs, seats 0..3.
struct ScCurrentMoney {
    std::array<int, 4> value{};  // kept, not read
    std::array<int, 4> change{};
    static std::optional<ScCurrentMoney> Parse(const GameMessage& m);
};

// SC_JACKPOT_STAKE (185); a negative pool reads 0.
struct ScJackpotStake {
    int pool = 0;
    static std::optional<ScJackpotStake> Parse(const GameMessage& m);
};

// SC_SEAT_LIST (205).
struct ScSeatList {
    int reservePhase = 0;
    int refresh = 0;  // 0: refresh the seat panels
    int layout = 0;   // 1 or 4
    std::array<bool, 4> seated{};
    std::array<int, 4> freeid{};
    static std::optional<ScSeatList> Parse(const GameMessage& m);
};

// The cards of one seat in SC_NEXTACTION and SC_NEXTACTION_AGAIN: a marker, a flag, and when
// the flag is 1 four groups for a player seat or one for the banker.
struct SeatCardList {
    int marker = 0;
    int flag = 0;
    HandRecord hand;
    bool HasCards() const { return flag == 1; }
};

// SC_NEXTACTION (207): seat 0..4 (4 the banker), group 0..1.
struct ScNextAction {
    int seat = 0;
    int group = 0;
    int canDoFlag = 0;
    int time = 0;  // not used
    SeatCardList cards;
    static std::optional<ScNextAction> Parse(const GameMessage& m);
};

// SC_NEXTACTION_AGAIN (208).
struct ScNextActionAgain {
    int value = 0;  // not read
    int seat = 0;
    int group = 0;
    int canDoFlag = 0;
    int time = 0;  // not used
    SeatCardList cards;
    static std::optional<ScNextActionAgain> Parse(const GameMessage& m);
};

// SC_HIT (209) and SC_HIT_STAND (216).
struct ScHit {
    int seat = 0;
    int group = 0;
    CardCode card = 0;
    int shoeCount = 0;
    int specialAmount = 0;
    static std::optional<ScHit> Parse(const GameMessage& m);
};
using ScHitStand = ScHit;

// SC_HIT_SPLIT (210).
struct ScHitSplit {
    int seat = 0;
    CardCode card0 = 0;  // for group 0
    CardCode card1 = 0;  // for group 1
    int shoeCount = 0;
    static std::optional<ScHitSplit> Parse(const GameMessage& m);
};

// A seat and a group: SC_STAND (212), SC_SURRENDER (220).
struct ScSeatGroup {
    int seat = 0;
    int group = 0;
    static std::optional<ScSeatGroup> Parse(const GameMessage& m);
};
using ScStand = ScSeatGroup;
using ScSurrender = ScSeatGroup;

// SC_SPLIT (214).
struct ScSplit {
    int seat = 0;
    int group = 0;
    int shoeCount = 0;
    static std::optional<ScSplit> Parse(const GameMessage& m);
};

// SC_DOUBLE (218).
struct ScDouble {
    int seat = 0;
    int group = 0;
    CardCode card = 0;
    int shoeCount = 0;
    int specialAmount = 0;
    int doubledBet = 0;
    static std::optional<ScDouble> Parse(const GameMessage& m);
};

// SC_INSTANTWIN (222), SC_INSTANTWIN_BEGIN (224), SC_INSTANTWIN_BEGIN_S (225).
struct ScInstantWin {
    int seat = 0;
    int group = 0;
    int kind = 0;
    int amount = 0;
    static std::optional<ScInstantWin> Parse(const GameMessage& m);
};

// SC_NEXTACTION_INSUR (226).
struct ScNextActionInsur {
    int seat = 0;
    int canDoFlag = 0;
    static std::optional<ScNextActionInsur> Parse(const GameMessage& m);
};

// SC_INSUR_ANIMA (232).
struct ScInsurAnima {
    bool accepted = false;
    int kind = 0;
    int seat = 0;
    int amount = 0;
    bool IsEvenMoney() const { return kind == INSUR_ANIMA_EVENMONEY; }
    static std::optional<ScInsurAnima> Parse(const GameMessage& m);
};

// SC_BETTING_BET (240).
struct ScBettingBet {
    int freeid = 0;
    int seat = 0;
    int bet = 0;
    static std::optional<ScBettingBet> Parse(const GameMessage& m);
};

// SC_BETTING_ANIMA (241).
struct ScBettingAnima {
    int seat = 0;
    int amount = 0;
    static std::optional<ScBettingAnima> Parse(const GameMessage& m);
};

// SC_BETTING_FINISH (243).
struct ScBettingFinish {
    int placed = 0;  // 0: no bets
    std::array<int, 4> bet{};
    static std::optional<ScBettingFinish> Parse(const GameMessage& m);
};

// SC_BANKER_ACTION (244). For BANKER_ACTION_INSUR field 4 is the seat (0..3) and
// field 2 the amount; for the other sub-codes field 2 is the card.
struct ScBankerAction {
    int subCode = 0;  // BANKER_ACTION_*
    CardCode card = 0;
    int shoeCount = 0;
    int insurSeat = -1;
    int insurAmount = 0;
    static std::optional<ScBankerAction> Parse(const GameMessage& m);
};

// SC_POINT (247): [seat][group], group 0 first.
struct ScPoint {
    std::array<std::array<int, 2>, 4> point{};
    int bankerPoint = 0;
    std::array<std::array<int, 2>, 4> winKind{};
    std::array<std::array<int, 2>, 4> winAmount{};
    static std::optional<ScPoint> Parse(const GameMessage& m);
};

// SC_SERVER_PHASE (254).
struct ScServerPhase {
    int phase = 0;
    static std::optional<ScServerPhase> Parse(const GameMessage& m);
};

// SC_RESERVE (256).
struct ScReserve {
    int kind = 0;
    int freeid = 0;
    int seat = 0;
    int state = 0;
    int allowed = 0;
    static std::optional<ScReserve> Parse(const GameMessage& m);
};

// SC_PLAYINFO (257): the state of a running round; which part is filled depends on subCode.
struct ScPlayInfo {
    int subCode = 0;  // PLAYINFO_*
    int phase = 0;
    // PLAYINFO_STATUS: per seat (mark kind, value): 1 a reserve mark, 2 a pinch mark.
    std::array<std::array<int, 2>, 4> status{};
    // PLAYINFO_SHOENUM.
    int shoeCount = 0;
    bool hideShoe = false;
    // PLAYINFO_MONEYIO.
    std::array<SeatMoneyIO, 4> money{};
    // PLAYINFO_DEALCARDS: groups 0 and 1 of seats 0..3, the banker's cards in hands[4] group 0.
    std::array<HandRecord, 5> hands;
    // PLAYINFO_CHIP, negatives read 0.
    std::array<int, 4> chipInsurance{};
    std::array<std::array<int, 2>, 4> chipAmount{};
    static std::optional<ScPlayInfo> Parse(const GameMessage& m);
};

// Card lists inside messages. Each count n is followed by n card codes; a negative count reads
// 0 and a count beyond the fields left takes the fields left.
void ReadCardGroup(FieldReader& r, CardGroup& out);
// Table cards: per seat 0..3 a marker and four groups; then the banker marker, and when it is 4
// a count and the banker's cards. Returns whether the banker marker was 4.
bool ReadTableCards(FieldReader& r, std::array<HandRecord, 5>& hands);
// Seat cards of seat 0..4.
void ReadSeatCards(FieldReader& r, int seat, SeatCardList& out);

// The records of the table: player types, server phases, the seat table, the room record and
// the players' records, with the rules that fill them from the server's messages.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "Flags.h"
#include "ServerMessages.h"

// Player type.
enum TolmarPlayer : int {
    GAMER = 0,   // in the room, not seated
    VIEWER = 1,  // watching
    BOT = 2,     // left with the bot flag; kept in the tables
    GM = 3,
    SEATED = 4,
};

// Server phases (4 has no name and is stored like the others; 8 is also PLAYING_INSTANTWIN).
inline constexpr int PHASE_WAITJOIN = 0;
inline constexpr int PHASE_SHUFFLING = 1;
inline constexpr int PHASE_BETTING = 2;
inline constexpr int PHASE_DEALING = 3;
inline constexpr int PHASE_QUERING_INSUR = 5;
inline constexpr int PHASE_QUERING_INSUR2 = 6;
inline constexpr int PHASE_PLAYING_INSTANTWIN = 7;
inline constexpr int PHASE_PLAYING = 9;
inline constexpr int PHASE_PLAYING_BANKER = 10;
inline constexpr int PHASE_SCORING = 11;

// The seat table: who sits where (SC_SEAT_LIST) and who has bet what this round.
struct SeatCtrl {
    std::array<std::uint8_t, 4> bSeated{};
    std::array<int, 4> SeatedPlayerID{};
    std::array<std::uint8_t, 4> bHasBet{};
    std::array<int, 4> BetAmount{};

    // The seat whose SeatedPlayerID is freeid, or -1.
    int SeatOf(int freeid) const;
    // A bet above 0 sets the seat's has-bet flag and amount; another clears both. Seats outside
    // 0..3 are ignored.
    void SetBet(int seat, int amount);
    // PHASE_WAITJOIN: no seat has a bet.
    void ClearBets();
    // True when any seat has its has-bet flag (the four boxes of a one-player table).
    bool AnyBet() const;
    bool IsSeated(int seat) const { return IsPlayerSeat(seat) && bSeated[seat] != 0; }
    bool HasBet(int seat) const { return IsPlayerSeat(seat) && bHasBet[seat] != 0; }
};

// The room record that SC_SERVERINFO fills.
struct ServerInfo {
    int field0 = 0;
    int minBet = 0;
    int maxBet = 0;
    int actionTime = 0;
    std::string tableName;
    std::string roomName;
    int featureLocks = 0;
    std::array<int, 3> fields7to9{};
    int tableSize = 4;  // 1 one-player table (the player sits at seat 2), 4 four-player table
    bool jackpotOn = false;
    int dealerSet = 0;

    void Store(const ScServerInfo& m);
    bool IsOnePlayerTable() const { return tableSize == 1; }
};

// The member's auto-play settings, one record of 64 bytes shared by the auto-play dialog and
// the auto-play request. The values are those at program start.
struct PinchSetting {
    std::int32_t point = 17;  // stand-on total chosen for auto-play
    std::int32_t count = 999;
    std::int32_t money = 100;
    std::uint8_t options[3] = {0, 0, 0};  // the dialog's three rule check boxes
    std::uint8_t seatSwitches[4] = {0, 0, 0, 0};
    std::uint8_t unused19 = 0;
    std::int32_t pointMin = 12;
    std::int32_t pointMax = 21;
    std::int32_t countMin = 0;
    std::int32_t countMax = 9;
    std::int32_t unused36 = 0;
    std::int32_t unused40 = 10;
    std::int32_t pointStart = 17;
    std::int32_t countStart = 5;
    std::int32_t moneyStart = 5;  // the dialog clamps it into the room's bet limits
    std::int32_t lockMask = 0;    // 1 point, 2 count, 4 money, 8/16/32 the three check boxes
    std::int32_t unused60 = 0;
};
static_assert(sizeof(PinchSetting) == 64);

// Key values of SC_USERRECORD: 0 money, 15 caste, 17 the bot flag; the others are kept.
enum UserRecordKeys : int {
    USERRECORD_MONEY = 0,
    USERRECORD_CASTE = 15,
    USERRECORD_BOTFLAG = 17,
};

// One player's record, created empty when the player is listed or joins, completed by
// SC_USERBASIC and SC_USERRECORD.
struct PlayerRecord {
    std::string nickname;
    int freeid = 0;
    int face = -1;  // 1..18, else -1
    int clothe = 0;
    std::array<int, 17> keyValue{};  // key values 0..16: 0 money, 15 caste
    std::string lastTen;             // "0000000000" once the record has arrived
    int CurrWin = 0;
    int CurrLOSE = 0;
    int CurrDRAW = 0;
    std::string secondText;  // "test" once the record has arrived
    std::array<int, 8> guild{};
    BoolFlag basicReceived;
    BoolFlag recordReceived;
    BoolFlag botFlag;

    int Money() const { return keyValue[USERRECORD_MONEY]; }
    void SetMoney(int money) { keyValue[USERRECORD_MONEY] = money; }
    // The caste 0..3 (a value outside that range reads 0: no caste).
    int Caste() const;
    bool IsComplete() const { return basicReceived.isOn() && recordReceived.isOn(); }

    // SC_USERBASIC (kind 1): nickname, face (outside 1..18 becomes -1), clothe (a negative
    // remainder by 10 becomes face * 100), freeid; sets the basic-received flag. The tone is the
    // caller's (m_FreeIDToTone).
    void ApplyBasic(const ScUserBasic& m);
    // SC_USERRECORD (kind 0): key values 0..16, the last-ten text and its counts, the guild ints,
    // the bot flag from key value 17; sets the record-received flag.
    void ApplyRecord(const ScUserRecord& m);
};

// Gamers, viewers and bots at the table. Only those three types are counted: a SEATED player
// counts as a gamer, a GM (or anything else) not at all.
struct PlayerCount {
    std::array<int, 3> count{};

    void Set(int gamers, int viewers, int bots) { count = {gamers, viewers, bots}; }
    void Add(int type);
    void Remove(int type);  // never below 0
    int Of(int type) const;

private:
    static int Index(int type);
};

// The table's seat table, room record and auto-play record.
extern SeatCtrl g_SeatCtrl;
extern ServerInfo g_ServerInfo;
extern PinchSetting g_PinchSetting;

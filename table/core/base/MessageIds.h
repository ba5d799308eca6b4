// The game message catalogue: every id between the table client and the game server, the
// values that travel in the fields, and the catalogue as data for dispatch and tests.
#pragma once
#include <cstddef>
#include <span>

// Server to table client.
inline constexpr int SC_ALIVE = 128;
inline constexpr int SC_SERVERINFO = 131;
inline constexpr int SC_STARTGAME = 133;
inline constexpr int SC_ANNOUNCE = 136;
inline constexpr int SC_ANNOUNCE_JP = 137;
inline constexpr int SC_JACKPOT_TEXT = 138;
inline constexpr int SC_PLAYERLIST = 139;
inline constexpr int SC_PLAYERJOIN = 140;
inline constexpr int SC_PLAYERLEAVE = 141;
inline constexpr int SC_PLAYERTYPE = 142;
inline constexpr int SC_USERBASIC = 144;
inline constexpr int SC_USERRECORD = 145;
inline constexpr int SC_LIMITOUT = 147;
inline constexpr int SC_KICKOUT = 148;
inline constexpr int SC_CHAT = 149;
inline constexpr int SC_SCORE = 150;
inline constexpr int SC_DEALCARD = 154;
inline constexpr int SC_SHUFFLECARD = 156;
inline constexpr int SC_HANDCARD = 162;
inline constexpr int SC_RESTART = 165;
inline constexpr int SC_AUTO = 166;
inline constexpr int SC_AUTO_NUM = 167;
inline constexpr int SC_TONE = 171;
inline constexpr int SC_EXIT = 173;
inline constexpr int SC_MIRACLE = 175;
inline constexpr int SC_CLOSECONNECT = 176;
inline constexpr int SC_EMOTION = 179;
inline constexpr int SC_CURRENTMONEY = 183;
inline constexpr int SC_JACKPOT_STAKE = 185;
inline constexpr int SC_FINISH_DEAL = 201;
inline constexpr int SC_SEAT_LIST = 205;
inline constexpr int SC_NEXTACTION = 207;
inline constexpr int SC_NEXTACTION_AGAIN = 208;
inline constexpr int SC_HIT = 209;
inline constexpr int SC_HIT_SPLIT = 210;
inline constexpr int SC_STAND = 212;
inline constexpr int SC_SPLIT = 214;
inline constexpr int SC_HIT_STAND = 216;
inline constexpr int SC_DOUBLE = 218;
inline constexpr int SC_SURRENDER = 220;
inline constexpr int SC_INSTANTWIN = 222;
inline constexpr int SC_INSTANTWIN_BEGIN = 224;
inline constexpr int SC_INSTANTWIN_BEGIN_S = 225;
inline constexpr int SC_NEXTACTION_INSUR = 226;
inline constexpr int SC_INSUR_ANIMA = 232;
inline constexpr int SC_INSUR_FINISH = 234;
inline constexpr int SC_BETTING_START = 238;
inline constexpr int SC_BETTING_BET = 240;
inline constexpr int SC_BETTING_ANIMA = 241;
inline constexpr int SC_BETTING_FINISH = 243;
inline constexpr int SC_BANKER_ACTION = 244;
inline constexpr int SC_WAITJOIN = 246;
inline constexpr int SC_POINT = 247;
inline constexpr int SC_LOG_MONEYIO = 248;
inline constexpr int SC_LOG_DEALINFO = 249;
inline constexpr int SC_ERROR = 253;
inline constexpr int SC_SERVER_PHASE = 254;
inline constexpr int SC_RESERVE = 256;
inline constexpr int SC_PLAYINFO = 257;

// Table client to server.
inline constexpr int CS_LOGINPLAYER = 105;
inline constexpr int CS_USERRECORD = 109;
inline constexpr int CS_CHAT = 113;
inline constexpr int CS_CLASSICBJ_DONE = 118;
inline constexpr int CS_WINLOSE_DONE = 121;
inline constexpr int CS_AUTO = 123;
inline constexpr int CS_PLAYERTYPE_REPLY = 126;
inline constexpr int CS_KEEPALIVE = 127;
inline constexpr int CS_ACK = 130;
inline constexpr int CS_SHUFFLE_DONE = 158;
inline constexpr int CS_EFFECT = 174;
inline constexpr int CS_CLOSECONNECT = 177;
inline constexpr int CS_EMOTION = 178;
inline constexpr int CS_FINISH_DEAL = 200;
inline constexpr int CS_SEAT_SELECT = 206;
inline constexpr int CS_HIT_REPLY = 211;
inline constexpr int CS_STAND_REPLY = 213;
inline constexpr int CS_SPLIT_REPLY = 215;
inline constexpr int SC_HIT_STAND_REPLY = 217;  // sent by the client despite its name
inline constexpr int CS_DOUBLE_REPLY = 219;
inline constexpr int CS_SURRENDER_REPLY = 221;
inline constexpr int CS_INSTANTWIN_DONE = 223;
inline constexpr int CS_COMMAND_INSUR = 227;
inline constexpr int CS_INSURANCE_REPLY = 229;  // second field of CS_INSUR_RESULT
inline constexpr int CS_EVENMONEY = 231;        // second field of CS_INSUR_RESULT
inline constexpr int CS_INSUR_RESULT = 233;
inline constexpr int CS_PLAYER_ACTION = 236;
inline constexpr int CS_BETTING = 239;
inline constexpr int CS_BETTING_ANIMA = 242;
inline constexpr int CS_JACKPOT_WIN = 251;
inline constexpr int CS_RESERVE = 255;

inline constexpr const char* GAME_VERSION = "0212";

// Seats: 0..3 the players, 4 the banker, 5 the burn-card place of the deal queue.
inline constexpr int kSeatCount = 4;
inline constexpr int kBankerSeat = 4;
inline constexpr int kBurnCardSeat = 5;
inline constexpr int kGroupCount = 2;  // hand groups played per seat (1 after a split)

inline bool IsPlayerSeat(int seat) {
    return seat >= 0 && seat < kSeatCount;
}
inline bool IsPlayedGroup(int group) {
    return group >= 0 && group < kGroupCount;
}

// canDoFlag: the actions offered to the acting seat.
inline constexpr int CANDO_HIT = 0x1;
inline constexpr int CANDO_DOUBLE = 0x2;
inline constexpr int CANDO_STAND = 0x4;
inline constexpr int CANDO_SPLIT = 0x8;
inline constexpr int CANDO_SURRENDER = 0x10;
inline constexpr int CANDO_INSURANCE = 0x20;
inline constexpr int CANDO_EVENMONEY = 0x40;

// SC_SERVERINFO feature locks.
inline constexpr int LOCK_CHAT = 0x4;
inline constexpr int LOCK_EFFECT = 0x8;
inline constexpr int LOCK_EMOTION = 0x20;

// SC_AUTO modes.
inline constexpr int AUTO_DISABLE = 0;
inline constexpr int AUTO_ENABLE = 1;
inline constexpr int AUTO_FAIL = 2;

// SC_BANKER_ACTION sub-codes.
inline constexpr int BANKER_ACTION_SHOWCOVER = 0;
inline constexpr int BANKER_ACTION_HIT = 1;
inline constexpr int BANKER_ACTION_STAND = 2;
inline constexpr int BANKER_ACTION_STATUS = 3;
inline constexpr int BANKER_ACTION_INSUR = 4;
inline constexpr int BANKER_ACTION_FINISH = 5;
inline constexpr int BANKER_ACTION_MYTURN = 6;

// SC_PLAYINFO sub-codes.
inline constexpr int PLAYINFO_STATUS = 0;
inline constexpr int PLAYINFO_SHOENUM = 1;
inline constexpr int PLAYINFO_MONEYIO = 2;
inline constexpr int PLAYINFO_DEALCARDS = 3;
inline constexpr int PLAYINFO_CHIP = 4;

// SC_INSUR_ANIMA kind for even money (any other kind is insurance).
inline constexpr int INSUR_ANIMA_EVENMONEY = 230;

// CS_COMMAND_INSUR commands.
inline constexpr int COMMAND_INSURANCE = 4;
inline constexpr int COMMAND_EVENMONEY = 6;

// CS_PLAYER_ACTION actions.
inline constexpr int PLAYER_ACTION_HIT = 0;
inline constexpr int PLAYER_ACTION_STAND = 1;
inline constexpr int PLAYER_ACTION_DOUBLE = 2;
inline constexpr int PLAYER_ACTION_SPLIT = 3;
inline constexpr int PLAYER_ACTION_SURRENDER = 5;

// Message kinds of the chip records that instant wins and even money pay through.
inline constexpr int MSG_EVENMONEY = 0;
inline constexpr int MSG_INSTANTWIN_BJ_BEGIN = 3;
inline constexpr int MSG_INSTANTWIN_CLASSICBJ_BEGIN = 4;
inline constexpr int MSG_INSTANTWIN_SUBCLASSICBJ_BEGIN = 5;
// The kinds the frame gives the other chip moves: an insurance stake, an insurance payout, a
// surrendered hand's lost half and a pushed hand's stack settling where it lies.
inline constexpr int MSG_INSURANCE_STAKE = 9;
inline constexpr int MSG_INSURANCE_PAYOUT = 11;
inline constexpr int MSG_SURRENDERED = 12;
inline constexpr int MSG_SETTLED = 13;

// The chip message an instant-win kind selects for SC_INSTANTWIN, SC_INSTANTWIN_BEGIN and
// SC_INSTANTWIN_BEGIN_S; -1 when the kind sends no chips (or the id is none of the three).
int InstantWinChipMessage(int messageId, int kind);

// One row of the catalogue.
struct MessageInfo {
    int id;
    const char* name;
    bool freeText;        // the text after the id is kept whole
    bool needsGameReady;  // dropped until SC_PLAYERTYPE has set FLAG_GAMEREADY
};

// Every server message the table client handles, in id order (186 is cut as free text but has
// no handler, so it is not listed).
std::span<const MessageInfo> ServerMessages();
// Every request the table client sends, in id order.
std::span<const MessageInfo> ClientMessages();
// The catalogue row of a server message, or null for an id the table client does not handle.
const MessageInfo* FindServerMessage(int id);

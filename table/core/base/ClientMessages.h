// The requests of the table client, formatted into the frame's StrBuf. The frame sends the
// buffer's text with its length (no NUL). Each returns false when the text did not fit in the
// buffer; such a request must not be sent.
#pragma once
#include <array>
#include <string_view>

#include "StrBuf.h"

// CS_LOGINPLAYER (105): "105 0 <identity>", the lobby's encoded identity text unchanged.
bool FormatLoginPlayer(StrBuf& buf, std::string_view identity);
// CS_USERRECORD (109): "109 <freeid> 20".
bool FormatUserRecordQuery(StrBuf& buf, int freeid);
// CS_CHAT (113): "113 <text>".
bool FormatChat(StrBuf& buf, std::string_view text);
// CS_CLASSICBJ_DONE (118): "118 <seat>".
bool FormatClassicBjDone(StrBuf& buf, int seat);
// CS_WINLOSE_DONE (121).
bool FormatWinLoseDone(StrBuf& buf);

// The auto-play block of CS_AUTO.
struct AutoPlayBlock {
    int point = 0;
    int count = 0;
    int money = 0;
    std::array<int, 3> options{};
    std::array<int, 4> seatSwitches{};
    std::array<int, 4> bets{};  // group-0 bets of seats 0..3 on start, 0 on stop
};
// CS_AUTO (123): "123 <seat> <mode>" then " P C M " + 11 tabs + "O0 O1 O2 " + 11 tabs +
// "S0 S1 S2 S3 " + 11 tabs + "B0 B1 B2 B3".
bool FormatAuto(StrBuf& buf, int seat, int mode, const AutoPlayBlock& block);
// CS_PLAYERTYPE_REPLY (126): "126 <tone>".
bool FormatPlayerTypeReply(StrBuf& buf, int tone);
// CS_KEEPALIVE (127).
bool FormatKeepAlive(StrBuf& buf);
// CS_ACK (130): "130 148" after SC_KICKOUT, "130 173" after SC_EXIT.
bool FormatAck(StrBuf& buf, int messageId);
// CS_SHUFFLE_DONE (158).
bool FormatShuffleDone(StrBuf& buf);
// CS_EFFECT (174): "174 <freeid> <item>".
bool FormatEffect(StrBuf& buf, int freeid, int item);
// CS_CLOSECONNECT (177).
bool FormatCloseConnect(StrBuf& buf);
// CS_EMOTION (178): "178 <freeid> <emotion> <text>" (an empty text leaves a trailing blank).
bool FormatEmotion(StrBuf& buf, int freeid, int emotion, std::string_view text);
// CS_FINISH_DEAL (200): "200 <own seat>".
bool FormatFinishDeal(StrBuf& buf, int seat);
// CS_SEAT_SELECT (206): "206 <seat> <own freeid>".
bool FormatSeatSelect(StrBuf& buf, int seat, int freeid);
// CS_HIT_REPLY (211), CS_STAND_REPLY (213), CS_SPLIT_REPLY (215), SC_HIT_STAND_REPLY (217),
// CS_DOUBLE_REPLY (219), CS_SURRENDER_REPLY (221): "<id> <own seat>".
bool FormatHitReply(StrBuf& buf, int seat);
bool FormatStandReply(StrBuf& buf, int seat);
bool FormatSplitReply(StrBuf& buf, int seat);
bool FormatHitStandReply(StrBuf& buf, int seat);
bool FormatDoubleReply(StrBuf& buf, int seat);
bool FormatSurrenderReply(StrBuf& buf, int seat);
// CS_INSTANTWIN_DONE (223): "223 <seat>".
bool FormatInstantWinDone(StrBuf& buf, int seat);
// CS_COMMAND_INSUR (227): "227 <command> <seat> <answer>".
bool FormatCommandInsur(StrBuf& buf, int command, int seat, int answer);
// CS_INSUR_RESULT (233): "233 <seat> <229 or 231>".
bool FormatInsurResult(StrBuf& buf, int seat, int reply);
// CS_PLAYER_ACTION (236): "236 <action> <seat> <group>".
bool FormatPlayerAction(StrBuf& buf, int action, int seat, int group);
// CS_BETTING (239) on a one-player table: "239 0 1 b0 b1 b2 b3".
bool FormatBettingBoxes(StrBuf& buf, const std::array<int, 4>& bets);
// CS_BETTING (239) on a four-player table: "239 0 4 <bet>".
bool FormatBettingSeat(StrBuf& buf, int bet);
// CS_BETTING_ANIMA (242): "242 <seat>".
bool FormatBettingAnima(StrBuf& buf, int seat);
// CS_JACKPOT_WIN (251): "251 <freeid> <amount> <seat> <name>".
bool FormatJackpotWin(StrBuf& buf, int freeid, int amount, int seat, std::string_view name);
// CS_RESERVE (255): "255 1" to reserve, "255 0" to cancel.
bool FormatReserve(StrBuf& buf, bool reserve);

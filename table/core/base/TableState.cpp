/*
 * Defines the three shared table records and the rules that fill them. SeatCtrl keeps seats and
 * bets, ServerInfo copies SC_SERVERINFO field by field, PlayerRecord takes SC_USERBASIC and
 * SC_USERRECORD, and PlayerCount maps player types onto three counters.
 */
#include "TableState.h"

SeatCtrl g_SeatCtrl;
ServerInfo g_ServerInfo;
PinchSetting g_PinchSetting;

int SeatCtrl::SeatOf(int freeid) const {
    for (int seat = 0; seat < 4; ++seat)
        if (SeatedPlayerID[seat] == freeid) return seat;
    return -1;
}

void SeatCtrl::SetBet(int seat, int amount) {
    if (!IsPlayerSeat(seat)) return;
    // A zero or negative amount clears the seat, so the stored amount never goes below 0.
    bHasBet[seat] = amount > 0 ? 1 : 0;
    BetAmount[seat] = amount > 0 ? amount : 0;
}

void SeatCtrl::ClearBets() {
    bHasBet = {};
    BetAmount = {};
}

bool SeatCtrl::AnyBet() const {
    for (std::uint8_t b : bHasBet)
        if (b) return true;
    return false;
}

void ServerInfo::Store(const ScServerInfo& m) {
    field0 = m.field0;
    minBet = m.minBet;
    maxBet = m.maxBet;
    actionTime = m.actionTime;
    tableName = m.tableName;
    roomName = m.roomName;
    featureLocks = m.featureLocks;
    fields7to9 = m.fields7to9;
    tableSize = m.tableSize;
    jackpotOn = m.jackpotOn;
    dealerSet = m.dealerSet;
}

int PlayerRecord::Caste() const {
    int caste = keyValue[USERRECORD_CASTE];
    return (caste >= 0 && caste <= 3) ? caste : 0;
}

void PlayerRecord::ApplyBasic(const ScUserBasic& m) {
    nickname = m.nickname;
    // Face is set before clothe because a negative clothe uses it. Clothe -3 gives -3 % 10 = -3,
    // so face 5 yields 500 and an out-of-range face (-1) yields -100. Clothe -20 gives a remainder
    // of 0 and is kept.
    face = (m.face >= 1 && m.face <= 18) ? m.face : -1;
    clothe = (m.clothe % 10 < 0) ? face * 100 : m.clothe;
    freeid = m.recordFreeid;
    basicReceived.on();
}

void PlayerRecord::ApplyRecord(const ScUserRecord& m) {
    // Only keys 0..16 are copied into keyValue; key 17 sets botFlag below instead.
    for (int k = 0; k < 17; ++k)
        keyValue[k] = m.key[k];
    // The message carries no last-ten text: it reads as ten plain rounds, so no counts.
    lastTen = "0000000000";
    CurrWin = CurrLOSE = CurrDRAW = 0;
    secondText = "test";
    guild = {};
    if (m.key[USERRECORD_BOTFLAG] == 1)
        botFlag.on();
    else
        botFlag.off();
    recordReceived.on();
}

int PlayerCount::Index(int type) {
    // GAMER and SEATED share slot 0; GM and any unknown type give -1, so Add, Remove and Of leave
    // them uncounted.
    switch (type) {
        case GAMER:
        case SEATED:
            return 0;
        case VIEWER:
            return 1;
        case BOT:
            return 2;
        default:
            return -1;
    }
}

void PlayerCount::Add(int type) {
    int i = Index(type);
    if (i >= 0) ++count[i];
}

void PlayerCount::Remove(int type) {
    int i = Index(type);
    if (i >= 0 && count[i] > 0) --count[i];
}

int PlayerCount::Of(int type) const {
    int i = Index(type);
    return i >= 0 ? count[i] : 0;
}

/*
 * Holds the message catalogue as two constant tables, server to client and client to server, each
 * sorted by ascending id. ServerMessages and ClientMessages expose them as spans,
 * FindServerMessage binary-searches the server table, and InstantWinChipMessage maps an
 * instant-win message and its kind to the chip record kind.
 */
#include "MessageIds.h"

#include <algorithm>
#include <array>

namespace {

// Must stay in ascending id order because FindServerMessage runs lower_bound over it; a row
// inserted out of order makes lookups of ids around it fail. The freeText column is true for
// exactly 136, 147, 148, 149 and 179, matching IsFreeTextId except 186, which has no row.
constexpr MessageInfo kServer[] = {
    {SC_ALIVE, "SC_ALIVE", false, false},
    {SC_SERVERINFO, "SC_SERVERINFO", false, false},
    {SC_STARTGAME, "SC_STARTGAME", false, true},
    {SC_ANNOUNCE, "SC_ANNOUNCE", true, false},
    {SC_ANNOUNCE_JP, "SC_ANNOUNCE_JP", false, false},
    {SC_JACKPOT_TEXT, "SC_JACKPOT_TEXT", false, false},
    {SC_PLAYERLIST, "SC_PLAYERLIST", false, false},
    {SC_PLAYERJOIN, "SC_PLAYERJOIN", false, false},
    {SC_PLAYERLEAVE, "SC_PLAYERLEAVE", false, false},
    {SC_PLAYERTYPE, "SC_PLAYERTYPE", false, false},
    {SC_USERBASIC, "SC_USERBASIC", false, false},
    {SC_USERRECORD, "SC_USERRECORD", false, false},
    {SC_LIMITOUT, "SC_LIMITOUT", true, false},
    {SC_KICKOUT, "SC_KICKOUT", true, false},
    {SC_CHAT, "SC_CHAT", true, false},
    {SC_SCORE, "SC_SCORE", false, false},
    {SC_DEALCARD, "SC_DEALCARD", false, true},
    {SC_SHUFFLECARD, "SC_SHUFFLECARD", false, true},
    {SC_HANDCARD, "SC_HANDCARD", false, true},
    {SC_RESTART, "SC_RESTART", false, true},
    {SC_AUTO, "SC_AUTO", false, true},
    {SC_AUTO_NUM, "SC_AUTO_NUM", false, true},
    {SC_TONE, "SC_TONE", false, true},
    {SC_EXIT, "SC_EXIT", false, false},
    {SC_MIRACLE, "SC_MIRACLE", false, false},
    {SC_CLOSECONNECT, "SC_CLOSECONNECT", false, false},
    {SC_EMOTION, "SC_EMOTION", true, false},
    {SC_CURRENTMONEY, "SC_CURRENTMONEY", false, true},
    {SC_JACKPOT_STAKE, "SC_JACKPOT_STAKE", false, false},
    {SC_FINISH_DEAL, "SC_FINISH_DEAL", false, false},
    {SC_SEAT_LIST, "SC_SEAT_LIST", false, false},
    {SC_NEXTACTION, "SC_NEXTACTION", false, true},
    {SC_NEXTACTION_AGAIN, "SC_NEXTACTION_AGAIN", false, true},
    {SC_HIT, "SC_HIT", false, false},
    {SC_HIT_SPLIT, "SC_HIT_SPLIT", false, false},
    {SC_STAND, "SC_STAND", false, true},
    {SC_SPLIT, "SC_SPLIT", false, true},
    {SC_HIT_STAND, "SC_HIT_STAND", false, true},
    {SC_DOUBLE, "SC_DOUBLE", false, true},
    {SC_SURRENDER, "SC_SURRENDER", false, true},
    {SC_INSTANTWIN, "SC_INSTANTWIN", false, true},
    {SC_INSTANTWIN_BEGIN, "SC_INSTANTWIN_BEGIN", false, true},
    {SC_INSTANTWIN_BEGIN_S, "SC_INSTANTWIN_BEGIN_S", false, false},
    {SC_NEXTACTION_INSUR, "SC_NEXTACTION_INSUR", false, true},
    {SC_INSUR_ANIMA, "SC_INSUR_ANIMA", false, true},
    {SC_INSUR_FINISH, "SC_INSUR_FINISH", false, true},
    {SC_BETTING_START, "SC_BETTING_START", false, true},
    {SC_BETTING_BET, "SC_BETTING_BET", false, false},
    {SC_BETTING_ANIMA, "SC_BETTING_ANIMA", false, false},
    {SC_BETTING_FINISH, "SC_BETTING_FINISH", false, false},
    {SC_BANKER_ACTION, "SC_BANKER_ACTION", false, false},
    {SC_WAITJOIN, "SC_WAITJOIN", false, false},
    {SC_POINT, "SC_POINT", false, false},
    {SC_LOG_MONEYIO, "SC_LOG_MONEYIO", false, false},
    {SC_LOG_DEALINFO, "SC_LOG_DEALINFO", false, false},
    {SC_ERROR, "SC_ERROR", false, false},
    {SC_SERVER_PHASE, "SC_SERVER_PHASE", false, false},
    {SC_RESERVE, "SC_RESERVE", false, false},
    {SC_PLAYINFO, "SC_PLAYINFO", false, false},
};

// Also in ascending id order. CS_INSURANCE_REPLY and CS_EVENMONEY have no row, as they travel as
// the second field of CS_INSUR_RESULT; every row here has both flags false.
constexpr MessageInfo kClient[] = {
    {CS_LOGINPLAYER, "CS_LOGINPLAYER", false, false},
    {CS_USERRECORD, "CS_USERRECORD", false, false},
    {CS_CHAT, "CS_CHAT", false, false},
    {CS_CLASSICBJ_DONE, "CS_CLASSICBJ_DONE", false, false},
    {CS_WINLOSE_DONE, "CS_WINLOSE_DONE", false, false},
    {CS_AUTO, "CS_AUTO", false, false},
    {CS_PLAYERTYPE_REPLY, "CS_PLAYERTYPE_REPLY", false, false},
    {CS_KEEPALIVE, "CS_KEEPALIVE", false, false},
    {CS_ACK, "CS_ACK", false, false},
    {CS_SHUFFLE_DONE, "CS_SHUFFLE_DONE", false, false},
    {CS_EFFECT, "CS_EFFECT", false, false},
    {CS_CLOSECONNECT, "CS_CLOSECONNECT", false, false},
    {CS_EMOTION, "CS_EMOTION", false, false},
    {CS_FINISH_DEAL, "CS_FINISH_DEAL", false, false},
    {CS_SEAT_SELECT, "CS_SEAT_SELECT", false, false},
    {CS_HIT_REPLY, "CS_HIT_REPLY", false, false},
    {CS_STAND_REPLY, "CS_STAND_REPLY", false, false},
    {CS_SPLIT_REPLY, "CS_SPLIT_REPLY", false, false},
    {SC_HIT_STAND_REPLY, "SC_HIT_STAND_REPLY", false, false},
    {CS_DOUBLE_REPLY, "CS_DOUBLE_REPLY", false, false},
    {CS_SURRENDER_REPLY, "CS_SURRENDER_REPLY", false, false},
    {CS_INSTANTWIN_DONE, "CS_INSTANTWIN_DONE", false, false},
    {CS_COMMAND_INSUR, "CS_COMMAND_INSUR", false, false},
    {CS_INSUR_RESULT, "CS_INSUR_RESULT", false, false},
    {CS_PLAYER_ACTION, "CS_PLAYER_ACTION", false, false},
    {CS_BETTING, "CS_BETTING", false, false},
    {CS_BETTING_ANIMA, "CS_BETTING_ANIMA", false, false},
    {CS_JACKPOT_WIN, "CS_JACKPOT_WIN", false, false},
    {CS_RESERVE, "CS_RESERVE", false, false},
};

}  // namespace

// The arrays have static storage duration, so the returned spans stay valid for the whole program.
std::span<const MessageInfo> ServerMessages() {
    return kServer;
}

std::span<const MessageInfo> ClientMessages() {
    return kClient;
}

const MessageInfo* FindServerMessage(int id) {
    // lower_bound finds the first row whose id is not below id; 186 lands on the SC_FINISH_DEAL
    // row (201), so the equality check returns null.
    auto it = std::lower_bound(std::begin(kServer), std::end(kServer), id,
                               [](const MessageInfo& m, int value) { return m.id < value; });
    return (it != std::end(kServer) && it->id == id) ? &*it : nullptr;
}

int InstantWinChipMessage(int messageId, int kind) {
    // Any id other than the three instant-win messages gives -1 before the kind is looked at.
    if (messageId != SC_INSTANTWIN && messageId != SC_INSTANTWIN_BEGIN &&
        messageId != SC_INSTANTWIN_BEGIN_S)
        return -1;
    // Traced by kind: 2 gives the classic record for all three ids; 3 gives
    // MSG_INSTANTWIN_BJ_BEGIN for SC_INSTANTWIN and the sub-classic record for both BEGIN ids; 4
    // gives MSG_INSTANTWIN_BJ_BEGIN only for SC_INSTANTWIN_BEGIN; 6 and 7 give 2 and 1 except for
    // SC_INSTANTWIN_BEGIN_S, which gets -1; any other kind gives -1.
    switch (kind) {
        case 2:
            return MSG_INSTANTWIN_CLASSICBJ_BEGIN;
        case 3:
            if (messageId == SC_INSTANTWIN) return MSG_INSTANTWIN_BJ_BEGIN;
            return MSG_INSTANTWIN_SUBCLASSICBJ_BEGIN;
        case 4:
            return messageId == SC_INSTANTWIN_BEGIN ? MSG_INSTANTWIN_BJ_BEGIN : -1;
        case 6:
            return messageId == SC_INSTANTWIN_BEGIN_S ? -1 : 2;
        case 7:
            return messageId == SC_INSTANTWIN_BEGIN_S ? -1 : 1;
        default:
            return -1;
    }
}

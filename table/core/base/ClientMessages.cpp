/*
 * Builds each client request as space-separated decimal fields in a StrBuf, beginning with the
 * message id. Format starts the text and AppendFormat adds to it. In the requests chained with &&,
 * nothing is appended once a step has failed. Free texts such as a chat line, an identity or a
 * name go in through "%.*s" with an explicit length. Len and Ptr keep that length within the
 * buffer's size and the pointer non-null for an empty view.
 */
#include "ClientMessages.h"

#include "MessageIds.h"

namespace {

// Texts are passed with their length: a view need not end with a NUL.
int Len(std::string_view text) {
    // Capping at StrBuf::kSize keeps the size_t length within int for the "%.*s" precision. A text
    // this long cannot fit anyway, so Format reports failure.
    return static_cast<int>(text.size() < StrBuf::kSize ? text.size() : StrBuf::kSize);
}
const char* Ptr(std::string_view text) {
    // A default-constructed string_view has a null data(), so an empty literal is passed instead,
    // giving "%.*s" a valid pointer.
    return text.data() ? text.data() : "";
}

bool IdAndSeat(StrBuf& buf, int id, int seat) {
    // Shared by every "<id> <seat>" request, e.g. CS_HIT_REPLY with seat 2 gives "211 2".
    return buf.Format("%d %d", id, seat);
}

}  // namespace

bool FormatLoginPlayer(StrBuf& buf, std::string_view identity) {
    // The second field is always 0. The identity follows after one blank, byte for byte.
    return buf.Format("%d %d", CS_LOGINPLAYER, 0) &&
           buf.AppendFormat(" %.*s", Len(identity), Ptr(identity));
}

bool FormatUserRecordQuery(StrBuf& buf, int freeid) {
    // The third field is the fixed count 20.
    return buf.Format("%d %d %d", CS_USERRECORD, freeid, 20);
}

bool FormatChat(StrBuf& buf, std::string_view text) {
    // The text follows the id after a single blank and may itself contain blanks.
    return buf.Format("%d %.*s", CS_CHAT, Len(text), Ptr(text));
}

bool FormatClassicBjDone(StrBuf& buf, int seat) {
    return IdAndSeat(buf, CS_CLASSICBJ_DONE, seat);
}

bool FormatWinLoseDone(StrBuf& buf) {
    return buf.Format("%d", CS_WINLOSE_DONE);
}

bool FormatAuto(StrBuf& buf, int seat, int mode, const AutoPlayBlock& b) {
    // The fields are written in four groups: point, count and money, then three options, four seat
    // switches and four bets. Each group after the first is preceded by a blank and eleven tabs,
    // in the order the format string lists them.
    return buf.Format("%d %d %d", CS_AUTO, seat, mode) &&
           buf.AppendFormat(
               " %d %d %d \t\t\t\t\t\t\t\t\t\t\t%d %d %d \t\t\t\t\t\t\t\t\t\t\t%d %d %d %d "
               "\t\t\t\t\t\t\t\t\t\t\t%d %d %d %d",
               b.point, b.count, b.money, b.options[0], b.options[1], b.options[2],
               b.seatSwitches[0], b.seatSwitches[1], b.seatSwitches[2], b.seatSwitches[3],
               b.bets[0], b.bets[1], b.bets[2], b.bets[3]);
}

bool FormatPlayerTypeReply(StrBuf& buf, int tone) {
    return buf.Format("%d %d", CS_PLAYERTYPE_REPLY, tone);
}

bool FormatKeepAlive(StrBuf& buf) {
    return buf.Format("%d", CS_KEEPALIVE);
}

bool FormatAck(StrBuf& buf, int messageId) {
    return buf.Format("%d %d", CS_ACK, messageId);
}

bool FormatShuffleDone(StrBuf& buf) {
    return buf.Format("%d", CS_SHUFFLE_DONE);
}

bool FormatEffect(StrBuf& buf, int freeid, int item) {
    return buf.Format("%d %d %d", CS_EFFECT, freeid, item);
}

bool FormatCloseConnect(StrBuf& buf) {
    return buf.Format("%d", CS_CLOSECONNECT);
}

bool FormatEmotion(StrBuf& buf, int freeid, int emotion, std::string_view text) {
    // An empty text still leaves the blank after the emotion number.
    return buf.Format("%d %d %d %.*s", CS_EMOTION, freeid, emotion, Len(text), Ptr(text));
}

bool FormatFinishDeal(StrBuf& buf, int seat) {
    return IdAndSeat(buf, CS_FINISH_DEAL, seat);
}

bool FormatSeatSelect(StrBuf& buf, int seat, int freeid) {
    return buf.Format("%d %d %d", CS_SEAT_SELECT, seat, freeid);
}

bool FormatHitReply(StrBuf& buf, int seat) {
    return IdAndSeat(buf, CS_HIT_REPLY, seat);
}

bool FormatStandReply(StrBuf& buf, int seat) {
    return IdAndSeat(buf, CS_STAND_REPLY, seat);
}

bool FormatSplitReply(StrBuf& buf, int seat) {
    return IdAndSeat(buf, CS_SPLIT_REPLY, seat);
}

bool FormatHitStandReply(StrBuf& buf, int seat) {
    // Unlike the other replies, this one carries the SC_HIT_STAND_REPLY id.
    return IdAndSeat(buf, SC_HIT_STAND_REPLY, seat);
}

bool FormatDoubleReply(StrBuf& buf, int seat) {
    return IdAndSeat(buf, CS_DOUBLE_REPLY, seat);
}

bool FormatSurrenderReply(StrBuf& buf, int seat) {
    return IdAndSeat(buf, CS_SURRENDER_REPLY, seat);
}

bool FormatInstantWinDone(StrBuf& buf, int seat) {
    return IdAndSeat(buf, CS_INSTANTWIN_DONE, seat);
}

bool FormatCommandInsur(StrBuf& buf, int command, int seat, int answer) {
    return buf.Format("%d %d %d %d", CS_COMMAND_INSUR, command, seat, answer);
}

bool FormatInsurResult(StrBuf& buf, int seat, int reply) {
    return buf.Format("%d %d %d", CS_INSUR_RESULT, seat, reply);
}

bool FormatPlayerAction(StrBuf& buf, int action, int seat, int group) {
    return buf.Format("%d %d %d %d", CS_PLAYER_ACTION, action, seat, group);
}

bool FormatBettingBoxes(StrBuf& buf, const std::array<int, 4>& bets) {
    // "0 1" marks the one-player form. Once any step fails, ok stays false and later appends are
    // skipped.
    bool ok = buf.Format("%d 0 1", CS_BETTING);
    for (int bet : bets)
        ok = ok && buf.AppendFormat(" %d", bet);
    return ok;
}

bool FormatBettingSeat(StrBuf& buf, int bet) {
    // "0 4" marks the four-player form with a single bet.
    return buf.Format("%d 0 4", CS_BETTING) && buf.AppendFormat(" %d", bet);
}

bool FormatBettingAnima(StrBuf& buf, int seat) {
    return IdAndSeat(buf, CS_BETTING_ANIMA, seat);
}

bool FormatJackpotWin(StrBuf& buf, int freeid, int amount, int seat, std::string_view name) {
    // The name comes last, so blanks inside it cannot shift the numeric fields before it.
    return buf.Format("%d %d %d %d %.*s", CS_JACKPOT_WIN, freeid, amount, seat, Len(name),
                      Ptr(name));
}

bool FormatReserve(StrBuf& buf, bool reserve) {
    // Only the format string changes, so the text is "255 1" or "255 0".
    return buf.Format(reserve ? "%d 1" : "%d 0", CS_RESERVE);
}

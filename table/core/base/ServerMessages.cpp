/*
 * Turns the server's messages into typed records, one `Parse` for each kind. Fixed fields are read
 * by index from the `GameMessage`, and card lists are read in order through a `FieldReader`. Texts
 * are cut to their bound and counts are clamped to the fields actually sent. A value that leaves a
 * message meaningless drops it with a trace (`std::nullopt`). A seat or group out of range is only
 * traced and the record still goes, so the handler can skip the steps that would use it.
 */
#include "ServerMessages.h"

#include <algorithm>

#include "plat/trace.h"

namespace {

// Looks the id up in the server message table for trace lines and falls back to "message" when the
// id is not listed.
const char* NameOf(const GameMessage& m) {
    const MessageInfo* info = FindServerMessage(m.Id());
    return info ? info->name : "message";
}

// Always returns false, so a check can be written as `test || Drop(...)` and still trace why it
// failed.
bool Drop(const GameMessage& m, const char* why, int value) {
    plat::Trace("%s (%d): %s %d, message dropped", NameOf(m), m.Id(), why, value);
    return false;
}

bool CheckSeat(const GameMessage& m, int seat) {
    return IsPlayerSeat(seat) || Drop(m, "seat out of range:", seat);
}

// A seat (and group) out of range does not drop the message: the handler skips the steps that
// would use it, and the message's other steps and replies still go.
void Note(const GameMessage& m, const char* why, int value) {
    plat::Trace("%s (%d): %s %d, its steps skipped", NameOf(m), m.Id(), why, value);
}
// Traces a seat outside the player seats but still returns the record, unlike `IfSeat`, which
// drops it.
template <typename T>
std::optional<T> Noted(const GameMessage& m, T s) {
    if (!IsPlayerSeat(s.seat)) Note(m, "seat out of range:", s.seat);
    return s;
}
// Like `Noted`, but the group is checked too, and each field is traced on its own.
template <typename T>
std::optional<T> NotedWithGroup(const GameMessage& m, T s) {
    if (!IsPlayerSeat(s.seat)) Note(m, "seat out of range:", s.seat);
    if (!IsPlayedGroup(s.group)) Note(m, "group out of range:", s.group);
    return s;
}

// The parsed message when its seat is in range, else nothing.
template <typename T>
std::optional<T> IfSeat(const GameMessage& m, T s) {
    if (!CheckSeat(m, s.seat)) return std::nullopt;
    return s;
}

// Every name and title goes through `CutBig5` with its field's bound (`kNameBytes`,
// `kTableNameBytes`, `kRoomNameBytes`).
std::string Text(std::string_view text, std::size_t bound) {
    return CutBig5(text, bound);
}

// Jackpot and chip amounts pass through this, so a negative amount from the server counts as 0.
int NotNegative(int value) {
    return value < 0 ? 0 : value;
}

}  // namespace

// Reads a count, then that many cards. The count is clamped to what the reader has left, so an
// announced 5 with 3 fields remaining gives 3 cards. A count of zero or below gives an empty
// group, and the group is cleared first in every case.
void ReadCardGroup(FieldReader& r, CardGroup& out) {
    int n = r.Int();
    std::size_t count = n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), r.Left()) : 0;
    out.clear();
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(r.Int());
}

// Layout: for each player seat, an unused marker and then each of its groups; then a marker that
// must equal `kBankerSeat`, then the banker's single group. The hands are reset first, so on a
// wrong marker the banker's hand stays empty and the reader stops just after that marker, where
// the caller keeps reading.
bool ReadTableCards(FieldReader& r, std::array<HandRecord, 5>& hands) {
    for (HandRecord& h : hands)
        h.Reset();
    for (int seat = 0; seat < kSeatCount; ++seat) {
        r.Int();  // marker, not used
        for (CardGroup& g : hands[seat].group)
            ReadCardGroup(r, g);
    }
    if (r.Int() != kBankerSeat) return false;  // the list stops right after a wrong marker
    ReadCardGroup(r, hands[kBankerSeat].group[0]);
    return true;
}

// Marker and flag come first. Cards follow only when `HasCards()` says so: one group for the
// banker, every group for a player seat. The reset keeps a card-less list from carrying earlier
// cards.
void ReadSeatCards(FieldReader& r, int seat, SeatCardList& out) {
    out.hand.Reset();
    out.marker = r.Int();
    out.flag = r.Int();
    if (!out.HasCards()) return;
    if (seat == kBankerSeat) {
        ReadCardGroup(r, out.hand.group[0]);
        return;
    }
    for (CardGroup& g : out.hand.group)
        ReadCardGroup(r, g);
}

std::optional<ScServerInfo> ScServerInfo::Parse(const GameMessage& m) {
    ScServerInfo s;
    s.field0 = m.Int(0);
    s.minBet = m.Int(1);
    s.maxBet = m.Int(2);
    s.actionTime = m.Int(3);
    s.tableName = Text(m.Field(4), kTableNameBytes);
    // Any 0x03 byte in the table name is shown as a blank.
    std::replace(s.tableName.begin(), s.tableName.end(), '\x03', ' ');
    s.roomName = Text(m.Field(5), kRoomNameBytes);
    s.featureLocks = m.Int(6);
    for (int i = 0; i < 3; ++i)
        s.fields7to9[i] = m.Int(7 + i);
    s.tableSize = m.Int(10);
    s.jackpotOn = m.Int(11) == 1;
    s.dealerSet = m.Int(12);
    // A dealer set outside 0..2 is not dropped; it becomes 0 with a trace line.
    if (s.dealerSet < 0 || s.dealerSet > 2) {
        plat::Trace("SC_SERVERINFO: dealer set %d taken as 0", s.dealerSet);
        s.dealerSet = 0;
    }
    return s;
}

std::optional<ScWordText> ScWordText::Parse(const GameMessage& m) {
    return ScWordText{std::string(m.Field(0))};
}

// Unlike `ScWordText`, which keeps only field 0, the whole of `m.Rest()` becomes the text.
std::optional<ScFreeText> ScFreeText::Parse(const GameMessage& m) {
    return ScFreeText{std::string(m.Rest())};
}

std::optional<ScPlayerList> ScPlayerList::Parse(const GameMessage& m) {
    ScPlayerList s;
    int n = m.Int(0);
    // Players come in triples from field 1 (id, name, flag). Ten fields leave room for (10-1)/3 =
    // 3 players, so an announced 4 yields 3 and a trace line.
    std::size_t room = m.FieldCount() > 0 ? (m.FieldCount() - 1) / 3 : 0;
    std::size_t count = n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), room) : 0;
    if (n > 0 && count < static_cast<std::size_t>(n))
        plat::Trace("SC_PLAYERLIST: %d players announced, %zu sent", n, count);
    s.players.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t f = 1 + 3 * i;
        s.players.push_back({m.Int(f), Text(m.Field(f + 1), kNameBytes), m.Int(f + 2) == 1});
    }
    return s;
}

std::optional<ScPlayerJoin> ScPlayerJoin::Parse(const GameMessage& m) {
    ScPlayerJoin s{m.Int(0), Text(m.Field(1), kNameBytes), m.Int(2), m.Int(3) == 1};
    // A player type outside 0..4 drops the join.
    if (s.type < 0 || s.type > 4) {
        Drop(m, "player type out of range:", s.type);
        return std::nullopt;
    }
    return s;
}

std::optional<ScPlayerLeave> ScPlayerLeave::Parse(const GameMessage& m) {
    return ScPlayerLeave{m.Int(0), m.Int(1) == 1};
}

std::optional<ScPlayerType> ScPlayerType::Parse(const GameMessage& m) {
    return ScPlayerType{m.Int(0), m.Int(1) == 1};
}

std::optional<ScUserBasic> ScUserBasic::Parse(const GameMessage& m) {
    // Only a message whose field 1 is 1 gives a `ScUserBasic`. `ScUserRecord::Parse` accepts field
    // 1 equal to 0 instead.
    if (m.Int(1) != 1) return std::nullopt;
    ScUserBasic s;
    s.freeid = m.Int(0);
    s.count = m.Int(2);
    s.nickname = Text(m.Field(3), kNameBytes);
    s.face = m.Int(4);
    s.clothe = m.Int(5);
    s.recordFreeid = m.Int(6);
    s.tone = m.Int(7);
    return s;
}

std::optional<ScUserRecord> ScUserRecord::Parse(const GameMessage& m) {
    if (m.Int(1) != 0) return std::nullopt;
    ScUserRecord s;
    s.freeid = m.Int(0);
    s.count = m.Int(2);
    for (int k = 0; k < kKeys; ++k) {
        // `keysSent` ends as one past the last present key field: with fields 3 and 4 present it
        // is 2. Every key slot is read either way.
        if (m.Has(3 + k)) s.keysSent = k + 1;
        s.key[k] = m.Int(3 + k);
    }
    return s;
}

std::optional<ScLimitOut> ScLimitOut::Parse(const GameMessage& m) {
    // Reads words in order: reason, then id, then a name only when the reason is 0. The remainder,
    // spaces kept, becomes the text.
    WordReader words(m.Rest());
    ScLimitOut s;
    s.reason = ReadInt(words.Next());
    s.freeid = ReadInt(words.Next());
    if (s.reason == 0) s.name = Text(words.Next(), kNameBytes);
    s.text = std::string(words.Remainder());
    return s;
}

std::optional<ScChat> ScChat::Parse(const GameMessage& m) {
    WordReader words(m.Rest());
    ScChat s;
    s.freeid = ReadInt(words.Next());
    s.text = std::string(words.Remainder());
    return s;
}

// Reads in one run from field 0, so the shoe count and the jackpot fields follow wherever the card
// list stopped, including after a wrong banker marker.
std::optional<ScDealCard> ScDealCard::Parse(const GameMessage& m) {
    ScDealCard s;
    FieldReader r(m, 0);
    s.bankerListed = ReadTableCards(r, s.hands);
    s.shoeCount = r.Int();
    s.jackpotWon = r.Int() == 1;
    s.jackpotAmount = NotNegative(r.Int());
    s.winnerFreeid = r.Int();
    s.winnerSeat = r.Int();
    // A jackpot naming a seat outside the player seats is taken as not won, so nothing is credited
    // to it.
    if (s.jackpotWon && !IsPlayerSeat(s.winnerSeat)) {
        plat::Trace("SC_DEALCARD: jackpot seat %d out of range, not taken", s.winnerSeat);
        s.jackpotWon = false;
    }
    return s;
}

std::optional<ScShuffleCard> ScShuffleCard::Parse(const GameMessage& m) {
    return ScShuffleCard{m.Int(0)};
}

std::optional<ScHandCard> ScHandCard::Parse(const GameMessage& m) {
    ScHandCard s;
    s.firstCount = m.Int(1);
    s.secondCount = m.Int(2);
    s.mode = m.Int(3);
    FieldReader r(m, 4);
    // Field 0 is not read. Negative counts count as 0, and the sum is taken in `long long` so two
    // large counts cannot overflow. Counts 2 and 3 with 4 fields left give 4 cards.
    long long want = std::max(0, s.firstCount) + static_cast<long long>(std::max(0, s.secondCount));
    std::size_t count = static_cast<std::size_t>(std::min<long long>(want, r.Left()));
    for (std::size_t i = 0; i < count; ++i)
        s.cards.push_back(r.Int());
    return s;
}

std::optional<ScAuto> ScAuto::Parse(const GameMessage& m) {
    return ScAuto{m.Int(0), m.Int(1), m.Int(2), m.Int(3), m.Int(4)};
}

std::optional<ScAutoNum> ScAutoNum::Parse(const GameMessage& m) {
    return ScAutoNum{m.Int(0), m.Int(1), m.Int(2)};
}

std::optional<ScTone> ScTone::Parse(const GameMessage& m) {
    std::string tone(m.Field(1));
    // The tone must be present and all digits, and then within 0..3; otherwise there is no record.
    if (!m.Has(1) || !IsDigitString(tone.c_str())) return std::nullopt;
    ScTone s{m.Int(0), ReadInt(tone)};
    if (s.tone < 0 || s.tone > 3) return std::nullopt;
    return s;
}

std::optional<ScExit> ScExit::Parse(const GameMessage& m) {
    ScExit s;
    // The presence flags tell a missing reason or text apart from a sent 0 or empty text.
    s.hasReason = m.Has(0);
    s.reason = m.Int(0);
    s.hasText = m.Has(1);
    s.text = std::string(m.Field(1));
    return s;
}

std::optional<ScMiracle> ScMiracle::Parse(const GameMessage& m) {
    ScMiracle s{m.Int(0), m.Int(1)};
    // A miracle number outside 0..6 drops the message.
    if (s.number < 0 || s.number > 6) {
        Drop(m, "miracle number out of range:", s.number);
        return std::nullopt;
    }
    return s;
}

std::optional<ScEmotion> ScEmotion::Parse(const GameMessage& m) {
    WordReader words(m.Rest());
    ScEmotion s;
    s.freeid = ReadInt(words.Next());
    s.number = ReadInt(words.Next());
    s.text = std::string(words.Remainder());
    if (s.text.empty()) s.text.push_back(' ');  // a single blank when nothing follows
    // An emotion outside 0..13 drops the message, after the text is set.
    if (s.number < 0 || s.number > 13) {
        Drop(m, "emotion out of range:", s.number);
        return std::nullopt;
    }
    return s;
}

std::optional<ScCurrentMoney> ScCurrentMoney::Parse(const GameMessage& m) {
    ScCurrentMoney s;
    for (int seat = 0; seat < 4; ++seat) {
        // Each seat takes a value/change pair: seat 2 reads fields 4 and 5.
        s.value[seat] = m.Int(2 * seat);
        s.change[seat] = m.Int(2 * seat + 1);
    }
    return s;
}

std::optional<ScJackpotStake> ScJackpotStake::Parse(const GameMessage& m) {
    return ScJackpotStake{NotNegative(m.Int(0))};
}

std::optional<ScSeatList> ScSeatList::Parse(const GameMessage& m) {
    ScSeatList s;
    s.reservePhase = m.Int(0);
    s.refresh = m.Int(1);
    s.layout = m.Int(2);
    for (int seat = 0; seat < 4; ++seat) {
        // Three header fields come first, then a seated/id pair for each seat: seat 1 reads fields
        // 5 and 6.
        s.seated[seat] = m.Int(3 + 2 * seat) == 1;
        s.freeid[seat] = m.Int(4 + 2 * seat);
    }
    return s;
}

namespace {

// The turn fields (seat, group, offered actions, time) from field `at` on, then the acting
// seat's cards; shared by the first offer of a turn and its repetition.
template <typename Turn>
std::optional<Turn> ParseTurn(const GameMessage& m, Turn s, int at) {
    s.seat = m.Int(at);
    s.group = m.Int(at + 1);
    s.canDoFlag = m.Int(at + 2);
    s.time = m.Int(at + 3);
    // The banker's seat is accepted here, since a turn may belong to him. A group out of range is
    // still only traced.
    if (s.seat != kBankerSeat && !IsPlayerSeat(s.seat)) Note(m, "seat out of range:", s.seat);
    if (!IsPlayedGroup(s.group)) Note(m, "group out of range:", s.group);
    FieldReader r(m, at + 4);
    ReadSeatCards(r, s.seat, s.cards);
    return s;
}

}  // namespace

std::optional<ScNextAction> ScNextAction::Parse(const GameMessage& m) {
    return ParseTurn(m, ScNextAction{}, 0);
}

std::optional<ScNextActionAgain> ScNextActionAgain::Parse(const GameMessage& m) {
    ScNextActionAgain s;
    // Field 0 is its own value and field 1 is not read; the turn fields start at 2.
    s.value = m.Int(0);
    return ParseTurn(m, std::move(s), 2);
}

std::optional<ScHit> ScHit::Parse(const GameMessage& m) {
    // Field 3 is skipped; the record takes fields 0, 1, 2, 4 and 5.
    return NotedWithGroup(m, ScHit{m.Int(0), m.Int(1), m.Int(2), m.Int(4), m.Int(5)});
}

std::optional<ScHitSplit> ScHitSplit::Parse(const GameMessage& m) {
    // Only the seat is checked; fields 1 and 4 are not read.
    return Noted(m, ScHitSplit{m.Int(0), m.Int(2), m.Int(3), m.Int(5)});
}

std::optional<ScSeatGroup> ScSeatGroup::Parse(const GameMessage& m) {
    return NotedWithGroup(m, ScSeatGroup{m.Int(0), m.Int(1)});
}

std::optional<ScSplit> ScSplit::Parse(const GameMessage& m) {
    return NotedWithGroup(m, ScSplit{m.Int(0), m.Int(1), m.Int(4)});
}

std::optional<ScDouble> ScDouble::Parse(const GameMessage& m) {
    return NotedWithGroup(m, ScDouble{m.Int(0), m.Int(1), m.Int(2), m.Int(4), m.Int(5), m.Int(6)});
}

std::optional<ScInstantWin> ScInstantWin::Parse(const GameMessage& m) {
    return NotedWithGroup(m, ScInstantWin{m.Int(0), m.Int(1), m.Int(2), m.Int(3)});
}

std::optional<ScNextActionInsur> ScNextActionInsur::Parse(const GameMessage& m) {
    return Noted(m, ScNextActionInsur{m.Int(0), m.Int(1)});
}

std::optional<ScInsurAnima> ScInsurAnima::Parse(const GameMessage& m) {
    return Noted(m, ScInsurAnima{m.Int(0) == 1, m.Int(1), m.Int(2), m.Int(3)});
}

std::optional<ScBettingBet> ScBettingBet::Parse(const GameMessage& m) {
    return ScBettingBet{m.Int(0), m.Int(1), m.Int(2)};
}

std::optional<ScBettingAnima> ScBettingAnima::Parse(const GameMessage& m) {
    // A betting animation with a seat out of range is dropped outright rather than noted.
    return IfSeat(m, ScBettingAnima{m.Int(0), m.Int(1)});
}

std::optional<ScBettingFinish> ScBettingFinish::Parse(const GameMessage& m) {
    ScBettingFinish s;
    // The placed count, then the four seats' bets in fields 1..4.
    s.placed = m.Int(0);
    for (int seat = 0; seat < 4; ++seat)
        s.bet[seat] = m.Int(1 + seat);
    return s;
}

std::optional<ScBankerAction> ScBankerAction::Parse(const GameMessage& m) {
    ScBankerAction s;
    s.subCode = m.Int(0);
    s.card = m.Int(2);
    s.shoeCount = m.Int(3);
    // Field 2 is read as the card and, for the insurance sub code, also as the insurance amount.
    // The insured seat is in field 4.
    if (s.subCode == BANKER_ACTION_INSUR) {
        s.insurSeat = m.Int(4);
        s.insurAmount = m.Int(2);
        if (!IsPlayerSeat(s.insurSeat)) Note(m, "seat out of range:", s.insurSeat);
    }
    return s;
}

std::optional<ScPoint> ScPoint::Parse(const GameMessage& m) {
    ScPoint s;
    for (int seat = 0; seat < 4; ++seat) {
        for (int group = 0; group < 2; ++group) {
            // Points are in fields 0..7, the banker's point in 8, win kinds in 9..16 and amounts
            // in 17..24. Seat 3 group 1 gives i = 7, so fields 7, 16 and 24.
            int i = 2 * seat + group;
            s.point[seat][group] = m.Int(i);
            s.winKind[seat][group] = m.Int(9 + i);
            s.winAmount[seat][group] = m.Int(17 + i);
        }
    }
    s.bankerPoint = m.Int(8);
    return s;
}

std::optional<ScServerPhase> ScServerPhase::Parse(const GameMessage& m) {
    return ScServerPhase{m.Int(0)};
}

std::optional<ScReserve> ScReserve::Parse(const GameMessage& m) {
    return ScReserve{m.Int(0), m.Int(1), m.Int(2), m.Int(3), m.Int(4)};
}

std::optional<ScPlayInfo> ScPlayInfo::Parse(const GameMessage& m) {
    ScPlayInfo s;
    s.subCode = m.Int(0);
    s.phase = m.Int(1);
    FieldReader r(m, 2);
    // The sub code picks how the fields from 2 on are read. An unknown sub code keeps only the sub
    // code and phase.
    switch (s.subCode) {
        case PLAYINFO_STATUS:
            for (auto& pair : s.status) {
                pair[0] = r.Int();
                pair[1] = r.Int();
            }
            break;
        case PLAYINFO_SHOENUM:
            s.shoeCount = r.Int();
            s.hideShoe = r.Int() == 1;
            break;
        case PLAYINFO_MONEYIO:
            // Eight fields per seat: bet and flag for each group interleaved, the insurance bet,
            // two payouts, and the insurance payout.
            for (SeatMoneyIO& seat : s.money) {
                for (int group = 0; group < 2; ++group) {
                    seat.bet[group] = r.Int();
                    seat.betFlag[group] = r.Int();
                }
                seat.insuranceBet = r.Int();
                seat.payout[0] = r.Int();
                seat.payout[1] = r.Int();
                seat.insurancePayout = r.Int();
            }
            break;
        // Unlike `ReadTableCards`, there are no markers: two groups per seat, then the banker's
        // one group.
        case PLAYINFO_DEALCARDS:
            for (int seat = 0; seat < 4; ++seat) {
                ReadCardGroup(r, s.hands[seat].group[0]);
                ReadCardGroup(r, s.hands[seat].group[1]);
            }
            ReadCardGroup(r, s.hands[kBankerSeat].group[0]);
            break;
        case PLAYINFO_CHIP:
            // The insurance amounts come first, then each seat's hand amounts; negatives become 0.
            for (int& amount : s.chipInsurance)
                amount = NotNegative(r.Int());
            for (auto& seat : s.chipAmount)
                for (int& amount : seat)
                    amount = NotNegative(r.Int());
            break;
        default:
            break;
    }
    return s;
}

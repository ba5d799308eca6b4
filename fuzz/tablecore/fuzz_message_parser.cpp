// Feeds arbitrary texts to the game-message cutting and to every message parser, and formats
// requests from what was parsed.
#include <cstddef>
#include <cstdint>

#include "ClientMessages.h"
#include "GameMessage.h"
#include "ServerMessages.h"
#include "TableState.h"

namespace {

// Parses the message as T and drops the result. Only the memory the parse touches matters.
template <typename T>
void Try(const GameMessage& m) {
    auto parsed = T::Parse(m);
    (void)parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one buffer serves every input of the process.
    static StrBuf work;
    GameMessage m;
    // Text that does not cut into a message ends the run before any parser sees it.
    if (!m.Cut(work, reinterpret_cast<const char*>(data), size)) return 0;

    // Every parser on every text: each must stay within the fields it was given.
    Try<ScServerInfo>(m);
    Try<ScWordText>(m);
    Try<ScFreeText>(m);
    Try<ScPlayerList>(m);
    Try<ScPlayerJoin>(m);
    Try<ScPlayerLeave>(m);
    Try<ScPlayerType>(m);
    Try<ScUserBasic>(m);
    Try<ScUserRecord>(m);
    Try<ScLimitOut>(m);
    Try<ScChat>(m);
    Try<ScDealCard>(m);
    Try<ScShuffleCard>(m);
    Try<ScHandCard>(m);
    Try<ScAuto>(m);
    Try<ScAutoNum>(m);
    Try<ScTone>(m);
    Try<ScExit>(m);
    Try<ScMiracle>(m);
    Try<ScEmotion>(m);
    Try<ScCurrentMoney>(m);
    Try<ScJackpotStake>(m);
    Try<ScSeatList>(m);
    Try<ScNextAction>(m);
    Try<ScNextActionAgain>(m);
    Try<ScHit>(m);
    Try<ScHitSplit>(m);
    Try<ScSeatGroup>(m);
    Try<ScSplit>(m);
    Try<ScDouble>(m);
    Try<ScInstantWin>(m);
    Try<ScNextActionInsur>(m);
    Try<ScInsurAnima>(m);
    Try<ScBettingBet>(m);
    Try<ScBettingAnima>(m);
    Try<ScBettingFinish>(m);
    Try<ScBankerAction>(m);
    Try<ScPoint>(m);
    Try<ScServerPhase>(m);
    Try<ScReserve>(m);

    // What a handler would go on to do with the parsed values.
    StrBuf out;
    // Each type is parsed again here, because Try discards its result. Each block runs only when
    // that parse succeeds.
    if (auto info = ScServerInfo::Parse(m)) {
        ServerInfo record;
        record.Store(*info);
    }
    if (auto basic = ScUserBasic::Parse(m)) {
        PlayerRecord record;
        record.ApplyBasic(*basic);
        // Fields taken from the parsed record are formatted with the fixed numbers 1 and 2.
        FormatJackpotWin(out, record.freeid, 1, 2, record.nickname);
    }
    if (auto rec = ScUserRecord::Parse(m)) {
        PlayerRecord record;
        record.ApplyRecord(*rec);
    }
    if (auto chat = ScChat::Parse(m)) FormatChat(out, chat->text);
    if (auto emo = ScEmotion::Parse(m)) FormatEmotion(out, emo->freeid, emo->number, emo->text);
    // ScPlayInfo is parsed only here, not in the list above.
    if (auto info = ScPlayInfo::Parse(m)) {
        PayoutTable book;
        // Seats 0 to 3 each get the money the message gave for that index, and then the balance is
        // summed.
        for (int seat = 0; seat < 4; ++seat)
            book.SetMoneyIO(seat, info->money[seat]);
        (void)book.TableBalance();
        // Each of the kGroups card groups of every hand goes through the best-total count.
        for (const HandRecord& h : info->hands)
            for (int g = 0; g < HandRecord::kGroups; ++g)
                (void)HandBestTotal(h.Cards(g));
    }
    if (auto deal = ScDealCard::Parse(m)) {
        for (const HandRecord& h : deal->hands)
            for (int g = 0; g < HandRecord::kGroups; ++g)
                (void)IsBlackjack(h.Cards(g));
    }
    // The seat comes from the message, so SetBet, DoubleBet and PayHand all see whatever seat
    // number was parsed.
    if (auto bet = ScBettingBet::Parse(m)) {
        PayoutTable book;
        book.SetBet(bet->seat, bet->bet);
        book.DoubleBet(bet->seat, 0);
        book.PayHand(bet->seat, 0, 5);
    }
    (void)FindServerMessage(m.Id());
    return 0;
}

/*
 * Drives one row of cards. Build lays out the card, split, collect, total and mark pictures from
 * the script and from shared sheets, which SetResources and SetResourceTables must supply before
 * Create. The frame fills m_Cards directly or through AddCard; Refresh then sets each card's cell
 * while keeping it hidden, and RefreshAll shows the cards, places group 0 and recomputes the
 * totals through RefreshPoint. Tells, effects and score marks are small state machines the frame
 * ticks with the current time, each comparing the elapsed time against its own gaps and holds.
 */
#include "SeatCards.h"

#include <algorithm>

#include "WidgetScript.h"
#include "plat/trace.h"
#include "ui/panel.h"

namespace {

constexpr int kDigitSpacing = -6;
// The parts of the separator and the hand-text pictures a total box shows.
constexpr Rect kSeparatorPart{0, 0, 22, 24};
constexpr Rect kHandTextPart{0, 0, 86, 32};
// Group 1 lies this much further than GROUP_OFFSET says.
constexpr int kGroupStepX = 10;
constexpr int kGroupStepY = -40;

// A tell fades in by adding 50 alpha each step of more than 40 ms, so it reaches full after six
// steps (50..250, then 300 clamped to 255), then holds for more than 500 ms.
constexpr std::uint32_t kTellGap = 40;
constexpr std::uint32_t kTellHold = 500;
constexpr int kTellAlphaStep = 50;
// Effect and score frames step every 80 ms and hold their last frame for 1000 ms before finishing.
constexpr std::uint32_t kEffectGap = 80;
constexpr std::uint32_t kEffectHold = 1000;
constexpr std::uint32_t kScoreGap = 80;
constexpr std::uint32_t kScoreHold = 1000;

// The hand texts: 1 a blackjack, 2 the hearts pair, 3 the spades pair.
constexpr int kTextBlackjack = 1;
constexpr int kTextHearts = 2;
constexpr int kTextSpades = 3;

// The unsigned subtraction keeps the elapsed time right across a wrap of the millisecond clock;
// only a strictly longer span counts, e.g. now 120, then 80, gap 40 gives false.
bool Since(std::uint32_t now, std::uint32_t then, std::uint32_t gap) {
    return static_cast<std::uint32_t>(now - then) > gap;
}

void ShowNumber(NumberBox* box, int value) {
    if (!box) return;
    box->SetNumber(value);
    box->Show();
}

void HideElement(Element* e) {
    if (e) e->Hide();
}

}  // namespace

// The row only stores these pointers; it neither loads nor frees them.
void SeatCards::SetResources(Image* const pool[POOL_COUNT]) {
    m_pSheet = pool[POOL_MIDDLE];
    m_pBack = pool[POOL_MIDDLEBACK];
    m_pGreySheet = pool[POOL_MIDDLE_GREY];
    m_pGreyBack = pool[POOL_MIDDLEBACK_GREY];
    m_pJackpotSheet = pool[POOL_JACKPOT];
    m_pGreyJackpotSheet = pool[POOL_JACKPOT_GREY];
}

void SeatCards::SetResourceTables(const SeatCardPictures& tables) {
    m_Tables = tables;
}

bool SeatCards::CreateBanker(const char* path) {
    SetBanker(true);
    return Create(path);
}

// Reads the size and layout keys, then checks that the shared pictures each element starts on were
// handed over, so SetResources and SetResourceTables must come before Create. A zero or negative
// card size fails before anything is built.
bool SeatCards::Build(WidgetScript& s, const Box&) {
    Point card, slotStep, groupStep;
    Box paint, tell, score, effect;
    PicturePair names;
    int coverOffset = 0;
    Unused unused;
    if (!s.Key("CARD_WH", card)) return false;
    if (card.x <= 0 || card.y <= 0) return s.Fail("a card has no size");
    m_CardSize = card;
    panel->enabled = 0;  // the cards take no clicks
    if (!s.Key("POINTNUM_PIC", names) || !s.Load(m_pDigitPic, names) ||
        !s.Key("SEPERATE_PIC", names) || !s.Load(m_pSeparatorPic, names) ||
        !s.Key("PAINT_RECT", paint) || !s.Key("OFFSET", slotStep) ||
        !s.Key("GROUP_OFFSET", groupStep) || !s.Key("COVER_OFFSET", coverOffset) ||
        !s.Key("ORI_OFFSET", m_OpeningShift) || !s.Key("TEXT_PIC") || !s.Key("TELL_IMG", tell))
        return false;
    // Frame counts index tables of nine.
    if (!s.Key("SCOREPIC", unused)) return false;
    // One frame count per score result and per effect kind, each 1..9, so every animation shows at
    // least one frame and never indexes past a table row.
    for (int& n : m_ScoreFrames)
        if (!s.ReadCount(n, 1, SeatCardPictures::kFrames)) return false;
    if (!s.Key("SCOREIMG", score) || !s.Key("EFFECTPIC", unused)) return false;
    for (int& n : m_EffectFrames)
        if (!s.ReadCount(n, 1, SeatCardPictures::kFrames)) return false;
    if (!s.Key("EFFECTIMG", effect)) return false;

    // The frame's shared pictures that the elements start on.
    if (!m_pSheet || !m_pGreySheet || !m_Tables.text[0] || !m_Tables.tell[0] ||
        !m_Tables.score[0][0] || !m_Tables.effect[0][0])
        return s.Fail("a shared picture is missing");
    // The second score mark sits where group 1's cards start: the group step plus the extra group
    // offset.
    const Box score1 = score.Moved(groupStep.x + kGroupStepX, groupStep.y + kGroupStepY);
    if (!AddCardPictures(paint, slotStep, groupStep) ||
        !AddTotals(paint, slotStep, groupStep, isBanker) ||
        !AddPicture(*panel, m_pTell, tell, m_Tables.tell[0], false) ||
        !AddPicture(*panel, m_pScore[0], score, m_Tables.score[0][0], false) ||
        !AddPicture(*panel, m_pScore[1], score1, m_Tables.score[0][0], false) ||
        !AddPicture(*panel, m_pEffect, effect, m_Tables.effect[0][0], false))
        return s.Fail("an element cannot be made");
    // Rows start hidden; RefreshAll on empty lists hides every card and total.
    HideKeepOrder();
    RefreshAll();
    return true;
}

// Card slot i of group g lies on PAINT_RECT moved by g group steps and i slot steps; its home x
// is where it was made, and group 0's row starts shifted by the opening shift.
bool SeatCards::AddCardPictures(const Box& paint, Point slotStep, Point groupStep) {
    // The cell rect only sizes the picture, and ShowCardOn picks the real cell later. Example:
    // with GROUP_OFFSET (150, 20) and OFFSET (20, 0), slot 2 of group 1 lies 200 right of and 20
    // above PAINT_RECT.
    const Rect cell{0, 0, m_CardSize.x, m_CardSize.y};
    for (int g = 0; g < kGroups; ++g) {
        for (int i = 0; i < kSlots; ++i) {
            const Box at = paint.Moved(g * (groupStep.x + kGroupStepX) + i * slotStep.x,
                                       g * (groupStep.y + kGroupStepY) + i * slotStep.y);
            OwnedPtr<Picture>& card = m_pCard[g * kSlots + i];
            if (!AddPicturePart(*panel, card, at, m_pSheet, cell, true)) return false;
            card->enabled = 0;
            // The home x is taken before the opening shift, so RefreshAll and PlaceTotals can add
            // the shift to it or drop it.
            m_HomeX[g * kSlots + i] = card->screenX;
            if (g == 0) MoveElementTo(*card, {card->screenX + m_OpeningShift, card->screenY});
            if (i < 2) {
                // Only slots 0 and 1 get a split picture, the two cards a pair split moves, made
                // on the unshifted slot place.
                OwnedPtr<Picture>& split = m_pSplit[g * 2 + i];
                if (!AddPicturePart(*panel, split, at, m_pSheet, cell, false)) return false;
                split->enabled = 0;
                m_SplitHome[g * 2 + i] = ScreenPoint(*split);
            }
        }
        // Collect pictures exist for a single row, made on the grey sheet at group 0's shifted
        // places.
        if (g > 0) continue;
        for (int i = 0; i < kSlots; ++i) {
            OwnedPtr<Picture>& collect = m_pCollect[i];
            const Box at = paint.Moved(i * slotStep.x + m_OpeningShift, i * slotStep.y);
            if (!AddPicturePart(*panel, collect, at, m_pGreySheet, cell, false)) return false;
            collect->enabled = 0;
        }
    }
    return true;
}

// Per group: the soft total, the separator, the hand text and the hard total.
bool SeatCards::AddTotals(const Box& paint, Point slotStep, Point groupStep, bool banker) {
    // The banker's boxes use the plain group step at fixed offsets. A seat's soft, hard and
    // separator boxes add the extra group step but its text box does not; PlaceTotals later moves
    // group 0's seat boxes anyway.
    for (int g = 0; g < kGroups; ++g) {
        const int gy = g * (groupStep.y + kGroupStepY);
        Box soft, separator, text, hard;
        if (banker) {
            soft = paint.Moved(g * groupStep.x + 20, gy + 40);
            hard = paint.Moved(slotStep.x + 60 + g * groupStep.x + 20, gy + 40);
            separator = paint.Moved(g * groupStep.x + 80, gy + 40);
            text = paint.Moved(g * groupStep.x + 80, gy + 45);
        } else {
            const int gx = g * (groupStep.x + kGroupStepX);
            soft = paint.Moved(gx, gy + 20);
            hard = paint.Moved(slotStep.x + 60 + gx, gy + 20);
            separator = paint.Moved(gx + 60, gy + 20);
            text = paint.Moved(g * groupStep.x + 60, gy + 25);
        }
        if (!AddNumberBox(*panel, m_pSoft[g], soft, m_pDigitPic.Get(), kDigitSpacing, 1) ||
            !AddPicturePart(*panel, m_pSeparator[g], separator, m_pSeparatorPic.Get(),
                            kSeparatorPart, true) ||
            !AddPicturePart(*panel, m_pHandText[g], text, m_Tables.text[0], kHandTextPart, true) ||
            !AddNumberBox(*panel, m_pHard[g], hard, m_pDigitPic.Get(), kDigitSpacing, 0))
            return false;
    }
    return true;
}

// ---- The hand ----

Picture* SeatCards::CardPicture(int group, int slot) const {
    if (group < 0 || group >= kGroups || slot < 0 || slot >= kSlots) return nullptr;
    return m_pCard[group * kSlots + slot].Get();
}

Point SeatCards::CardCell(int card) const {
    // Cells run in rows of 13 per suit with the ace first: suit 2, rank 12 gives k 37, so column
    // 11, row 2.
    const int k = CardSuit(card) * 13 + CardRank(card) - 1;
    return {(k % 13) * m_CardSize.x, (k / 13) * m_CardSize.y};
}

int SeatCards::Shown(int group) const {
    // Cards past the row's limit stay in the list but get no picture.
    return std::min(static_cast<int>(m_Cards[group].size()), Limit());
}

int SeatCards::Room(int group) const {
    if (group < 0 || group >= kGroups) return 0;
    return std::max(0, Limit() - static_cast<int>(m_Cards[group].size()));
}

void SeatCards::ShowCardOn(Picture& p, int card, bool grey) const {
    // A face-down card shows the whole back picture, grey or not, whatever the jackpot flag.
    if (card == kFaceDownCard) {
        const Rect whole{0, 0, m_CardSize.x, m_CardSize.y};
        p.SetImage(grey ? m_pGreyBack : m_pBack, &whole);
        return;
    }
    Image* sheet = m_Jackpot ? (grey ? m_pGreyJackpotSheet : m_pJackpotSheet)
                             : (grey ? m_pGreySheet : m_pSheet);
    const Point c = CardCell(card);
    const Rect source = Rect::FromSize(c.x, c.y, m_CardSize.x, m_CardSize.y);
    p.SetImage(sheet, &source);
}

void SeatCards::AddCard(int group, int card) {
    if (group < 0 || group >= kGroups) return;
    // The checks come before the push, so a refused card never lands in the list; each refusal
    // leaves only a trace line.
    if (!IsCardCode(card)) {
        plat::Trace("seat cards %d: card %d has no picture", id, card);
        return;
    }
    if (Room(group) == 0) {
        plat::Trace("seat cards %d: group %d holds %d cards already", id, group, Limit());
        return;
    }
    m_Cards[group].push_back(card);
    // Refresh only sets images and hides the pictures; the cards appear at the next RefreshAll.
    Refresh();
}

void SeatCards::Refresh() {
    // On the banker's row only group 0 is drawn.
    const int groups = isBanker ? 1 : kGroups;
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < Shown(g); ++i)
            if (Picture* p = CardPicture(g, i)) {
                ShowCardOn(*p, m_Cards[g][i], false);
                p->UpdatePosition();
                // Hiding here lets the caller reveal all the cards together through RefreshAll.
                p->Hide();
            }
}

void SeatCards::RefreshAll() {
    // Group 0 sits shifted by ORI_OFFSET while no split has filled group 1; after a split it
    // returns to the home x.
    const int shift = m_Cards[1].empty() ? m_OpeningShift : 0;
    for (int i = 0; i < kSlots; ++i)
        if (Picture* p = CardPicture(0, i)) MoveElementTo(*p, {m_HomeX[i] + shift, p->screenY});
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kSlots; ++i)
            if (Picture* p = CardPicture(g, i)) {
                if (i < Shown(g))
                    p->Show();
                else
                    p->Hide();
            }
    RefreshPoint();
}

void SeatCards::HideTotals(int group) {
    HideElement(m_pSoft[group].Get());
    HideElement(m_pHard[group].Get());
    HideElement(m_pSeparator[group].Get());
    HideElement(m_pHandText[group].Get());
}

void SeatCards::RefreshPoint() {
    const bool split = !m_Cards[1].empty();
    // Hard counts every ace as 1, while soft counts the first ace as 11: A,6 gives hard 7 and soft
    // 17; A,A,9 gives hard 11 and soft 21.
    for (int g = 0; g < kGroups; ++g) {
        int soft = 0, hard = 0;
        bool ace = false;
        for (int i = 0; i < Shown(g); ++i) {
            const CardCode card = m_Cards[g][i];
            if (card == kFaceDownCard) {
                // The hidden card hides the totals until it is turned.
                HideTotals(g);
                // This returns from the whole method, so later groups and PlaceTotals wait until
                // the card is turned.
                return;
            }
            const int rank = CardRank(card);
            const int value = rank == 1 ? 1 : std::min(rank, 10);
            hard += value;
            soft += rank == 1 && !ace ? 11 : value;
            ace = ace || rank == 1;
        }
        const Hand hand(m_Cards[g]);
        // After a split no hand counts as a blackjack or a suited pair.
        const bool spades = !split && IsSuitedBlackjack3(hand);
        const bool hearts = !split && IsSuitedBlackjack2(hand);
        if (!split && IsBlackjack(hand)) {
            HideElement(m_pSoft[g].Get());
            HideElement(m_pHard[g].Get());
            HideElement(m_pSeparator[g].Get());
            // The banker always shows the plain blackjack text; a seat prefers the spades text
            // over the hearts text.
            const int text = isBanker ? kTextBlackjack
                             : spades ? kTextSpades
                             : hearts ? kTextHearts
                                      : kTextBlackjack;
            // If the text picture cannot be set, the text element is hidden.
            if (m_pHandText[g].Get() &&
                !m_pHandText[g]->SetImage(m_Tables.text[text], &kHandTextPart))
                m_pHandText[g]->Hide();
        } else {
            NumberBox *softBox = m_pSoft[g].Get(), *hardBox = m_pHard[g].Get();
            // A single total shows when only one is needed: a seat shows one when both totals are
            // equal, when soft reaches 21 or when the group is closed, and the banker also stands
            // on soft 17. A seat's open A,6 shows 17 and 7; the banker's A,6 shows 17 alone.
            const bool one = isBanker ? (soft > 21 || soft == hard || soft >= 17)
                                      : (soft == hard || soft >= 21 || m_GroupStatus[g] != 0);
            if (soft == 0) {
                HideTotals(g);
            } else if (one) {
                // Past 21 the soft total gives way to the hard one: 10,5,A is soft 26, so 16
                // shows.
                ShowNumber(softBox, soft == hard || soft > 21 ? hard : soft);
                HideElement(hardBox);
                HideElement(m_pSeparator[g].Get());
                HideElement(m_pHandText[g].Get());
            } else {
                ShowNumber(softBox, soft);
                ShowNumber(hardBox, hard);
                if (m_pSeparator[g].Get()) m_pSeparator[g]->Show();
                HideElement(m_pHandText[g].Get());
            }
            // Each refresh with a bust restarts the bust tell and switches the group's shown card
            // pictures to the grey sheet.
            if (hard > 21) {
                ShowTell(TELL_BUST);
                for (int i = 0; i < Shown(g); ++i)
                    if (Picture* p = CardPicture(g, i)) p->SetImageOnly(m_pGreySheet);
            }
        }
        // A single card shows no total, whatever was set above.
        if (m_Cards[g].size() == 1) HideTotals(g);
    }
    // Only a seat's group 0 totals follow the opening shift; the banker's stay where Build put
    // them.
    if (!isBanker) PlaceTotals();
}

void SeatCards::PlaceTotals() {
    // Uses the same shift as RefreshAll, so the totals stay beside the cards: soft 10 left of slot
    // 0, hard 50 right of slot 1, and the separator and text 50 right of slot 0.
    const int shift = m_Cards[1].empty() ? m_OpeningShift : 0;
    auto place = [](Element* e, int x) {
        if (e) MoveElementTo(*e, {x, e->screenY});
    };
    place(m_pSoft[0].Get(), m_HomeX[0] - 10 + shift);
    place(m_pHard[0].Get(), m_HomeX[1] + 50 + shift);
    place(m_pSeparator[0].Get(), m_HomeX[0] + 50 + shift);
    place(m_pHandText[0].Get(), m_HomeX[0] + 50 + shift);
}

void SeatCards::ClearHand() {
    // Only the two drawn groups are emptied; list groups 2 and 3 are not touched.
    for (int g = 0; g < kGroups; ++g) {
        m_Cards[g].clear();
        m_GroupStatus[g] = 0;
        for (int i = 0; i < Limit(); ++i)
            if (Picture* p = CardPicture(g, i)) {
                // Pictures go back to the normal sheet, undoing a bust's grey.
                p->SetImageOnly(m_pSheet);
                p->Hide();
            }
    }
    HideElement(m_pTell.Get());
    HideElement(m_pScore[0].Get());
    HideElement(m_pScore[1].Get());
    HideElement(m_pEffect.Get());
    // A tell or an effect still running would show again on the empty row.
    m_TellState = kIdle;
    m_EffectState = kIdle;
    ResetSplitCards();
    // Refresh then RefreshAll on empty lists moves group 0 back to its shifted place and hides
    // every card and total.
    Refresh();
    RefreshAll();
    // The banker keeps its jackpot flag across ClearHand.
    if (!isBanker) m_Jackpot = false;
}

// ---- Marks ----

void SeatCards::ShowTell(int tell) {
    // A tell outside 0..5, a missing tell element or a picture that cannot be set leaves the
    // running tell as it was.
    if (tell < 0 || tell >= SeatCardPictures::kTells || !m_pTell.Get()) return;
    if (!m_pTell->SetImage(m_Tables.tell[tell], nullptr)) return;
    m_pTell->SetAlpha(0);
    // State 0 starts the fade from alpha 0. m_TellTime is not reset, so the first step comes once
    // more than 40 ms have passed since the last one.
    m_TellState = 0;
}

void SeatCards::AnimaTell(std::uint32_t now) {
    if (!m_pTell.Get()) return;
    // Alpha climbs 50 per step and clamps at 255, which moves the tell into its hold (state 1).
    // After the hold it clears and rests at state 2, where later calls do nothing.
    if (m_TellState == 0 && Since(now, m_TellTime, kTellGap)) {
        int alpha = m_pTell->alpha + kTellAlphaStep;
        if (alpha > 255) {
            alpha = 255;
            m_TellState = 1;
        }
        m_pTell->SetAlpha(alpha);
        m_TellTime = now;
    } else if (m_TellState == 1 && Since(now, m_TellTime, kTellHold)) {
        m_TellState = 2;
        m_pTell->Clear();
        m_pTell->SetAlpha(0);
    }
}

void SeatCards::SetEffect(int kind) {
    if (kind < 0 || kind >= SeatCardPictures::kEffectRows) return;
    // A time of 0 lets the first frame come at the next tick, as soon as the clock reads past 80
    // ms.
    m_EffectKind = kind;
    m_EffectFrame = 0;
    m_EffectState = 0;
    m_EffectTime = 0;
}

int SeatCards::AnimaEffect(std::uint32_t now) {
    if (!m_pEffect.Get()) return 0;
    // Each step shows frame m_EffectFrame of the kind's row: with 3 frames, frames 0, 1 and 2 show
    // on three steps, then state 1 holds the last one. The 2 is returned only once, when the state
    // changes to 2.
    if (m_EffectState == 0 && Since(now, m_EffectTime, kEffectGap)) {
        m_pEffect->SetImage(m_Tables.effect[m_EffectKind][m_EffectFrame], nullptr);
        if (++m_EffectFrame >= m_EffectFrames[m_EffectKind]) {
            m_EffectState = 1;
            m_EffectFrame = 0;
        }
        m_EffectTime = now;
    } else if (m_EffectState == 1 && Since(now, m_EffectTime, kEffectHold)) {
        m_EffectState = 2;
        m_pEffect->Clear();
        return 2;
    }
    return 0;
}

void SeatCards::ResetScore() {
    m_ScoreResult = {RESULT_NONE, RESULT_NONE};
}

void SeatCards::SetScoreResult(int group, int result) {
    if (group < 0 || group >= kGroups || result < RESULT_WIN || result > RESULT_PUSH) return;
    m_ScoreResult[group] = result;
    // Both groups restart because they share one clock, m_ScoreTime.
    m_ScoreState = {0, 0};
    m_ScoreFrame = {0, 0};
}

int SeatCards::AnimaScore(int group, std::uint32_t now) {
    if (group < 0 || group >= kGroups) return 0;
    // The waits use a plain less-than, so a step comes at exactly 80 ms. The one clock serves both
    // groups, so a step of either restarts the other's wait.
    std::uint16_t& state = m_ScoreState[group];
    Picture* picture = m_pScore[group].Get();
    if (state == 0) {
        if (static_cast<std::uint32_t>(now - m_ScoreTime) < kScoreGap) return 0;
        const int result = m_ScoreResult[group];
        m_ScoreTime = now;
        // A group with no result hides its mark and goes straight to the hold, which ends in 3.
        if (result < RESULT_WIN || result > RESULT_PUSH) {
            state = 1;
            HideElement(picture);
            return 0;
        }
        int& frame = m_ScoreFrame[group];
        if (picture) picture->SetImage(m_Tables.score[result][frame], nullptr);
        // With 4 frames, step 1 shows frame 0 and gives 4, steps 2 and 3 give 0, and step 4 shows
        // frame 3 and gives 2. A one-frame result gives 2 at once and never 4.
        if (++frame >= m_ScoreFrames[result]) {
            frame = 0;
            state = 1;
            return 2;
        }
        return frame == 1 ? 4 : 0;
    }
    if (state == 1) {
        if (static_cast<std::uint32_t>(now - m_ScoreTime) < kScoreHold) return 0;
        state = 2;
        m_ScoreTime = now;
        return 3;
    }
    // State 2, the start state, and any other value give 3 on every call.
    state = 2;
    return 3;
}

void SeatCards::HideGroupScore(int group) {
    // The banker's score mark is never hidden here.
    if (isBanker || group < 0 || group >= kGroups) return;
    HideElement(m_pScore[group].Get());
}

// The moves of a row's cards: the split of a pair, the collect of a group to the discard point,
// the clean-all of a seat's two groups, and the points the deal aims its cards at. Every move
// covers its distance in seven steps of a seventh (truncated toward zero).
#include <algorithm>

#include "SeatCards.h"
#include "WidgetScript.h"

namespace {

// A split step runs only once more than 40 ms has passed since the last step.
constexpr std::uint32_t kSplitGap = 40;
constexpr std::uint32_t kCollectGap = 40;
// A non-banker seat holds its cards at least 1000 ms before the collect moves; a banker holds them
// more than 500 ms.
constexpr std::uint32_t kCollectHold = 1000;
constexpr std::uint32_t kBankerCollectHold = 500;
// The last two moves of a collected card fade it.
constexpr int kFadeDelay = 5;
// Indexed by delay - kFadeDelay, so delays 5 and 6 give alpha 128 and then 32.
constexpr int kFadeAlpha[2] = {128, 32};
// A card aims 23 left of and 30 above its slot.
constexpr Point kAimOffset{-23, -30};

// The unsigned difference stays right across the clock's wrap: now 5 and then 0xFFFFFFFB give 10.
std::uint32_t Elapsed(std::uint32_t now, std::uint32_t then) {
    return static_cast<std::uint32_t>(now - then);
}

// The step points from the target back to the start, and Back subtracts it. Truncation can leave
// part of the distance: from x 100 to 33 the step is 67/7 = 9, so seven steps end at 37.
// AnimaSplit snaps its cards to the target for this reason.
Point StepTo(Point from, Point to) {
    return {(from.x - to.x) / SeatCards::kMoveSteps, (from.y - to.y) / SeatCards::kMoveSteps};
}

Point Back(Point at, Point step) {
    return {at.x - step.x, at.y - step.y};
}

// Each collected card starts two steps after the one before it.
void StartDelays(std::array<int, SeatCards::kSlots>& delays) {
    // MoveCollected adds one before testing, so delays -1, -3, -5 make card 0 move on tick 1, card
    // 1 on tick 3 and card 2 on tick 5.
    for (int i = 0; i < SeatCards::kSlots; ++i)
        delays[i] = -(2 * i + 1);
}

}  // namespace

void SeatCards::SetCurrGroup(int group) {
    // An out-of-range group is ignored, and the current group stays as it was.
    if (group >= 0 && group < kListGroups) m_CurrGroup = group;
}

// ---- Split ----

void SeatCards::InitanimaSplit(std::uint32_t now) {
    m_SplitTime = now;
    m_SplitIdle = false;
    std::vector<CardCode>& pair = m_Cards[0];
    Picture *a = m_pSplit[0].Get(), *b = m_pSplit[1].Get();
    Picture *first = CardPicture(0, 0), *second = CardPicture(0, 1);
    // Nothing moves when the pair has fewer than two cards, when group 1 already holds cards, or
    // when any picture is missing. AnimaSplit then only reports the end once the gap has passed.
    m_SplitNothing = pair.size() < 2 || m_Cards[1].size() > 0 || !a || !b || !first || !second;
    if (m_SplitNothing) return;
    // The two split pictures take over the pair's cards at their screen spots, and the slot
    // pictures hide, so only the moving copies show.
    ShowCardOn(*a, pair[0], false);
    MoveElementTo(*a, ScreenPoint(*first));
    ShowCardOn(*b, pair[1], false);
    MoveElementTo(*b, ScreenPoint(*second));
    first->Hide();
    second->Hide();
    m_SplitTargetA = m_SplitHome[0];  // slot 0 of group 0
    m_SplitTargetB = m_SplitHome[2];  // slot 0 of group 1
    m_SplitStepA = StepTo(ScreenPoint(*a), m_SplitTargetA);
    m_SplitStepB = StepTo(ScreenPoint(*b), m_SplitTargetB);
    // The code is copied before resize(1) drops it from group 0, and it then becomes group 1's
    // only card.
    const CardCode moved = pair[1];
    pair.resize(1);
    m_Cards[1].push_back(moved);
}

std::uint16_t SeatCards::AnimaSplit(std::uint32_t now) {
    // Returns 0 while idle or inside the gap, and returns 2 once, when the split ends.
    if (m_SplitIdle || Elapsed(now, m_SplitTime) <= kSplitGap) return 0;
    if (m_SplitNothing) {
        m_SplitNothing = false;
        m_SplitIdle = true;
        return 2;
    }
    Picture &a = *m_pSplit[0], &b = *m_pSplit[1];
    MoveElementTo(a, Back(ScreenPoint(a), m_SplitStepA));
    MoveElementTo(b, Back(ScreenPoint(b), m_SplitStepB));
    // B alone decides, by x and then by y, against the way it moves.
    const Point at = ScreenPoint(b), to = m_SplitTargetB, step = m_SplitStepB;
    // Back subtracts the step, so a negative step moves toward larger coordinates and arrives at
    // to or beyond it. For example, with step.x -10 and target 200, x 205 counts as arrived.
    // Either axis alone ends the move.
    const bool arrivedX = step.x < 0 ? at.x >= to.x : at.x <= to.x;
    const bool arrivedY = step.y < 0 ? at.y >= to.y : at.y <= to.y;
    if (arrivedX || arrivedY) {
        // Both cards snap to their exact targets, which covers the remainder the truncated steps
        // leave.
        MoveElementTo(a, m_SplitTargetA);
        MoveElementTo(b, m_SplitTargetB);
        m_SplitIdle = true;
        return 2;
    }
    // The gap is counted from the last move, not from the start.
    m_SplitTime = now;
    return 0;
}

void SeatCards::ResetSplitCards() {
    for (int i = 0; i < kSplitPictures; ++i)
        if (Picture* p = m_pSplit[i].Get()) {
            MoveElementTo(*p, m_SplitHome[i]);
            p->Hide();
        }
}

// ---- Collect and clean-all ----

void SeatCards::EmptyGroup(int group) {
    m_Cards[group].clear();
    // Codes are cleared for any group, but only groups below kGroups have card pictures and totals
    // to hide.
    if (group >= kGroups) return;
    for (int i = 0; i < kSlots; ++i)
        if (Picture* p = CardPicture(group, i)) p->Hide();
    HideTotals(group);
}

void SeatCards::StartCollect(int group, int count, bool keepPictures) {
    for (int i = 0; i < count; ++i) {
        Picture* collect = m_pCollect[i].Get();
        Picture* card = CardPicture(group, i);
        if (!collect || !card) continue;
        const CardCode code = m_Cards[group][i];
        // When pictures are not kept, and for any face-down card, the card is drawn again with
        // ShowCardOn. Otherwise the collect picture keeps its image and only switches its source
        // to the card's cell.
        if (!keepPictures || code == kFaceDownCard) {
            ShowCardOn(*collect, code, true);
        } else {
            const Point c = CardCell(code);
            const Rect source = Rect::FromSize(c.x, c.y, m_CardSize.x, m_CardSize.y);
            collect->SetImage(collect->image, &source);
        }
        // Alpha is restored because an earlier collect may have faded this picture.
        collect->SetAlpha(255);
        collect->Show();
        MoveElementTo(*collect, ScreenPoint(*card));
        m_CollectStep[i] = StepTo(ScreenPoint(*card), kDiscard);
    }
    for (int i = count; i < Limit(); ++i)
        if (Picture* collect = m_pCollect[i].Get()) {
            collect->Hide();
            collect->SetAlpha(255);
        }
    // The group is emptied last, because the loop above still reads its codes and card positions.
    EmptyGroup(group);
}

bool SeatCards::MoveCollected(std::array<int, kSlots>& delays, int count) {
    for (int i = 0; i < count; ++i) {
        Picture* collect = m_pCollect[i].Get();
        // The delay advances even for a missing picture, so the end test on the last card still
        // holds.
        const int delay = ++delays[i];
        if (!collect || delay < 0) continue;
        if (delay <= kMoveSteps - 1) {
            MoveElementTo(*collect, Back(ScreenPoint(*collect), m_CollectStep[i]));
            if (delay >= kFadeDelay) collect->SetAlpha(kFadeAlpha[delay - kFadeDelay]);
        } else {
            collect->Hide();
            collect->SetAlpha(255);
        }
    }
    // This counts ticks from the start. With three cards and seven steps, the last card starts at
    // -5 and passes delay 6 on tick 12. No cards ends at once.
    return count == 0 || delays[count - 1] > kMoveSteps - 1;
}

void SeatCards::InitAnimaClean(std::uint32_t start, int mode) {
    if (m_CurrGroup != 0 && m_CurrGroup != 1) return;
    const int group = m_CurrGroup;
    // A banker with an empty group starts nothing and leaves the collect state unchanged.
    if (isBanker && m_Cards[group].empty()) return;
    m_CollectCount = Shown(group);
    StartCollect(group, m_CollectCount, false);
    StartDelays(m_CollectDelay);
    // Mode 0 begins with the hold (state 0); any other mode moves at once.
    m_CollectState = mode == 0 ? 0 : 1;
    m_CollectStart = start;
}

std::uint16_t SeatCards::AnimaClean(std::uint32_t now) {
    if (m_CollectState == 0) {
        const bool held = isBanker ? Elapsed(now, m_CollectStart) > kBankerCollectHold
                                   : Elapsed(now, m_CollectStart) >= kCollectHold;
        if (held) {
            m_CollectState = 1;
            // The timer restarts here, so the first move waits one more gap after the hold.
            m_CollectStart = now;
            if (!isBanker)
                for (auto& score : m_pScore)
                    if (score.Get()) score->Hide();
        }
        return 0;
    }
    // Returns 2 only on the tick the collect finishes; after that, state 2 keeps returning 0.
    if (m_CollectState != 1 || Elapsed(now, m_CollectStart) <= kCollectGap) return 0;
    const bool done = MoveCollected(m_CollectDelay, m_CollectCount);
    m_CollectStart = now;
    if (!done) return 0;
    m_CollectState = 2;
    return 2;
}

void SeatCards::InitAnimaCleanAll(std::uint32_t) {
    const int group = m_CurrGroup;
    // The count is 0 for an out-of-range group or when nothing is shown, and then no collect
    // starts.
    m_CleanAllCount = group >= 0 && group < kGroups ? Shown(group) : 0;
    if (m_CleanAllCount == 0) return;
    StartCollect(group, m_CleanAllCount, true);
    StartDelays(m_CleanAllDelay);
}

std::uint16_t SeatCards::AnimaCleanAll(std::uint32_t now) {
    switch (m_AnimaCleanAllStep) {
        case 0:
        case 2: {
            // Steps 0 and 2 start group 0 and group 1. An empty group skips its moving step: with
            // group 0 holding two cards and group 1 empty, the steps run 0, 1, 2, 4.
            m_CurrGroup = m_AnimaCleanAllStep / 2;
            InitAnimaCleanAll(now);
            const bool empty = m_CleanAllCount == 0;
            m_AnimaCleanAllStep = static_cast<std::uint16_t>(m_AnimaCleanAllStep + (empty ? 2 : 1));
            return 0;
        }
        case 1:
        case 3:
            if (Elapsed(now, m_CleanAllTime) > kCollectGap) {
                if (MoveCollected(m_CleanAllDelay, m_CleanAllCount)) ++m_AnimaCleanAllStep;
                m_CleanAllTime = now;
            }
            return 0;
        case 4:
            // Any step past 4, including the idle value, keeps returning 2.
            m_AnimaCleanAllStep = kCleanAllIdle;
            m_CurrGroup = 0;
            return 2;
        default:
            return 2;
    }
}

// ---- Where the next card goes ----

int SeatCards::GetDealPos(int group) const {
    if (group < 0 || group >= kListGroups) return 0;
    // The next card goes to the slot after those held, capped at the last slot: five cards with
    // Limit 3 give 2.
    return std::min(static_cast<int>(m_Cards[group].size()), Limit() - 1);
}

void SeatCards::GetCardScreenPos(int group, int slot, int& x, int& y) const {
    const Picture* p = CardPicture(group, slot);
    // x and y are left untouched when there is no picture or the slot is past the limit.
    if (!p || slot >= Limit()) return;
    // The opening shift moves group 0 while the hand is not split.
    const int shift = group == 0 && m_Cards[1].empty() ? m_OpeningShift : 0;
    // x comes from the stored home x, y from the picture's current y. For example, home 100 with
    // shift 20 gives 100 + 20 - 23 = 97.
    x = m_HomeX[group * kSlots + slot] + shift + kAimOffset.x;
    y = p->screenY + kAimOffset.y;
}

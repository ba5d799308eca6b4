/*
 * Builds the deal animation from its script: one run of flight frame pictures and one turn picture
 * per target, plus the turn images. The frame queues cards with AddDealItem or AddPlacedDealItem.
 * UpdateDealItemList starts the head card's animation, AnimaDealCard steps it on the clock, and
 * FinishHeadItem puts the landed card into its SeatCards row and marks it placed, so the next
 * UpdateDealItemList removes it. SetSeatCards must run before cards are queued, since Queue
 * refuses every target except the waste pile when it has no row. The jackpot path holds both the
 * head card and the animation until ReleaseJackpot.
 */
#include "DealCtrl2.h"

#include "SeatCards.h"
#include "WidgetScript.h"
#include "plat/clock.h"
#include "plat/trace.h"
#include "ui/panel.h"

namespace {

// The flight frames' keys, by target.
constexpr const char* kFrameKeys[DealCtrl2::kTargets] = {"DEAL0_IMG", "DEAL1_IMG",  "DEAL2_IMG",
                                                         "DEAL3_IMG", "BANKER_IMG", "WASTE_IMG"};
// A card that only turns shows its turn this much up and left of where a dealt card does.
constexpr Point kTurnOnlyOffset{-20, -20};

// Unsigned difference, so it holds across clock wraparound. It is inclusive: now 1040, then 1000
// and gap 40 give true.
bool Since(std::uint32_t now, std::uint32_t then, std::uint32_t gap) {
    return static_cast<std::uint32_t>(now - then) >= gap;
}

}  // namespace

// "KEY = n A B" then n lines "x y w h": frame i of target from the entries A and B filled
// with i, at line i's rectangle.
bool DealCtrl2::ReadFrames(WidgetScript& s, const char* key, int target) {
    int n = 0;
    std::string colourTemplate, alphaTemplate;
    // The count is limited to 1..kMaxFrames, which keeps m_pFrame[target][i] in bounds.
    if (!s.Key(key) || !s.ReadCount(n, 1, kMaxFrames) || !s.Read(colourTemplate, alphaTemplate))
        return false;
    for (int i = 0; i < n; ++i) {
        Box box;
        std::string colour, alpha;
        // The one-element index fills the template's single slot with i.
        const int index[] = {i};
        if (!s.Next(box)) return false;
        if (!FormatName(colourTemplate, index, colour) || !FormatName(alphaTemplate, index, alpha))
            return s.Fail("a name template does not fit");
        OwnedPtr<Picture>& frame = m_pFrame[target][i];
        frame.Assign(new Picture);
        const Rect r = box.ToRect();
        if (!frame->CreateFromWad(0, &r, nullptr, s.Archive(), colour.c_str(), alpha.c_str(),
                                  nullptr, false))
            return s.Fail(("frame picture " + colour + " does not load").c_str());
        panel->AddChild(frame.Get(), 0);
    }
    // The count is stored only after every frame loads; a failure leaves the earlier count.
    m_FrameCount[target] = n;
    return true;
}

bool DealCtrl2::Build(WidgetScript& s, const Box&) {
    // Targets are read in kFrameKeys order, 0 through 5, and the first failure stops the build.
    for (int target = 0; target < kTargets; ++target)
        if (!ReadFrames(s, kFrameKeys[target], target)) return false;

    std::string colourTemplate, alphaTemplate;
    if (!s.Key("ROTATE_PIC") || !s.ReadCount(m_TurnImages, 1, kMaxTurnImages) ||
        !s.Read(colourTemplate, alphaTemplate))
        return false;
    for (int i = 0; i < m_TurnImages; ++i) {
        std::string colour, alpha;
        const int index[] = {i};
        if (!FormatName(colourTemplate, index, colour) || !FormatName(alphaTemplate, index, alpha))
            return s.Fail("a name template does not fit");
        if (!s.Load(m_pTurnImage[i], colour, alpha)) return false;
    }

    // One turn picture a target, each showing turn image 0 until it is used.
    int turns = 0;
    // Exactly one turn rectangle per target is accepted.
    if (!s.Key("ROTATE_IMG") || !s.ReadCount(turns, kTargets, kTargets)) return false;
    for (auto& turn : m_pTurn) {
        Box box;
        if (!s.Next(box)) return false;
        // Every turn picture starts on turn image 0.
        if (!AddPicture(*panel, turn, box, m_pTurnImage[0].Get(), false))
            return s.Fail("a turn picture cannot be made");
    }
    panel->Hide();
    return true;
}

// Rows are stored in order, so on a null entry the rows before it are already kept.
bool DealCtrl2::SetSeatCards(SeatCards* const rows[5]) {
    for (int i = 0; i < 5; ++i) {
        if (!rows[i]) return false;
        m_Rows[i] = rows[i];
    }
    return true;
}

// The waste pile (5) and anything out of range have no row.
SeatCards* DealCtrl2::Row(int target) const {
    return target >= 0 && target < kWaste ? m_Rows[target] : nullptr;
}

int DealCtrl2::FrameCount(int target) const {
    return target >= 0 && target < kTargets ? m_FrameCount[target] : 0;
}

// ---- The queue ----

void DealCtrl2::Queue(int card, int target, int group, int payout, int state, int handCards) {
    if (!IsCardCode(card)) {
        plat::Trace("[DealCtrl2::AddDealItem] error cardid = %d", card);
        return;
    }
    // A seat shows groups 0 and 1, the banker and the waste pile one row: a card for another
    // group would fly and vanish, or never fly and hold the deal up.
    const int groups = target >= 0 && target < kBanker ? 2 : 1;
    if (target < 0 || target >= kTargets || group < 0 || group >= groups ||
        (target != kWaste && !Row(target))) {
        plat::Trace("[DealCtrl2::AddDealItem] no place for target %d group %d", target, group);
        return;
    }
    // The initializer order matches Item's fields: card, target, group, state, payout, handCards.
    m_Items.push_back({card, target, group, state, payout, handCards});
}

void DealCtrl2::AddDealItem(int card, int target, int group, int payout, int handCards) {
    Queue(card, target, group, payout, ITEM_QUEUED, handCards);
}

void DealCtrl2::AddPlacedDealItem(int card, int target, int group, int handCards) {
    Queue(card, target, group, 0, ITEM_TURN_ONLY, handCards);
}

bool DealCtrl2::GetHeadItem(Item& item) const {
    if (m_Items.empty()) return false;
    item = m_Items.front();
    return true;
}

void DealCtrl2::ClearDealItemList() {
    m_Items.clear();
    m_DealMsg = 0;
}

void DealCtrl2::CompleteAllDealItem() {
    // A card held for the jackpot display already lies in its row.
    for (const Item& item : m_Items)
        if (item.state != ITEM_PLACED && item.state != ITEM_HELD)
            if (SeatCards* row = Row(item.target)) row->AddCard(item.group, item.card);
    m_Items.clear();
    for (SeatCards* row : m_Rows)
        if (row) {
            row->Refresh();
            row->RefreshAll();
        }
}

int DealCtrl2::UpdateDealItemList() {
    while (!m_Items.empty()) {
        Item& head = m_Items.front();
        // The last fields follow the head on every call, even one that returns UPDATE_NONE.
        m_LastTarget = head.target;
        m_LastGroup = head.group;
        m_LastHandCards = head.handCards;
        SeatCards* row = Row(head.target);
        const bool starts = head.state == ITEM_QUEUED || head.state == ITEM_TURN_ONLY;
        // A hand that holds its most cards has no slot left: the card is refused before it
        // flies, and the deal goes on.
        if (starts && row && row->Room(head.group) == 0) {
            plat::Trace("[DealCtrl2] target %d group %d is full: card %d refused", head.target,
                        head.group, head.card);
            m_Items.erase(m_Items.begin());
            // Refusing the last queued card reports UPDATE_DONE, just as a placed card would.
            if (m_Items.empty()) return UPDATE_DONE;
            continue;
        }
        const int position = row ? row->GetDealPos(head.group) : 0;
        const std::uint32_t now = plat::NowMs();
        switch (head.state) {
            case ITEM_QUEUED:
                // A face-down card (-1) jumps: its flight runs, but the turn is skipped.
                InitAnimaDealCard(now, head.target, head.group, position, head.card == -1);
                head.state = ITEM_DEALING;
                return UPDATE_FLY;
            case ITEM_TURN_ONLY:
                // A turn-only card shows no flight frames. STEP_WAIT holds it for kTurnOnlyWait
                // from now, then it turns 20 pixels up and left of the dealt slot.
                ResetPictures();
                m_Target = head.target;
                m_Group = head.group;
                m_Position = position;
                PlaceTurn(head.target, head.group, position, kTurnOnlyOffset);
                m_AnimaDealCardStep = STEP_WAIT;
                m_Jump = false;
                m_DealLastTime = now;
                m_FrameIndex = m_TurnIndex = 0;
                m_Running = true;
                head.state = ITEM_DEALING;
                return UPDATE_TURN;
            // One placed card is removed per call.
            case ITEM_PLACED:
                m_Items.erase(m_Items.begin());
                return m_Items.empty() ? UPDATE_DONE : UPDATE_NEXT;
            default:  // being dealt, or held for the jackpot
                return UPDATE_NONE;
        }
    }
    return UPDATE_NONE;
}

// ---- The animation ----

void DealCtrl2::HideFrames(int target) {
    if (target < 0 || target >= kTargets) return;
    for (auto& frame : m_pFrame[target])
        if (frame.Get()) frame->Hide();
}

void DealCtrl2::HideTurn(int target) {
    if (target >= 0 && target < kTargets && m_pTurn[target].Get()) m_pTurn[target]->Hide();
}

void DealCtrl2::ResetPictures() {
    for (int target = 0; target < kTargets; ++target) {
        HideFrames(target);
        if (Picture* turn = m_pTurn[target].Get()) {
            turn->SetImage(m_pTurnImage[0].Get(), nullptr);
            turn->Hide();
        }
    }
}

void DealCtrl2::PlaceTurn(int target, int group, int position, Point offset) {
    SeatCards* row = Row(target);
    Picture* turn = m_pTurn[target].Get();
    if (!row || !turn) return;
    // The picture's current position is the starting value that GetCardScreenPos receives by
    // reference.
    int x = turn->screenX, y = turn->screenY;
    row->GetCardScreenPos(group, position, x, y);
    // For seat 0 group 1, x comes from slot 0 of the group, while y stays at the slot of position.
    if (target == 0 && group == 1) {
        int y0 = y;
        row->GetCardScreenPos(1, 0, x, y0);
    }
    MoveElementTo(*turn, {x + offset.x, y + offset.y});
}

void DealCtrl2::InitAnimaDealCard(std::uint32_t now, int target, int group, int position,
                                  bool jump) {
    if (target < 0 || target >= kTargets || group < 0 || group > 2 || position < 0 || position > 10)
        return;
    ResetPictures();
    m_Target = target;
    m_Group = group;
    m_Position = position;
    PlaceTurn(target, group, position, {0, 0});
    m_AnimaDealCardStep = STEP_FLY;
    m_Jump = jump;
    m_DealLastTime = now;
    m_FrameIndex = m_TurnIndex = 0;
    m_Running = true;
}

int DealCtrl2::AnimaDealCard(std::uint32_t now) {
    if (!m_Running) return ANIMA_NONE;
    switch (m_AnimaDealCardStep) {
        case STEP_FLY: {
            // With 3 frames started at t, calls at t+40, t+80 and t+120 show frames 0, 1 and 2.
            // The first returns ANIMA_FIRST_FRAME, and the third moves on to STEP_TURN.
            if (!Since(now, m_DealLastTime, kStepGap)) return ANIMA_NONE;
            HideFrames(m_Target);
            const int shown = m_FrameIndex;
            if (Picture* frame = m_pFrame[m_Target][shown].Get()) frame->Show();
            if (++m_FrameIndex >= m_FrameCount[m_Target]) m_AnimaDealCardStep = STEP_TURN;
            m_DealLastTime = now;
            return shown == 0 ? ANIMA_FIRST_FRAME : ANIMA_NONE;
        }
        case STEP_WAIT:
            if (Since(now, m_DealLastTime, kTurnOnlyWait)) m_AnimaDealCardStep = STEP_TURN;
            return ANIMA_NONE;
        case STEP_TURN: {
            Picture* turn = m_pTurn[m_Target].Get();
            // Jumps, the waste pile and a target with no turn picture skip the turn without
            // waiting for the gap. The next call reaches STEP_END.
            if (m_Jump || m_Target == kWaste || !turn) {
                HideTurn(m_Target);
                m_AnimaDealCardStep = STEP_END;
                return ANIMA_NONE;
            }
            if (!Since(now, m_DealLastTime, kStepGap)) return ANIMA_NONE;
            HideFrames(m_Target);
            const int shown = m_TurnIndex;
            turn->SetImage(m_pTurnImage[shown].Get(), nullptr);
            // The row refreshes as the turn begins. After kTurnSteps images (0..7), STEP_END
            // follows.
            if (shown == 0)
                if (SeatCards* row = Row(m_Target)) {
                    row->Refresh();
                    row->RefreshAll();
                }
            if (++m_TurnIndex >= kTurnSteps) m_AnimaDealCardStep = STEP_END;
            m_DealLastTime = now;
            return shown == 0 ? ANIMA_FACE : ANIMA_NONE;
        }
        // ANIMA_LANDED is returned once; after that m_Running is false and calls return
        // ANIMA_NONE.
        case STEP_END:
            HideFrames(m_Target);
            m_Running = false;
            HideTurn(m_Target);
            return ANIMA_LANDED;
        // This repeats on every call until ReleaseJackpot.
        case STEP_JACKPOT:
            return ANIMA_JACKPOT;
        default:
            return ANIMA_NONE;
    }
}

int DealCtrl2::FinishHeadItem(int special) {
    if (m_Items.empty()) return SPECIAL_NONE;
    Item& head = m_Items.front();
    // Only the card that has just landed is placed; a head queued after a clear flies first.
    if (head.state != ITEM_DEALING) return SPECIAL_NONE;
    SeatCards* row = Row(head.target);
    // The card is marked placed before the row check, so a waste card is still removed by the next
    // UpdateDealItemList.
    head.state = ITEM_PLACED;
    if (!row) return SPECIAL_NONE;
    row->AddCard(head.group, head.card);
    row->Refresh();
    row->RefreshAll();
    // The jackpot holds the card at the head until the jackpot display lets it go.
    if (special == SPECIAL_JACKPOT) head.state = ITEM_HELD;
    if (special != SPECIAL_NONE) row->SetEffect(special);
    return special;
}

void DealCtrl2::ArmJackpot() {
    // Setting running makes every AnimaDealCard call report ANIMA_JACKPOT.
    m_Running = true;
    m_AnimaDealCardStep = STEP_JACKPOT;
}

void DealCtrl2::ReleaseJackpot() {
    if (m_AnimaDealCardStep != STEP_JACKPOT) return;
    // The held head becomes placed, so the next UpdateDealItemList removes it. Because m_Running
    // is false, AnimaDealCard returns ANIMA_NONE instead of ANIMA_LANDED.
    if (!m_Items.empty()) m_Items.front().state = ITEM_PLACED;
    m_Running = false;
    m_AnimaDealCardStep = STEP_END;
}

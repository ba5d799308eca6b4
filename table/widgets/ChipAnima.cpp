// The chip animations of ChipDlg: each start sets up its stacks and raises a flag, each step
// moves every running animation of its kind on by the time it is given.
#include <algorithm>
#include <array>
#include <climits>

#include "ChipDlg.h"
#include "ChipPlaces.h"
#include "plat/clock.h"

namespace {

// In the units of plat::NowMs, which seeds the fade's timer. This gap paces the reveal ticks of
// betting, P2I, I2P and B2P, and the first tick of the fade.
constexpr std::uint32_t kRevealGap = 240;  // a chip more (strictly more than this)
constexpr std::uint32_t kMoveGap = 80;     // one path point more
// I2P waits this long once the slide back to the player ends, before the fade starts.
constexpr std::uint32_t kInsurPause = 400;
// P2B waits this long at the banker before it hides the stack.
constexpr std::uint32_t kLostPause = 500;
constexpr int kChipRise = 5;    // from one chip of a moving stack to the one above
// Counted by ++step from 0. Ticks 1 to 4 sink, and tick 5 hides. With kFadeAlpha 50, alpha goes
// 255, 205, 155, 105, 55, and the hide then puts it back to 255.
constexpr int kFadeSteps = 5;   // a fade sinks and dims this many steps
constexpr int kFadeAlpha = 50;  // alpha lost a fade step
constexpr int kSinkChips = 8;   // pixels a fade step lowers player and insurance chips
constexpr int kSinkOthers = 4;  // and everything else

// The amount box and plate of a revealed or sliding stack.
constexpr Point kRevealBox{chip_places::kRevealAmountIn, chip_places::kRevealDrop};
constexpr Point kRevealPlate{0, chip_places::kRevealDrop};
// P2B places a stack's amount box and plate at these offsets from its bottom chip.
constexpr Point kLostBox{5, 28};  // of a stack going to the banker
constexpr Point kLostPlate{-5, 28};

// Per-seat animations pass group 0 here, so only the seat is really tested.
bool ValidStack(int seat, int group) {
    return seat >= 0 && seat < ChipDlg::kSeats && group >= 0 && group < ChipDlg::kGroups;
}

// The steps use this to return ANIMA_IDLE at once when no flag of their kind is set.
template <std::size_t N>
bool Any(const std::array<bool, N>& flags) {
    return std::any_of(flags.begin(), flags.end(), [](bool b) { return b; });
}

// The subtraction is unsigned, so it wraps and still gives the true gap across a clock rollover.
// For example, last 0xFFFFFF00 and now 0x40 give 0x140, which is 320 and more than 240. A gap
// exactly equal to the threshold does not count.
bool Elapsed(std::uint32_t now, std::uint32_t last, std::uint32_t gap) {
    return static_cast<std::uint32_t>(now - last) > gap;
}

// I2P subtracts the seat's pay offset from a path point with this, to keep the pay stack beside
// the stake.
Point Minus(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}

// Alpha is reset before show or hide, so a box left dimmed by an earlier fade comes back at full
// strength. A null element is ignored.
void ShowOpaque(Element* e, bool shown) {
    if (!e) return;
    e->SetAlpha(255);
    shown ? e->Show() : e->Hide();
}

// Hides every chip of a stack, its amount box and its plate (at full alpha again when opaque).
template <typename Stack>
void HideStack(Stack& stack, bool opaque) {
    // When opaque is false, the element keeps whatever alpha it had.
    auto hide = [opaque](Element* e) {
        if (!e) return;
        if (opaque) e->SetAlpha(255);
        e->Hide();
    };
    // Chips without an element are skipped inside hide.
    for (auto& c : stack.chip)
        hide(c.Get());
    hide(stack.amountBox.Get());
    hide(stack.plate.Get());
}

// Lowers an element and takes alpha from it.
void Sink(Element* e, int dy) {
    if (!e) return;
    // The sum is formed in long long before ToCoord, so a large coordinate plus dy does not
    // overflow int.
    e->screenY = ToCoord(static_cast<long long>(e->screenY) + dy);
    // Alpha never goes below 0, however many steps run.
    e->SetAlpha(std::max(0, e->alpha - kFadeAlpha));
}

// The amount boxes and plates of a banker and a player stack.
template <typename B, typename P>
std::array<Element*, 4> Amounts(B& banker, P& player) {
    // The order is banker box, banker plate, player box, player plate. O2D sinks all four by
    // kSinkOthers.
    return {banker.amountBox.Get(), banker.plate.Get(), player.amountBox.Get(), player.plate.Get()};
}

}  // namespace

// ---- Shared by the steps ----

template <int N>
void ChipDlg::PlaceStack(Stack<N>& stack, Point at, Point boxOffset, Point plateOffset) {
    // Each chip k sits kChipRise pixels above chip k-1 at the same x. For example, at (100, 200)
    // puts chip 3 at y 185.
    for (int k = 0; k < N; ++k)
        if (Picture* c = stack.chip[k].Get()) {
            c->screenX = ToCoord(at.x);
            c->screenY = ToCoord(static_cast<long long>(at.y) - kChipRise * k);
        }
    // The box and plate follow the bottom point, so they move with the stack at every path step.
    if (NumberBox* b = stack.amountBox.Get()) {
        b->screenX = ToCoord(static_cast<long long>(at.x) + boxOffset.x);
        b->screenY = ToCoord(static_cast<long long>(at.y) + boxOffset.y);
    }
    if (Picture* p = stack.plate.Get()) {
        p->screenX = ToCoord(static_cast<long long>(at.x) + plateOffset.x);
        p->screenY = ToCoord(static_cast<long long>(at.y) + plateOffset.y);
    }
}

// Shows the first hidden chip of the stack. complete: the stack shows all it has (a chip
// without a picture was reached). The result tells whether its last picture now shows.
template <int N>
int ChipDlg::Reveal(Stack<N>& stack, bool& complete) {
    // Reset on every call, so a caller sees complete only for this call.
    complete = false;
    // The scan goes up from the bottom chip and does at most one thing. It stops at the first chip
    // with no element or image and reports complete, or it shows the first hidden chip. Each call
    // therefore adds one chip.
    for (auto& c : stack.chip) {
        if (!c.Get() || !c->image) {
            complete = true;
            break;
        }
        if (!c->IsVisible()) {
            c->Show();
            break;
        }
    }
    // Gives 1 only when the top picture (N-1) has an image and shows. A stack whose counts fill
    // fewer than N pictures ends through complete instead.
    const Picture* last = stack.chip[N - 1].Get();
    return last && last->image && last->IsVisible() ? 1 : 0;
}

// Each finishing animation overwrites this record, so a caller must read GetLastMsg after every
// ANIMA_DONE before the next one.
void ChipDlg::SetLastMsg(int seat, int group, int msg) {
    m_LastRecord[0] = seat;
    m_LastRecord[1] = group;
    m_LastRecord[2] = msg;
}

void ChipDlg::GetLastMsg(int& seat, int& group, int& msg) const {
    seat = m_LastRecord[0];
    group = m_LastRecord[1];
    msg = m_LastRecord[2];
}

// ---- Betting: the bet of group 0 shown chip by chip ----

void ChipDlg::SetAnimaBetting(int seat, int money, int msg) {
    if (!ValidStack(seat, 0)) return;
    // SetMoney works out the counts and RefreshChip gives the pictures their images. The hide then
    // takes everything down again, including the box that the refresh showed, so chips appear one
    // per tick and the box appears only at the end.
    SetMoney(seat, 0, money);
    RefreshChip(seat);
    HideStack(m_Player[seat * kGroups], false);
    m_Betting[seat] = true;
    m_BettingMsg[seat] = msg;
}

int ChipDlg::AnimaBetting(std::uint32_t now) {
    // A single timer serves all seats. Until the gap has passed, the result is ANIMA_WAIT even
    // when no seat is betting.
    if (!Elapsed(now, m_BettingTime, kRevealGap)) return ANIMA_WAIT;
    if (!Any(m_Betting)) return ANIMA_IDLE;
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!m_Betting[seat]) continue;
        Stack<kPlayerChips>& stack = m_Player[seat * kGroups];
        // A negative amount also ends at once. Its counts are all zero, so Reveal meets an empty
        // chip 0 and reports complete.
        bool complete = m_Money[seat][0] == 0;  // nothing to show: it ends at once
        if (!complete && Reveal(stack, complete)) complete = true;
        if (!complete) continue;
        // The box and plate show only for a positive bet.
        if (m_Money[seat][0] > 0) {
            if (stack.amountBox.Get()) stack.amountBox->Show();
            if (stack.plate.Get()) stack.plate->Show();
        }
        m_Betting[seat] = false;
        SetLastMsg(seat, 0, m_BettingMsg[seat]);
        // Returns at the first seat to finish, before the timer is reset, so the next call goes on
        // at once with the remaining seats.
        return ANIMA_DONE;
    }
    // The timer is reset only after a pass in which no seat finished.
    m_BettingTime = now;
    return ANIMA_WAIT;
}

// ---- Insurance: the stake shown at the player's stack, then slid to its place ----

void ChipDlg::SetAnimaChip_P2I(int seat, int money, int msg) {
    if (!ValidStack(seat, 0)) return;
    // AnimaChip_O2D reads this flag and leaves a placed stake out of the stack's fade.
    m_InsurPlaced[seat] = true;
    SetInsurMoney(seat, 0, money);
    RefreshInsurChip(seat);
    // State 0 reveals, state 1 slides, state 2 reports, and state 3 is finished.
    m_InsurState[seat] = 0;
    m_InsurStep[seat] = 0;
    Stack<kInsurChips>& stack = m_Insur[seat * kGroups];
    // The stack is placed at the path's first point, below the bet, before it is hidden. The
    // opaque hide restores alpha that an earlier fade took away.
    PlaceStack(stack, m_InsurPath[seat][0], kRevealBox, kRevealPlate);
    HideStack(stack, true);
    m_bStartAnimaInsur[seat] = true;
    m_InsurMsg[seat] = msg;
}

int ChipDlg::AnimaChip_P2I(std::uint32_t now) {
    if (!Any(m_bStartAnimaInsur)) return ANIMA_IDLE;
    for (int seat = 0; seat < kSeats; ++seat) {
        // A stake cleared to zero stops its seat without an ANIMA_DONE.
        if (m_InsurMoney[seat][0] == 0) m_bStartAnimaInsur[seat] = false;
        if (!m_bStartAnimaInsur[seat]) continue;
        Stack<kInsurChips>& stack = m_Insur[seat * kGroups];
        std::uint32_t& last = m_InsurTime[seat];
        int& state = m_InsurState[seat];
        int& step = m_InsurStep[seat];
        if (state == 0 && Elapsed(now, last, kRevealGap)) {
            bool complete = false;
            // full means the top picture now shows. The step then returns ANIMA_INSUR_FULL instead
            // of ANIMA_STEP.
            const bool full = Reveal(stack, complete) != 0;
            if (complete || full) {
                state = 1;
                ShowOpaque(stack.amountBox.Get(), true);
                ShowOpaque(stack.plate.Get(), true);
            }
            last = now;
            // Returns after one seat's reveal tick, so only one seat gains a chip per call.
            return full ? ANIMA_INSUR_FULL : ANIMA_STEP;
        }
        if (state == 1 && Elapsed(now, last, kMoveGap)) {
            // Steps 1 to 7 move to those path points, and point 7 is the stake's own place. When
            // step reaches 8 the state changes without a move.
            if (++step == kShortPath) {
                state = 2;
            } else {
                PlaceStack(stack, m_InsurPath[seat][step], kRevealBox, kRevealPlate);
                last = now;
            }
        } else if (state == 2) {
            m_bStartAnimaInsur[seat] = false;
            state = 3;
            SetLastMsg(seat, 0, m_InsurMsg[seat]);
            return ANIMA_DONE;
        }
    }
    return ANIMA_WAIT;
}

// ---- A won insurance: three times the stake, slid back to the player, then faded ----

void ChipDlg::SetAnimaChip_I2P(int seat, int money, int msg) {
    if (!ValidStack(seat, 0)) return;
    // The product is formed in long long and clamped to int. For example, money 1,000,000,000
    // gives 3,000,000,000, which becomes INT_MAX (2147483647).
    const long long won = 3LL * money;
    SetInsurMoney(seat, 0, static_cast<int>(std::clamp<long long>(won, INT_MIN, INT_MAX)));
    RefreshInsurChip(seat);
    m_InsurState[seat] = 0;
    // The slide runs backwards: step starts at the stake's place (7) and is lowered on every move
    // tick.
    m_InsurStep[seat] = kShortPath - 1;
    // Cleared so that a later O2D fade of the seat's stack takes this insurance with it.
    m_InsurPlaced[seat] = false;
    const Point end = m_InsurPath[seat][kShortPath - 1];
    const Point payout = Minus(end, m_InsurPayOffset[seat]);
    Stack<kInsurChips>& stake = m_Insur[seat * kGroups];
    Stack<kInsurChips>& pay = m_Insur[seat * kGroups + 1];
    PlaceStack(pay, payout, kRevealBox, kRevealPlate);
    // This hide is not opaque, so the pay stack keeps its alpha.
    HideStack(pay, false);
    // The stake's chips stay where the refresh put them; its amount goes with the slide.
    if (NumberBox* b = stake.amountBox.Get()) {
        b->screenX = ToCoord(end.x + kRevealBox.x);
        b->screenY = ToCoord(end.y + kRevealBox.y);
        b->Show();
    }
    if (Picture* p = stake.plate.Get()) {
        p->screenX = ToCoord(end.x + kRevealPlate.x);
        p->screenY = ToCoord(end.y + kRevealPlate.y);
        p->Show();
    }
    m_bStartAnimaInsur[seat] = true;
    m_InsurMsg[seat] = msg;
}

int ChipDlg::AnimaChip_I2P(std::uint32_t now) {
    if (!Any(m_bStartAnimaInsur)) return ANIMA_IDLE;
    for (int seat = 0; seat < kSeats; ++seat) {
        // Only group 0 is tested here, and that group now holds three times the stake.
        if (m_InsurMoney[seat][0] == 0) m_bStartAnimaInsur[seat] = false;
        if (!m_bStartAnimaInsur[seat]) continue;
        Stack<kInsurChips>& stake = m_Insur[seat * kGroups];
        Stack<kInsurChips>& pay = m_Insur[seat * kGroups + 1];
        std::uint32_t& last = m_InsurTime[seat];
        int& state = m_InsurState[seat];
        int& step = m_InsurStep[seat];
        // State 0 reveals the pay stack, 1 slides both stacks back, 2 pauses, 3 fades, 4 reports,
        // and 5 is finished.
        switch (state) {
            case 0:
                // break only leaves the switch, and the loop goes on to the next seat.
                if (!Elapsed(now, last, kRevealGap)) break;
                {
                    bool complete = false;
                    const bool full = Reveal(pay, complete) != 0;
                    if (complete || full) {
                        state = 1;
                        // The pay stack's box and plate show only when group 1 holds a positive
                        // amount.
                        const bool paid = m_InsurMoney[seat][1] > 0;
                        ShowOpaque(pay.amountBox.Get(), paid);
                        ShowOpaque(pay.plate.Get(), paid);
                    }
                }
                last = now;
                return ANIMA_STEP;
            case 1:
                if (!Elapsed(now, last, kMoveGap)) break;
                // Moves visit points 6 down to 0. One more tick then takes step to -1, which ends
                // the slide and resets step to 0 to count the fade.
                if (--step < 0) {
                    step = 0;
                    state = 2;
                } else {
                    const Point at = m_InsurPath[seat][step];
                    PlaceStack(stake, at, kRevealBox, kRevealPlate);
                    PlaceStack(pay, Minus(at, m_InsurPayOffset[seat]), kRevealBox, kRevealPlate);
                }
                last = now;
                break;
            case 2:
                if (!Elapsed(now, last, kInsurPause)) break;
                last = now;
                state = 3;
                break;
            case 3:
                if (!Elapsed(now, last, kMoveGap)) break;
                // Four sink ticks (steps 1 to 4), then both stacks are hidden at full alpha on
                // step 5.
                if (++step == kFadeSteps) {
                    HideStack(stake, true);
                    HideStack(pay, true);
                    state = 4;
                } else {
                    for (Stack<kInsurChips>* s : {&stake, &pay}) {
                        for (auto& c : s->chip)
                            Sink(c.Get(), kSinkOthers);
                        Sink(s->amountBox.Get(), kSinkOthers);
                        Sink(s->plate.Get(), kSinkOthers);
                    }
                }
                last = now;
                break;
            // The state moves on to 5, which the default case ignores, so the seat reports only
            // once.
            case 4:
                m_bStartAnimaInsur[seat] = false;
                state = 5;
                SetLastMsg(seat, 0, m_InsurMsg[seat]);
                return ANIMA_DONE;
            default:
                break;
        }
    }
    return ANIMA_WAIT;
}

// ---- A lost stack slides to the banker ----

void ChipDlg::SetAnimaChip_P2B(int seat, int group, int, int msg) {
    if (!ValidStack(seat, group)) return;
    const int i = seat * kGroups + group;
    m_ChipState[i] = 0;
    m_ChipStep[i] = 0;
    // The stack is neither refreshed nor hidden, so it moves as it is drawn now.
    PlaceStack(m_Player[i], m_PlayerPath[i][0], kLostBox, kLostPlate);
    m_bStartAnimaChip[i] = true;
    m_ChipMsg[i] = msg;
}

int ChipDlg::AnimaChip_P2B(std::uint32_t now) {
    // There is no early idle check, and every stack's state is looked at on each call.
    for (int i = 0; i < kStacks; ++i) {
        const int seat = i / kGroups, group = i % kGroups;
        if (m_Money[seat][group] == 0) m_bStartAnimaChip[i] = false;
        if (!m_bStartAnimaChip[i]) continue;
        Stack<kPlayerChips>& stack = m_Player[i];
        std::uint32_t& last = m_ChipTime[i];
        int& state = m_ChipState[i];
        int& step = m_ChipStep[i];
        // The first call only starts the timer, so the timing begins at the first step rather than
        // at the start.
        if (state == 0) {
            state = 1;
            last = now;
        } else if (state == 1) {
            // Unlike Elapsed, this moves once the gap is equal to kMoveGap or more.
            if (static_cast<std::uint32_t>(now - last) < kMoveGap) continue;
            // Steps 1 to 11 move along the path, and point 11 is kBankerPlace. The twelfth tick
            // stops there.
            if (++step == kPlayerPath) {
                state = 2;
            } else {
                PlaceStack(stack, m_PlayerPath[i][step], kLostBox, kLostPlate);
                last = now;
            }
        } else if (state == 2) {
            state = 3;
            last = now;
        } else if (state == 3) {
            if (!Elapsed(now, last, kLostPause)) continue;
            // The pictures are hidden but not redrawn. SetMoney below only recomputes the counts,
            // all of them zero.
            HideStack(stack, false);
            state = 4;
            m_bStartAnimaChip[i] = false;
            SetLastMsg(seat, group, m_ChipMsg[i]);
            last = now;
            SetMoney(seat, group, 0);
            // Returns at the first stack to finish, so the others continue on the next call.
            return ANIMA_DONE;
        } else {
            m_bStartAnimaChip[i] = false;
        }
    }
    return Any(m_bStartAnimaChip) ? ANIMA_WAIT : ANIMA_IDLE;
}

// ---- The banker's payout: shown at the banker chip by chip, then slid to the player ----

void ChipDlg::SetAnimaChip_B2P(int seat, int group, int money, int msg) {
    if (!ValidStack(seat, group)) return;
    const int i = seat * kGroups + group;
    // The amount and counts are set and the images assigned before the stack is placed at the
    // banker and hidden, ready for Reveal.
    SetBankerMoney(seat, group, money);
    RefreshBankerChip(seat, group);
    m_BankerState[i] = 0;
    m_BankerStep[i] = 0;
    Stack<kBankerChips>& stack = m_Banker[i];
    PlaceStack(stack, m_BankerPath[i][0], kRevealBox, kRevealPlate);
    HideStack(stack, false);
    m_StackMsg[i] = msg;
    m_bStartAnimaBanker[i] = true;
}

int ChipDlg::AnimaChip_B2P(std::uint32_t now) {
    if (!Any(m_bStartAnimaBanker)) return ANIMA_IDLE;
    for (int i = 0; i < kStacks; ++i) {
        const int seat = i / kGroups, group = i % kGroups;
        // A banker amount of zero stops the stack without ANIMA_DONE.
        if (m_BankerMoney[seat][group] == 0) m_bStartAnimaBanker[i] = false;
        if (!m_bStartAnimaBanker[i]) continue;
        Stack<kBankerChips>& stack = m_Banker[i];
        std::uint32_t& last = m_BankerTime[i];
        int& state = m_BankerState[i];
        int& step = m_BankerStep[i];
        if (state == 0 && Elapsed(now, last, kRevealGap)) {
            bool complete = false;
            // Ends on either signal: the top picture shows, or an empty picture was reached.
            if (Reveal(stack, complete) || complete) {
                state = 1;
                if (stack.amountBox.Get()) stack.amountBox->Show();
                if (stack.plate.Get()) stack.plate->Show();
            }
            last = now;
            return ANIMA_STEP;
        }
        if (state == 1 && Elapsed(now, last, kMoveGap)) {
            // Steps 1 to 7 move, and point 7 lies kPathDrop below the player's bottom chip. The
            // eighth tick stops there.
            if (++step == kShortPath) {
                state = 2;
            } else {
                PlaceStack(stack, m_BankerPath[i][step], kRevealBox, kRevealPlate);
            }
            last = now;
        } else if (state == 2) {
            m_bStartAnimaBanker[i] = false;
            state = 3;
            SetLastMsg(seat, group, m_StackMsg[i]);
            return ANIMA_DONE;
        }
    }
    return ANIMA_WAIT;
}

// ---- A settled stack sinks and fades out ----

void ChipDlg::SetAnimaChip_O2D(int seat, int group, int, int msg) {
    if (!ValidStack(seat, group)) return;
    const int i = seat * kGroups + group;
    m_FadeState[i] = 0;
    m_FadeStep[i] = 0;
    m_StackMsg[i] = msg;
    m_Fade[i] = true;
    // Seeded from the clock, so the fade's first tick waits kRevealGap from this start.
    m_FadeTime[i] = plat::NowMs();
}

int ChipDlg::AnimaChip_O2D(std::uint32_t now) {
    if (!Any(m_Fade)) return ANIMA_IDLE;
    for (int i = 0; i < kStacks; ++i) {
        if (!m_Fade[i]) continue;
        const int seat = i / kGroups, group = i % kGroups;
        std::uint32_t& last = m_FadeTime[i];
        int& state = m_FadeState[i];
        int& step = m_FadeStep[i];
        Stack<kPlayerChips>& player = m_Player[i];
        Stack<kBankerChips>& banker = m_Banker[i];
        Stack<kInsurChips>& insur = m_Insur[i];
        // The insurance fades with the stack unless the seat's stake lies at its place.
        const bool insurance = !m_InsurPlaced[seat];
        // This first tick only starts the fade and returns ANIMA_STEP without moving anything.
        if (state == 0 && Elapsed(now, last, kRevealGap)) {
            state = 1;
            last = now;
            return ANIMA_STEP;
        }
        if (state == 1 && Elapsed(now, last, kMoveGap)) {
            // Player chips sink kSinkChips (8) a tick. Banker chips and the boxes and plates sink
            // kSinkOthers (4).
            if (++step < kFadeSteps) {
                for (auto& c : banker.chip)
                    Sink(c.Get(), kSinkOthers);
                for (Element* e : Amounts(banker, player))
                    Sink(e, kSinkOthers);
                for (auto& c : player.chip)
                    Sink(c.Get(), kSinkChips);
                if (insurance && m_InsurMoney[seat][group] > 0) {
                    for (auto& c : insur.chip)
                        Sink(c.Get(), kSinkChips);
                    Sink(insur.amountBox.Get(), kSinkOthers);
                    Sink(insur.plate.Get(), kSinkOthers);
                }
                last = now;
            } else {
                // The opaque hides give every picture back full alpha for later use.
                HideStack(banker, true);
                HideStack(player, true);
                if (insurance) HideStack(insur, true);
                state = 2;
            }
        } else if (state == 2) {
            m_Fade[i] = false;
            state = 3;
            SetLastMsg(seat, group, m_StackMsg[i]);
            return ANIMA_DONE;
        }
    }
    return ANIMA_WAIT;
}

// The command switch: what a click on a control of the table's widgets does. Every request the
// member can make goes out from here, after the table's state has been checked.
#include <algorithm>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/clock.h"
#include "plat/trace.h"

namespace {

// Control ids of the widgets whose headers do not name them.
constexpr int IDC_HIT = 400;
constexpr int IDC_DOUBLE = 401;
constexpr int IDC_STAND = 402;
constexpr int IDC_SPLIT = 403;
constexpr int IDC_SURRENDER = 404;
constexpr int IDC_JOIN0 = 656;  // seats 0..3: 656..659
// The four insurance and even-money ids run one after another. AnswerInsurance disables them by
// looping from IDC_INSUR_YES to IDC_EVEN_NO, so they must stay contiguous.
constexpr int IDC_INSUR_YES = 2601;
constexpr int IDC_INSUR_NO = 2602;
constexpr int IDC_EVEN_YES = 2603;
constexpr int IDC_EVEN_NO = 2604;

// FINISH keeps its visibility (a four-player table hides it) when its state follows the bets.
bool FinishShown(const BetDlg& bet) {
    // The result is false when the button is missing or hidden, so SetFinishButton then keeps it
    // hidden.
    return bet.m_pFinishBtn.Get() && bet.m_pFinishBtn->IsVisible();
}
// This is the tick gap of ExplainWatch, which follows the rules book's open and close animation.
constexpr std::uint16_t kExplainGap = 80;

}  // namespace

// Only the panel's direct children are searched, and the first one with a matching id is returned.
// A missing dialog, panel or id gives null.
Element* FindControl(DialogBase* dialog, int id) {
    if (!dialog || !dialog->panel.Get()) return nullptr;
    for (const auto& child : dialog->panel->Children())
        if (child.element && child.element->id == id) return child.element;
    return nullptr;
}

void EnableControl(DialogBase* dialog, int id, bool enabled) {
    Element* e = FindControl(dialog, id);
    if (!e) return;
    // Any element can be disabled, but only a Button is enabled again. Other elements are left as
    // they are when enabling is asked.
    if (!enabled)
        e->Disable();
    else if (auto* button = dynamic_cast<Button*>(e))
        button->Enable();
}

// Presses are ignored. Every command acts on the button's release.
void CMainFrame::OnLButtonDown(int) {}

void CMainFrame::OnLButtonUp(int id) {
    switch (id) {
        case IDC_HIT:
            // Hit and stand hide the action panel. Double, split and surrender only disable it,
            // because the answer to them redraws it.
            PlayerAction(PLAYER_ACTION_HIT, true);
            return;
        case IDC_DOUBLE:
            PlayerAction(PLAYER_ACTION_DOUBLE, false);
            return;
        case IDC_STAND:
            PlayerAction(PLAYER_ACTION_STAND, true);
            return;
        case IDC_SPLIT:
            PlayerAction(PLAYER_ACTION_SPLIT, false);
            return;
        case IDC_SURRENDER:
            PlayerAction(PLAYER_ACTION_SURRENDER, false);
            return;
        case IDC_PINCH_OPEN:
            OpenAutoPlay();
            return;
        case IDC_PINCH_CLOSE:
            if (Function* function = m_pFunction.Get()) {
                const Button* on = function->GetButton(Function::BTN_PINCH_CLOSE);
                // The auto-play on-button follows whether the close button was visible. The pinch
                // dialog is hidden and mode 0 is sent whether or not these widgets exist.
                function->SetAutoPlayOnButton(on && on->IsVisible(), false);
            }
            if (m_pPinchDlg.Get()) m_pPinchDlg->Hide();
            SendAutoPlay(0);
            return;
        case IDC_RULE:
            ToggleRulesBook();
            return;
        case IDC_SYSTEM:
        case IDC_EMOTION:
        case IDC_MIRACLE:
            // This needs IDC_SYSTEM, IDC_EMOTION and IDC_MIRACLE to be consecutive in that order.
            // They then give tools 0, 1 and 2: system, emotion and miracle.
            ToggleToolDialog(id - IDC_SYSTEM);
            return;
        case IDC_RESERVE:
        case IDC_RESERVE_CANCEL:
            SendReserve(id == IDC_RESERVE);
            return;
        case IDC_MIRACLE_CLOSE:
            ReleaseMiracleDlg();
            return;
        case IDC_SETTING_BGM:
        case IDC_SETTING_TABLE:
        case IDC_SETTING_PICTURE:
        case IDC_SETTING_BUBBLE:
            OnSettingButton(id);
            // Kept at once: a table that is killed keeps the change.
            WriteSettings();
            return;
        case IDC_SETTING_CLOSE:
            ReleaseSystemDlg();
            return;
        case IDC_EXIT:
            // Only a button pressed and released on it (back in its normal state) closes.
            if (m_pExitDlg.Get() && m_pExitDlg->IsExitUsable())
                CloseWindow("OnLButtonUp() <EXIT_BTN>", true);
            return;
        case IDC_EMO_CLOSE:
            ReleaseEmotionDlg();
            return;
        case IDC_INSUR_YES:
            // 1 answers yes and 0 answers no, for insurance and for even money alike.
            AnswerInsurance(COMMAND_INSURANCE, 1);
            return;
        case IDC_INSUR_NO:
            AnswerInsurance(COMMAND_INSURANCE, 0);
            return;
        case IDC_EVEN_YES:
            AnswerInsurance(COMMAND_EVENMONEY, 1);
            return;
        case IDC_EVEN_NO:
            AnswerInsurance(COMMAND_EVENMONEY, 0);
            return;
        case IDC_PINCH_START:
            if (m_pPinchDlg.Get()) m_pPinchDlg->Hide();
            SendAutoPlay(1);
            return;
        case IDC_PINCH_CANCEL:
            CancelAutoPlay();
            return;
        case IDC_BET_CHIP0:
        case IDC_BET_CHIP0 + 1:
        case IDC_BET_CHIP0 + 2:
            // The chip index is 0 to 2. AddChip adds it to the bet dialog's chip set to pick a
            // money unit.
            AddChip(id - IDC_BET_CHIP0);
            return;
        case IDC_BET_CLEAR:
            ClearBet();
            return;
        case IDC_BET_OK:
            ConfirmBet();
            return;
        case IDC_BET_SEAT0:
        case IDC_BET_SEAT0 + 1:
        case IDC_BET_SEAT0 + 2:
        case IDC_BET_SEAT0 + 3:
            // Only a one-player table switches boxes. A click on the box already chosen is
            // ignored.
            if (CanBet() && g_ServerInfo.IsOnePlayerTable() && id - IDC_BET_SEAT0 != BetSeat())
                ChooseBetSeat(id - IDC_BET_SEAT0);
            return;
        case IDC_BET_SAME:
            RepeatBets();
            return;
        case IDC_BET_FINISH:
            PlaySound(SND_BUTTON2);
            // Finish sends the bets at once and records them for a later repeat.
            if (CanBet()) SendBets(true);
            return;
        case IDC_EXPLAIN_NEXT:
            TurnRulesPage(true);
            return;
        case IDC_EXPLAIN_LAST:
            TurnRulesPage(false);
            return;
        case IDC_EXPLAIN_CLOSE:
            CloseRulesBook();
            return;
        default:
            break;
    }
    // Join ids 656 to 659 map to seats 0 to 3. After a request, all four join buttons are
    // disabled, even when the request could not be formatted.
    if (id >= IDC_JOIN0 && id < IDC_JOIN0 + 4) {
        if (FormatSeatSelect(m_StrBuf, id - IDC_JOIN0, m_MyFreeID)) SendToServer();
        for (auto& panel : m_pInfoDialog)
            if (panel.Get() && panel->m_pJoinBtn.Get()) panel->m_pJoinBtn->Disable();
    } else if (id >= IDC_MIRACLE_FIRST && id <= IDC_MIRACLE_FIRST + 6) {
        ActionMiracle(GetMySeat(), id - IDC_MIRACLE_FIRST);
    } else if (id >= IDC_EMO_FIRST && id < IDC_EMO_FIRST + EmotionCtrl::kEmotions) {
        ActionEmotion(GetMySeat(), id - IDC_EMO_FIRST);
    }
}

// ---- Turns and insurance ----

bool CMainFrame::CanPlayTurn() const {
    // A turn can be played only in the playing phase.
    if (m_ServerPhase != PHASE_PLAYING) return false;
    const int own = GetMySeat();
    if (g_ServerInfo.IsOnePlayerTable())
        return own == 2 && g_SeatCtrl.SeatedPlayerID[2] == m_MyFreeID;
    // A negative own seat (not seated) never matches.
    return own >= 0 && own == m_CurrSeat;
}

void CMainFrame::PlayerAction(int action, bool hidePanel) {
    // The button is heard even when the click does nothing.
    PlaySound(SND_BUTTON);
    if (!CanPlayTurn()) return;
    // The request names m_CurrSeat and m_CurrGroup as the hand being played.
    if (FormatPlayerAction(m_StrBuf, action, m_CurrSeat, m_CurrGroup)) SendToServer();
    if (AutoSelect* panel = m_pAutoSelect.Get()) {
        panel->DisableAll();
        // The answer to a double, split or surrender redraws the panel.
        if (hidePanel) panel->HideAll();
    }
    // The turn clock stops even when the request could not be formatted.
    StopTurnClock();
}

void CMainFrame::AnswerInsurance(int command, int answer) {
    PlaySound(SND_BUTTON2);
    // One answer per question: the buttons go dark, and a question no longer open (answered,
    // or finished by the server) takes no answer.
    for (int id = IDC_INSUR_YES; id <= IDC_EVEN_NO; ++id)
        EnableControl(m_pInsuranceDlg.Get(), id, false);
    // m_InsurOpen lets only the first answer through. A second click finds it false.
    if (!m_InsurOpen) return;
    m_InsurOpen = false;
    // The answer is for m_InsurSeat, the seat the question was asked about.
    if (FormatCommandInsur(m_StrBuf, command, m_InsurSeat, answer)) SendToServer();
    StopTurnClock();
}

// ---- Bets ----

bool CMainFrame::CanBet() const {
    // Outside the betting phase, or with the bet already sent, a bet command would change the
    // chips of a round under way or send a second bet.
    const int own = GetMySeat();
    return m_ServerPhase == PHASE_BETTING && m_FlagCtrl.IsFalse(FLAG_BETSENT) &&
           OwnType() == SEATED && own >= 0 && own <= 3 && m_pBetDlg.Get() && m_pChipDlg.Get();
}

int CMainFrame::BetSeat() const {
    const BetDlg* bet = m_pBetDlg.Get();
    const int seat = bet ? bet->GetSeat() : -1;
    // The result is -1 when there is no bet dialog or its seat is not a player seat.
    return IsPlayerSeat(seat) ? seat : -1;
}

void CMainFrame::BookBets() {
    ChipDlg* chips = m_pChipDlg.Get();
    BetDlg* bet = m_pBetDlg.Get();
    if (!chips || !bet) return;
    bool any = false;
    if (g_ServerInfo.IsOnePlayerTable()) {
        for (int box = 0; box < 4; ++box) {
            // On a one-player table all four boxes are booked, each from its slot 0. Finish is
            // enabled if any box holds chips.
            m_Payout.SetBet(box, chips->m_Money[box][0]);
            any = any || chips->m_Money[box][0] > 0;
        }
    } else if (const int own = GetMySeat(); IsPlayerSeat(own)) {
        // On other tables only the member's own seat is booked.
        m_Payout.SetBet(own, chips->m_Money[own][0]);
        any = chips->m_Money[own][0] > 0;
    }
    RefreshMoney();
    // Finish keeps its visibility and is enabled only when some bet is above zero.
    bet->SetFinishButton(FinishShown(*bet), any);
}

void CMainFrame::AddChip(int chip) {
    PlaySound(SND_BUTTON);
    const int seat = BetSeat();
    if (!CanBet() || seat < 0) return;
    ChipDlg* chips = m_pChipDlg.Get();
    BetDlg* bet = m_pBetDlg.Get();
    // The chip set plus the chip index picks the unit. An index past the unit table places
    // nothing.
    const std::size_t unit = static_cast<std::size_t>(bet->ChipSet() + chip);
    if (unit >= chips->m_MoneyUnit.size()) return;
    std::int64_t value = chips->m_MoneyUnit[unit];
    const std::int64_t current = chips->m_Money[seat][0];
    const int minBet = g_ServerInfo.minBet;
    const int maxBet = g_ServerInfo.maxBet;
    // The value is kept within the table's limits. With min 100 and max 1000: a current 900 plus
    // 500 is cut to 100. A current of 1000 gives 0, so nothing is placed. A current 50 plus 20
    // gives 70, which is raised to 50 so the stack reaches 100. An empty stack with a 50 chip gets
    // 100.
    if (current > 0) {
        if (current + value > maxBet) {
            value = maxBet - current;
            if (value <= 0) return;
        } else if (current + value < minBet) {
            value = minBet - current;
        }
    } else if (value < minBet) {
        value = minBet;
    }
    RefreshMoney();
    // On a one-player table every box draws on seat 2's money.
    const int moneySeat = g_ServerInfo.IsOnePlayerTable() ? 2 : seat;
    // A chip worth more than the money shown is not placed at all.
    if (value > m_SeatToMoneyIO[moneySeat]) return;
    chips->RefreshChip(-1);
    bet->StartChipFly(chip, plat::NowMs());
    chips->AddMoney(seat, 0, static_cast<int>(value));
    // Confirm and the select mark follow whether the stack is now above zero.
    const bool placed = chips->m_Money[seat][0] > 0;
    bet->EnableConfirm(placed);
    if (placed)
        bet->ShowSelect();
    else
        bet->HideSelect();
    BookBets();
}

void CMainFrame::ClearBet() {
    PlaySound(SND_BUTTON2);
    const int seat = BetSeat();
    if (!CanBet() || seat < 0) return;
    // Only the box or seat being bet is cleared.
    m_pChipDlg->SetMoney(seat, 0, 0);
    m_pChipDlg->RefreshChip(-1);
    m_pBetDlg->EnableConfirm(false);
    m_pBetDlg->HideSelect();
    BookBets();
}

void CMainFrame::ChooseBetSeat(int seat) {
    BetDlg* bet = m_pBetDlg.Get();
    if (!bet || !IsPlayerSeat(seat)) return;
    bet->SetSeat(seat);
    if (CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get()) {
        circles->Show();
        circles->ShowCircle(seat);
    }
    // Confirm is enabled only if the chosen box already holds chips.
    const bool placed = m_pChipDlg.Get() && m_pChipDlg->m_Money[seat][0] > 0;
    bet->EnableConfirm(placed);
    if (placed)
        bet->ShowSelect();
    else
        bet->HideSelect();
}

void CMainFrame::ConfirmBet() {
    PlaySound(SND_BUTTON2);
    const int seat = BetSeat();
    if (!CanBet() || seat < 0) return;
    if (g_ServerInfo.IsOnePlayerTable()) {
        // The next box without a bet is bet next; the four boxes go out together.
        for (int k = 0; k < 4; ++k) {
            // The search starts at the current box and wraps around. From box 1 it checks 1, 2, 3
            // and 0, and moves to the first one without chips, sending nothing. Only when all four
            // hold chips do the bets go out.
            const int box = (seat + k) % 4;
            if (m_pChipDlg->m_Money[box][0] <= 0) {
                ChooseBetSeat(box);
                return;
            }
        }
    }
    SendBets(true);
}

void CMainFrame::RepeatBets() {
    PlaySound(SND_BUTTON2);
    if (!CanBet()) return;
    ChipDlg* chips = m_pChipDlg.Get();
    const bool onePlayer = g_ServerInfo.IsOnePlayerTable();
    const int own = GetMySeat();
    auto place = [&](int seat) {
        // This is the amount kept by the last RecordSeatMoney.
        const int recorded = chips->m_RecordMoney[seat];
        // The stack is cleared and booked before the money is read. After that the cut amount is
        // set and booked again.
        chips->SetMoney(seat, 0, 0);
        BookBets();
        // What the seat cannot pay is cut to what it has, in whole hundreds.
        const std::int64_t money = std::max<std::int64_t>(m_SeatToMoneyIO[onePlayer ? 2 : seat], 0);
        // With a recorded 500: money of 800 places 500, money of 350 places 300, and a negative
        // money is clamped to 0 and places 0.
        const std::int64_t amount = money < recorded ? money / 100 * 100 : recorded;
        chips->SetMoney(seat, 0, static_cast<int>(amount));
        BookBets();
        return amount;
    };
    // On a one-player table all four boxes are emptied first and then refilled. Finish is shown
    // and enabled, and nothing is sent until the member presses it.
    if (onePlayer) {
        for (int box = 0; box < 4; ++box) {
            chips->SetMoney(box, 0, 0);
            m_Payout.SetBet(box, 0);
        }
        for (int box = 0; box < 4; ++box)
            place(box);
        chips->RefreshChip(-1);
        m_pBetDlg->SetFinishButton(true, true);
        return;
    }
    const std::int64_t placed = place(own);
    chips->RefreshChip(-1);
    m_pBetDlg->SetFinishButton(FinishShown(*m_pBetDlg), false);
    // On other tables the repeat is sent at once. It is recorded again only if something was
    // placed.
    SendBets(placed > 0);
}

void CMainFrame::SendBets(bool record) {
    ChipDlg* chips = m_pChipDlg.Get();
    bool formatted = false;
    if (g_ServerInfo.IsOnePlayerTable()) {
        std::array<int, 4> bets{};
        for (int box = 0; box < 4; ++box)
            bets[box] = chips->m_Money[box][0];
        formatted = FormatBettingBoxes(m_StrBuf, bets);
    } else {
        // Other tables send only slot 0 of the member's own seat.
        formatted = FormatBettingSeat(m_StrBuf, chips->m_Money[GetMySeat()][0]);
    }
    if (formatted) SendToServer();
    m_pBetDlg->Hide();
    // Recording makes these stacks what the next repeat places.
    if (record) chips->RecordSeatMoney();
    if (m_pCurrentSeatCtrl.Get()) m_pCurrentSeatCtrl->HideCircles();
    if (m_pFunction.Get()) m_pFunction->DisableReserve();
    // FLAG_BETSENT, which CanBet checks, is set only when no reservation is flagged.
    if (m_FlagCtrl.IsFalse(FLAG_RESERVED)) m_FlagCtrl.On(FLAG_BETSENT);
}

// ---- Auto-play and reservations ----

void CMainFrame::OpenAutoPlay() {
    // The button is disabled while the dialog opens. It is enabled again only when the dialog
    // cannot be loaded.
    if (m_pFunction.Get()) m_pFunction->EnableAutoPlayButton(false);
    if (!m_pPinchDlg.Get() && !LoadPinchDlg()) {
        // No dialog to open: the button stays usable.
        if (m_pFunction.Get()) m_pFunction->EnableAutoPlayButton(true);
        return;
    }
    m_pPinchDlg->Show();
    BringDialogToTop(m_pPinchDlg.Get());
    RefreshMoney();
    const int own = GetMySeat();
    const bool seated = IsPlayerSeat(own) && OwnType() == SEATED;
    // A member who is not seated is shown 0.
    m_pPinchDlg->SetPlayerMoney(seated ? ClampMoney(m_SeatToMoneyIO[own]) : 0);
    m_FlagCtrl.On(FLAG_PINCHOPEN);
}

void CMainFrame::SendAutoPlay(int mode) {
    const int own = GetMySeat();
    // Only a member in a player seat sends auto-play.
    if (!IsPlayerSeat(own)) return;
    AutoPlayBlock block;
    block.point = g_PinchSetting.point;
    block.count = g_PinchSetting.count;
    block.money = g_PinchSetting.money;
    for (int i = 0; i < 3; ++i)
        block.options[i] = g_PinchSetting.options[i];
    for (int seat = 0; seat < 4; ++seat) {
        const bool recorded = m_pChipDlg.Get() && m_pChipDlg->m_RecordMoney[seat] > 0;
        // The seat switches come from the recorded stacks, and they are written back into the
        // global setting as well as the block.
        g_PinchSetting.seatSwitches[seat] = recorded ? 1 : 0;
        block.seatSwitches[seat] = g_PinchSetting.seatSwitches[seat];
        // Bets go with mode 1 (start) only. Any other mode sends zero bets.
        block.bets[seat] = mode == 1 ? m_Payout.Bet(seat, 0) : 0;
    }
    if (FormatAuto(m_StrBuf, own, mode, block)) SendToServer();
}

void CMainFrame::CancelAutoPlay() {
    if (Function* function = m_pFunction.Get()) {
        function->SetAutoPlayButton(true, true);
        function->SetAutoPlayOnButton(false, function->IsAutoPlayOnEnabled());
        function->ShowAutoPlayCount(false);
    }
    if (m_pPinchDlg.Get()) m_pPinchDlg->Hide();
    m_FlagCtrl.Off(FLAG_PINCHOPEN);
}

void CMainFrame::SendReserve(bool reserve) {
    Function* function = m_pFunction.Get();
    if (function) {
        // The reserve control shows its reserve face when reserving or under auto-play. Otherwise
        // it shows the cancel face.
        if (reserve || m_FlagCtrl.IsTrue(FLAG_AUTOPLAY))
            function->ShowReserve();
        else
            function->ShowReserveCancel();
        function->DisableReserve();
    }
    // Auto-play keeps the seat: there is nothing to reserve.
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY)) return;
    if (function) {
        function->EnableAutoPlayButton(false);
        // When cancelling, the cancel control also goes dark so it cannot be clicked twice.
        if (!reserve) EnableControl(function, IDC_RESERVE_CANCEL, false);
    }
    if (FormatReserve(m_StrBuf, reserve)) SendToServer();
}

// ---- The rules book, the settings, the emotion and miracle dialogs: one open at a time ----

void CMainFrame::ToggleRulesBook() {
    if (ExplainDlg* book = m_pExplainDlg.Get()) {
        // A loaded book only flips between open and shut. ExplainWatch follows the animation and
        // releases the book once it is shut.
        m_bExplainOpen = !m_bExplainOpen;
        book->SetOpen(m_bExplainOpen);
        AddTimedAction(&CMainFrame::ExplainWatch, kExplainGap, 3);
        return;
    }
    // The first opening loads the book and releases the three tool dialogs, so only one is open at
    // a time.
    if (!LoadExplainDlg()) return;
    m_bExplainOpen = true;
    m_pExplainDlg->Show();
    AddTimedAction(&CMainFrame::ExplainWatch, kExplainGap, 3);
    ReleaseEmotionDlg();
    ReleaseMiracleDlg();
    ReleaseSystemDlg();
}

void CMainFrame::CloseRulesBook() {
    ExplainDlg* book = m_pExplainDlg.Get();
    if (!book) return;
    // Back to the first page, then the book closes; its watcher releases it once shut.
    for (int turns = 0; turns < ExplainDlg::kLastPage && book->GetPage() > 0; ++turns)
        book->PrevPage();
    m_bExplainOpen = false;
    book->SetOpen(false);
    AddTimedAction(&CMainFrame::ExplainWatch, kExplainGap, 3);
}

std::uint16_t CMainFrame::ExplainWatch(std::uint32_t now, std::uint16_t) {
    ExplainDlg* book = m_pExplainDlg.Get();
    if (!book) return TIMEDACTION_FINISHED;
    switch (book->Anima(now)) {
        // Once the book is open the watcher stops. Once it is shut the book is released and the
        // watcher stops.
        case ExplainDlg::ANIMA_OPENED:
            return TIMEDACTION_FINISHED;
        case ExplainDlg::ANIMA_CLOSED:
            m_bExplainOpen = false;
            ReleaseExplainDlg();
            return TIMEDACTION_FINISHED;
        default:
            return TIMEDACTION_RUNNING;
    }
}

void CMainFrame::TurnRulesPage(bool next) {
    ExplainDlg* book = m_pExplainDlg.Get();
    if (!book) return;
    if (next) {
        book->NextPage();
        // Next goes dark on the last page. Going forward always enables the back button.
        if (book->GetPage() >= ExplainDlg::kLastPage)
            book->EnablePageButton(IDC_EXPLAIN_NEXT, false);
        book->EnablePageButton(IDC_EXPLAIN_LAST, true);
    } else {
        book->PrevPage();
        if (book->GetPage() <= 0) book->EnablePageButton(IDC_EXPLAIN_LAST, false);
        book->EnablePageButton(IDC_EXPLAIN_NEXT, true);
    }
}

void CMainFrame::ToggleToolDialog(int tool) {
    // Tool 0 is the system dialog, 1 the emotion picker and 2 the miracle menu. Any other value is
    // ignored.
    if (tool < 0 || tool >= 3) return;
    const bool open[] = {m_pSystemDlg.Get() != nullptr, m_pEmoDlg.Get() != nullptr,
                         m_pMiracleDlg.Get() != nullptr};
    // Whether the tool is opening is read before anything is released. For example, with the
    // emotion picker open: a click on system (tool 0) releases all three and loads system. A click
    // on emotion (tool 1) releases only emotion and returns.
    const bool opening = !open[tool];
    // Opening one closes the other two; a click on the open one closes it.
    if (tool == 0 || opening) ReleaseSystemDlg();
    if (tool == 1 || opening) ReleaseEmotionDlg();
    if (tool == 2 || opening) ReleaseMiracleDlg();
    if (!opening) return;
    switch (tool) {
        case 0:
            LoadSystemDlg();
            break;
        case 1:
            LoadEmoDlg();
            break;
        default:
            LoadMiracleDlg();
            break;
    }
    // The rules book closes at once.
    if (m_pExplainDlg.Get()) m_pExplainDlg->SetOpen(false);
    m_bExplainOpen = false;
    ReleaseExplainDlg();
}

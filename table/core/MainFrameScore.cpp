// The round's scoring: the totals and marks of SC_POINT, and the win/lose display that shows
// each hand's result in turn, books it and moves its chips, cleans the rows and then tells the
// server that the table is ready for the next round. A seat without its card row is booked
// all the same, so the round never waits on a missing widget.
#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "SoundFiles.h"

namespace {

constexpr std::uint16_t kWinLoseGap = 80;

// The steps of the display, which the book keeps: two hands a seat, then the scores hidden,
// the rows cleaned, the answer.
constexpr std::uint16_t kHandSteps = ScoreBoard::kWinLoseHands;
constexpr std::uint16_t kHideScores = ScoreBoard::kWinLoseHideScores;
constexpr std::uint16_t kCleanRows = ScoreBoard::kWinLoseCleanRows;
constexpr std::uint16_t kAnswer = ScoreBoard::kWinLoseAnswer;

// Codes of SeatCards::AnimaScore.
constexpr int kScoreChips = 2;
constexpr int kScoreDone = 3;
constexpr int kScoreShown = 4;

}  // namespace

void CMainFrame::OnPoint(const GameMessage& message) {
    auto point = ScPoint::Parse(message);
    if (!point) return;
    TakePoint(*point);
    for (int seat = 0; seat < 4; ++seat)
        if (SeatCards* row = m_pSeatCards[seat].Get()) {
            row->ResetScore();
            for (int group = 0; group < 2; ++group)
                if (Scores().m_ScoreMark[seat][group] >= 0)
                    row->SetScoreResult(group, Scores().m_ScoreMark[seat][group]);
        }
    AddTimedAction(&CMainFrame::AnimaWinLose, kWinLoseGap, 3);
}

std::uint16_t CMainFrame::AnimaWinLose(std::uint32_t now, std::uint16_t) {
    const int step = Scores().m_AnimaWinLoseStep;
    if (step < kHandSteps) {
        const int seat = step / 2, group = step % 2;
        if (SeatCards* row = m_pSeatCards[seat].Get())
            OnWinLoseHand(row->AnimaScore(group, now), seat, group);
        else
            OnWinLoseHand(kScoreDone, seat, group);
        return TIMEDACTION_RUNNING;
    }
    switch (step) {
        case kHideScores:
            for (auto& row : m_pSeatCards)
                if (row.Get()) {
                    row->ResetScore();
                    row->HideGroupScore(0);
                    row->HideGroupScore(1);
                    row->m_AnimaCleanAllStep = 0;
                }
            NextWinLoseStep();
            return TIMEDACTION_RUNNING;
        case kCleanRows: {
            // Every row is stepped on each pass; the display goes on once all are done.
            bool done = true;
            for (auto& row : m_pSeatCards)
                if (row.Get() && row->AnimaCleanAll(now) != 2) done = false;
            if (done) NextWinLoseStep();
            return TIMEDACTION_RUNNING;
        }
        case kAnswer:
            NextWinLoseStep();
            if (FormatWinLoseDone(m_StrBuf)) SendToServer();
            return TIMEDACTION_FINISHED;
        default:
            return TIMEDACTION_FINISHED;
    }
}

void CMainFrame::OnWinLoseHand(int code, int seat, int group) {
    if (!IsPlayerSeat(seat) || !IsPlayedGroup(group)) return;
    switch (code) {
        case kScoreShown: {
            const SeatCards* row = m_pSeatCards[seat].Get();
            switch (row ? row->m_ScoreResult[group] : SeatCards::RESULT_NONE) {
                case SeatCards::RESULT_WIN:
                    PlaySound(SND_WIN);
                    break;
                case SeatCards::RESULT_LOSE:
                    PlaySound(SND_LOSE);
                    break;
                case SeatCards::RESULT_PUSH:
                    PlaySound(SND_DRAW);
                    break;
                default:
                    break;
            }
            break;
        }
        case kScoreDone:
            // A hand whose chips never started (no row to show it) is settled as it ends.
            SettleWinLoseHand(seat, group);
            NextWinLoseStep();
            break;
        case kScoreChips:
            SettleWinLoseHand(seat, group);
            break;
        default:
            break;
    }
}

void CMainFrame::SettleWinLoseHand(int seat, int group) {
    ChipDlg* chips = m_pChipDlg.Get();
    const auto hand = SettleHand(seat, group, chips != nullptr);
    if (!hand || !chips) return;
    switch (hand->mark) {
        case MARK_WIN:
            chips->SetAnimaChip_B2P(seat, group, hand->amount, -1);
            AddTimedAction(&CMainFrame::AnimaChip_B2P, kChipGap, 3);
            break;
        case MARK_LOSE:
            chips->SetAnimaChip_P2B(seat, group, hand->amount, -1);
            AddTimedAction(&CMainFrame::AnimaChip_P2B, kChipGap, 3);
            break;
        default:
            chips->SetAnimaChip_O2D(seat, group, hand->amount, MSG_SETTLED);
            AddTimedAction(&CMainFrame::AnimaChipFade, kChipGap, 3);
            break;
    }
}

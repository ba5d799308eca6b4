// The widget ticks: timed actions that let a widget take its next step, registered by the
// widget's loader (or by the message that starts an animation) and living as long as it does.
#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "SoundFiles.h"

namespace {

// The chip record's kind of a betting animation, whose end answers the server.
constexpr int kBettingMessage = 10;
// Focused, these keep the chat board from fading.
constexpr int kChatControls[] = {IDC_CHAT_EDIT, IDC_CHAT_UP, IDC_CHAT_DOWN};

}  // namespace

// Ignores the time: each call moves one frame, so the loading speed is set by the gap the action
// was registered with.
std::uint16_t CMainFrame::AnimaLoading(std::uint32_t, std::uint16_t) {
    // Like every tick here, this returns FINISHED once its widget is gone, which ends the timed
    // action. Otherwise it keeps RUNNING.
    if (!m_pLoadingCtrl.Get()) return TIMEDACTION_FINISHED;
    m_pLoadingCtrl->NextFrame();
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::BankerTick(std::uint32_t now, std::uint16_t) {
    if (!m_pBankerDlg.Get()) return TIMEDACTION_FINISHED;
    m_pBankerDlg->AnimaSlide(now);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::BetChipTick(std::uint32_t now, std::uint16_t) {
    if (!m_pBetDlg.Get()) return TIMEDACTION_FINISHED;
    // AnimaChipFly writes a seat into the slots of chips that landed this tick. Slots it leaves at
    // -1 fail IsPlayerSeat, so they cause no refresh.
    std::int32_t landed[BetDlg::kChips] = {-1, -1, -1};
    m_pBetDlg->AnimaChipFly(now, landed);
    for (std::int32_t seat : landed)
        if (IsPlayerSeat(seat) && m_pChipDlg.Get()) m_pChipDlg->RefreshChip(-1);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::ChatFadeTick(std::uint32_t now, std::uint16_t) {
    ChatInfoDlg* chat = m_pChatInfoDlg.Get();
    if (!chat) return TIMEDACTION_FINISHED;
    chat->AnimaFade(now);
    for (int id : kChatControls)
        if (m_Input.focus && m_Input.focus->id == id) chat->OnNewLine(now);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::CircleTick(std::uint32_t now, std::uint16_t) {
    if (!m_pCurrentSeatCtrl.Get()) return TIMEDACTION_FINISHED;
    m_pCurrentSeatCtrl->AnimaCircle(now);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::EffectTick(std::uint32_t now, std::uint16_t) {
    if (!m_pEffectCtrl.Get()) return TIMEDACTION_FINISHED;
    m_pEffectCtrl->Tick(now);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::MiracleTick(std::uint32_t now, std::uint16_t) {
    if (!m_pMiracleCtrl.Get()) return TIMEDACTION_FINISHED;
    m_pMiracleCtrl->Tick(now);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::PhraseTick(std::uint32_t now, std::uint16_t) {
    if (!m_pPhraseCtrl.Get()) return TIMEDACTION_FINISHED;
    m_pPhraseCtrl->Tick(now);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::EmotionTick(std::uint32_t now, std::uint16_t) {
    if (!m_pEmotionCtrl.Get()) return TIMEDACTION_FINISHED;
    m_pEmotionCtrl->Tick(now);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::PinchTick(std::uint32_t now, std::uint16_t) {
    if (!m_pPinchDlg.Get()) return TIMEDACTION_FINISHED;
    m_pPinchDlg->HoldTick(now);
    return TIMEDACTION_RUNNING;
}

// Never finishes by itself: it keeps running even when every row is empty. Each row runs its
// clean, tell and effect steps in that order.
std::uint16_t CMainFrame::SeatCardsTick(std::uint32_t now, std::uint16_t) {
    for (auto& row : m_pSeatCards)
        if (SeatCards* r = row.Get()) {
            r->AnimaClean(now);
            r->AnimaTell(now);
            r->AnimaEffect(now);
        }
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::AnimaShuffle(std::uint32_t now, std::uint16_t) {
    if (!m_pShuffleCtrl.Get()) return TIMEDACTION_FINISHED;
    // Result 3 plays the shuffle sound, 4 and 5 play the deal sound, and 2 ends the shuffle. Any
    // other result only keeps the action running.
    switch (m_pShuffleCtrl->AnimaShuffle(now)) {
        case 3:
            PlaySound(SND_SHUFFLE);
            break;
        case 4:
        case 5:
            PlaySound(SND_DEAL);
            break;
        case 2:
            // The control is released before the shoe is shown. FINISHED is returned because the
            // widget this tick drives is now gone.
            ReleaseShuffleCtrl();
            if (m_pExitDlg.Get()) {
                m_pExitDlg->SetShoe(m_UnUsedSize);
                m_pExitDlg->ShowShoe(true);
            }
            if (FormatShuffleDone(m_StrBuf)) SendToServer();
            return TIMEDACTION_FINISHED;
        default:
            break;
    }
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::AnimaBetting(std::uint32_t now, std::uint16_t) {
    ChipDlg* chips = m_pChipDlg.Get();
    if (!chips) return TIMEDACTION_FINISHED;
    const int result = chips->AnimaBetting(now);
    // ANIMA_IDLE ends the action. Any other result, ANIMA_DONE included, plays the money sound for
    // this tick.
    if (result == ChipDlg::ANIMA_IDLE) return TIMEDACTION_FINISHED;
    if (result == ChipDlg::ANIMA_DONE) {
        int seat = 0, group = 0, message = 0;
        chips->GetLastMsg(seat, group, message);
        // The server is answered only when the record's kind is a betting one; other finished
        // animations stay local.
        if (message == kBettingMessage && FormatBettingAnima(m_StrBuf, seat)) SendToServer();
    }
    PlaySound(SND_MONEY);
    return TIMEDACTION_RUNNING;
}

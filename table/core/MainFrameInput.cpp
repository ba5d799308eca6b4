// The member's own words and gestures at the table: a chat line sent with Enter, and the own
// emotion bubble and miracle effect (from the hot keys and their dialogs).
#include <string>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "ui/input_elements.h"

namespace {

// Said on the board when the table has closed a function.
void TellClosed(CMainFrame& frame, const char* what) {
    if (frame.m_FlagCtrl.IsTrue(FLAG_LIMITOUT)) return;
    frame.LogMessage((frame.NoticePrefix() + what).c_str(), kBoardNotice);
}

}  // namespace

void CMainFrame::PressEnter(int, int controlId) {
    if (controlId != IDC_CHAT_EDIT) return;
    ChatInfoDlg* chat = m_pChatInfoDlg.Get();
    const auto* edit = dynamic_cast<const EditBox*>(FindControl(chat, IDC_CHAT_EDIT));
    if (!edit) return;
    const std::string text = edit->GetText();
    if (text.empty()) return;
    chat->ClearEdit();
    if (g_ServerInfo.featureLocks & LOCK_CHAT) {
        TellClosed(*this, "對話功能不開放。");
        return;
    }
    // The edit box bounds the line; it goes out as typed.
    if (FormatChat(m_StrBuf, text)) SendToServer();
}

void CMainFrame::ActionEmotion(int seat, int emotion) {
    EmotionCtrl* emotions = m_pEmotionCtrl.Get();
    if (!IsPlayerSeat(seat) || !emotions || emotions->IsBusy(seat)) return;
    if (!m_pSystemSetting.Get() || !m_pSystemSetting->Picture) return;
    if (g_ServerInfo.featureLocks & LOCK_EMOTION) {
        TellClosed(*this, "心情泡泡功能不開放。");
        return;
    }
    if (emotion < 0 || emotion >= EmotionCtrl::kEmotions) return;
    BringDialogToTop(emotions);
    emotions->Show(seat, emotion, nullptr);
    PlayEmotionSound(seat, SND_EMOTION);
    emotions->SetBusy(seat);
    if (FormatEmotion(m_StrBuf, m_MyFreeID, emotion, emotions->GetEmotionText(emotion)))
        SendToServer();
}

void CMainFrame::ActionMiracle(int seat, int item) {
    MiracleCtrl* miracles = m_pMiracleCtrl.Get();
    if (!IsPlayerSeat(seat) || !miracles || miracles->IsBusy(seat)) return;
    if (!m_pSystemSetting.Get() || !m_pSystemSetting->Picture) return;
    if (g_ServerInfo.featureLocks & LOCK_EFFECT) {
        TellClosed(*this, "特效功能不開放。");
        return;
    }
    const char* sound = miracles->GetSoundName(item);
    if (!sound) return;
    BringDialogToTop(miracles);
    miracles->Show(seat, item);
    PlayMiracleSound(seat, sound);
    miracles->SetBusy(seat);
    if (FormatEffect(m_StrBuf, m_MyFreeID, item)) SendToServer();
}

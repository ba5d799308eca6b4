// The social side of the table at the frame: the message board, the chat line sent with Enter,
// the member's own emotions and miracles, and the clicks of the tool bar's dialog and reserve
// buttons, the emotion picker and the miracle menu.
#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/clock.h"
#include "plat/codec.h"
#include "plat/font.h"
#include "plat/trace.h"

// ---- The message board ----

std::vector<std::string> WrapBoardText(std::string_view text, int width,
                                       const TextMeasure& measure) {
    // Breaks Big5 text into board lines, and each continuation line starts with two spaces. For
    // example, with width 40 and 8 per byte, "abcdef" gives "abcde" and "  f". Empty text gives no
    // lines.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = plat::Big5CharLen(text, i);
        const std::string_view c = text.substr(i, n);
        // A line holding only the indent always takes the next character, so even a character
        // wider than the board still makes progress.
        if (!line.empty() && line != "  ") {
            const int used = measure(line);
            // The line breaks if the character's fixed width (16 for two bytes, 8 otherwise) or
            // the measured line plus that character would exceed the width.
            if (used + (n == 2 ? 16 : 8) > width || measure(line + std::string(c)) > width) {
                lines.push_back(line);
                line = "  ";
            }
        }
        line.append(c);
        i += n;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> WrapBoardText(std::string_view text, int width) {
    // The fallback measure is a fixed width: 16 per two-byte character and 8 per single byte.
    return WrapBoardText(text, width, [](std::string_view s) {
        int w = 0;
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t n = plat::Big5CharLen(s, i);
            w += n == 2 ? 16 : 8;
            i += n;
        }
        return w;
    });
}

// The trace and observer always see the text. The board gets it only when the board, its list and
// the list's font are all loaded, wrapped to the list's width in that font.
void CMainFrame::LogMessage(const char* text, std::uint32_t colour) {
    if (!text) return;
    plat::Trace("board [%06x] %s", colour, text);
    if (m_BoardObserver) m_BoardObserver(text, colour);
    ChatInfoDlg* board = m_pChatInfoDlg.Get();
    LineList* list = board ? board->List() : nullptr;
    if (!list || !list->font) return;
    plat::Font& font = *list->font;
    const auto measure = [&font](std::string_view s) { return plat::MeasureText(font, s, 0).cx; };
    const std::uint32_t now = plat::NowMs();
    for (const std::string& line : WrapBoardText(text, list->rect.Width(), measure)) {
        list->AddLine(line.c_str(), colour, -1);
        board->OnNewLine(now);
    }
    list->ScrollToEnd();
    board->OnNewLine(now);
}

// ---- Chat, emotions and miracles of the member ----

void CMainFrame::PressEnter(int, int controlId) {
    if (controlId != IDC_CHAT_EDIT) return;
    ChatInfoDlg* chat = m_pChatInfoDlg.Get();
    const EditBox* edit = chat ? chat->Edit() : nullptr;
    if (!edit || edit->GetText().empty()) return;
    const std::string text = edit->GetText();
    // The input is cleared before the lock check, so text typed while chat is locked is thrown
    // away.
    chat->ClearInput();
    if (g_ServerInfo.featureLocks & LOCK_CHAT) {
        if (m_FlagCtrl.IsFalse(FLAG_LIMITOUT))
            LogMessage((NoticePrefix() + "對話功能不開放。").c_str(), kBoardNotice);
        return;
    }
    if (FormatChat(m_StrBuf, text)) SendToServer();
}

void CMainFrame::ActionEmotion(int seat, int emotion) {
    EmotionCtrl* emotions = m_pEmotionCtrl.Get();
    const SystemSetting* setting = m_pSystemSetting.Get();
    // A busy seat, a missing control or a Picture setting that is off ignores the click without
    // any notice.
    if (!IsPlayerSeat(seat) || !emotions || emotions->IsBusy(seat) || !setting || !setting->Picture)
        return;
    if (g_ServerInfo.featureLocks & LOCK_EMOTION) {
        if (m_FlagCtrl.IsFalse(FLAG_LIMITOUT))
            LogMessage((NoticePrefix() + "心情泡泡功能不開放。").c_str(), kBoardNotice);
        return;
    }
    if (emotion < 0 || emotion >= EmotionCtrl::kEmotions) return;
    BringDialogToTop(emotions);
    // The emotion is shown and the seat marked busy locally before the server is told.
    emotions->Show(seat, emotion, nullptr);
    PlayEmotionSound(seat, SND_EMOTION);
    emotions->SetBusy(seat);
    if (FormatEmotion(m_StrBuf, m_MyFreeID, emotion, emotions->GetEmotionText(emotion)))
        SendToServer();
}

void CMainFrame::ActionMiracle(int seat, int item) {
    MiracleCtrl* miracles = m_pMiracleCtrl.Get();
    const SystemSetting* setting = m_pSystemSetting.Get();
    // These are the same guards as ActionEmotion, for the miracle control.
    if (!IsPlayerSeat(seat) || !miracles || miracles->IsBusy(seat) || !setting || !setting->Picture)
        return;
    if (g_ServerInfo.featureLocks & LOCK_EFFECT) {
        if (m_FlagCtrl.IsFalse(FLAG_LIMITOUT))
            LogMessage((NoticePrefix() + "特效功能不開放。").c_str(), kBoardNotice);
        return;
    }
    // A kind without a picture (the menu's id 1207) casts nothing and sends nothing.
    if (item < 0 || item >= MiracleCtrl::kKinds) return;
    BringDialogToTop(miracles);
    miracles->Show(seat, item);
    const char* sound = miracles->GetSoundName(item);
    // A sound plays only when the kind has a non-empty sound name.
    if (sound && *sound) PlayMiracleSound(seat, sound);
    miracles->SetBusy(seat);
    if (FormatEffect(m_StrBuf, m_MyFreeID, item)) SendToServer();
}

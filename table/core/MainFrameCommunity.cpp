// The community at the frame: the message board and its notices, the chat whole (the lines of
// others, the member's line sent with Enter, the board's fading), the players' tones, emotions,
// miracles and bubbles, and the member's own emotions and miracles with their picker and menu.
#include <cstdio>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "LobbyLink.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/clock.h"
#include "plat/codec.h"
#include "plat/font.h"
#include "plat/trace.h"
#include "ui/screen.h"

namespace {

// Fourteen texts match the fourteen emotions OnEmotionKey can pick, 0 to 13.
constexpr int kEmotionTexts = 14;
// Focused, these keep the chat board from fading.
constexpr int kChatControls[] = {IDC_CHAT_EDIT, IDC_CHAT_UP, IDC_CHAT_DOWN};

}  // namespace

// ---- The message board ----

std::vector<std::string> WrapBoardText(std::string_view text, int width,
                                       const TextMeasure& measure) {
    // Text is wrapped by measured width. Every line after the first begins with two spaces.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size();) {
        // Big5CharLen gives the byte length of the character at i, so a two-byte character is
        // never split.
        const std::size_t n = plat::Big5CharLen(text, i);
        const std::string_view c = text.substr(i, n);
        // An empty line or a bare indent is never broken. Each line therefore takes at least one
        // character, even one wider than the board.
        if (!line.empty() && line != "  ") {
            const int used = measure(line);
            // A break comes when the line plus an estimated 16 (two-byte) or 8 (one-byte) would
            // pass the width, or when the exact measure with the character does. With the default
            // measure and width 100, six two-byte characters measure 96, and a seventh would make
            // 112, so it starts a new line.
            if (used + (n == 2 ? 16 : 8) > width || measure(line + std::string(c)) > width) {
                lines.push_back(line);
                line = "  ";
            }
        }
        line.append(c);
        i += n;
    }
    // The last line is kept. An empty text gives no lines.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> WrapBoardText(std::string_view text, int width) {
    // The fallback measure counts 16 for each two-byte character and 8 for each other one.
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

void CMainFrame::LogMessage(const char* text, std::uint32_t colour) {
    if (!text) return;
    // The trace and the observer get the text before the board is checked, so they see it even
    // with no board.
    plat::Trace("board [%06x] %s", colour, text);
    if (m_BoardObserver) m_BoardObserver(text, colour);
    ChatInfoDlg* board = m_pChatInfoDlg.Get();
    LineList* list = board ? board->List() : nullptr;
    if (!list || !list->font) return;
    plat::Font& font = *list->font;
    const auto measure = [&font](std::string_view s) { return plat::MeasureText(font, s, 0).cx; };
    const std::uint32_t now = plat::NowMs();
    // Lines are wrapped to the list's width. Each added line also refreshes the board's fade
    // through OnNewLine.
    for (const std::string& line : WrapBoardText(text, list->rect.Width(), measure)) {
        list->AddLine(line.c_str(), colour, -1);
        board->OnNewLine(now);
    }
    list->ScrollToEnd();
    board->OnNewLine(now);
}

std::string CMainFrame::NoticePrefix() const {
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "[%s]: ", "系統公告");
    return prefix;
}

void CMainFrame::OnAnnounce(const GameMessage& m) {
    // Notices are suppressed while FLAG_LIMITOUT is on.
    if (auto a = ScAnnounce::Parse(m); a && m_FlagCtrl.IsFalse(FLAG_LIMITOUT))
        LogMessage((NoticePrefix() + a->text).c_str(), kBoardNotice);
}

// ---- Chat ----

void CMainFrame::OnChat(const GameMessage& m) {
    auto c = ScChat::Parse(m);
    if (!c) return;
    std::string name = NameOf(c->freeid);
    // A message from a sender with no known name is dropped.
    if (name.empty()) return;
    // An ignored sender's text is replaced by dots, on the board and in the bubble alike.
    std::string text = IsIgnored(c->freeid) ? "....." : c->text;
    char prefix[128];
    std::snprintf(prefix, sizeof prefix, "[%s]: ", name.c_str());
    LogMessage((prefix + text).c_str(), kBoardChat);
    const SystemSetting* setting = m_pSystemSetting.Get();
    const int seat = SeatShowing(c->freeid);
    // A bubble shows only with the bubble setting on, for a seated player whose seat is showing.
    if (setting && setting->Bubble && IsSeatedPlayer(c->freeid) && seat >= 0 &&
        m_pPhraseCtrl.Get()) {
        m_pPhraseCtrl->SetBubbleText(seat, text.c_str());
        m_pPhraseCtrl->ShowBubble(seat, 0);
    }
}

void CMainFrame::PressEnter(int, int controlId) {
    if (controlId != IDC_CHAT_EDIT) return;
    ChatInfoDlg* chat = m_pChatInfoDlg.Get();
    const EditBox* edit = chat ? chat->Edit() : nullptr;
    if (!edit || edit->GetText().empty()) return;
    const std::string text = edit->GetText();
    // The input is cleared before the lock is checked, so locked chat text is dropped, not kept.
    chat->ClearInput();
    if (g_ServerInfo.featureLocks & LOCK_CHAT) {
        if (m_FlagCtrl.IsFalse(FLAG_LIMITOUT))
            LogMessage((NoticePrefix() + "對話功能不開放。").c_str(), kBoardNotice);
        return;
    }
    if (FormatChat(m_StrBuf, text)) SendToServer();
}

void CMainFrame::FocusChatBox() {
    if (IsSpectator()) return;
    // A chat box that already has focus is left alone.
    if (m_Input.focus && m_Input.focus->id == IDC_CHAT_EDIT) return;
    ChatInfoDlg* chat = m_pChatInfoDlg.Get();
    Element* edit = FindControl(chat, IDC_CHAT_EDIT);
    if (!edit) return;
    m_Input.FocusElement(chat, edit);
}

bool CMainFrame::LoadChatInfoDlg() {
    return BuildShown(m_pChatInfoDlg, IDD_CHATINFO, &CMainFrame::ChatFadeTick, kCircleGap);
}

std::uint16_t CMainFrame::ChatFadeTick(std::uint32_t now, std::uint16_t) {
    ChatInfoDlg* chat = m_pChatInfoDlg.Get();
    if (!chat) return TIMEDACTION_FINISHED;
    chat->AnimaFade(now);
    for (int id : kChatControls)
        if (m_Input.focus && m_Input.focus->id == id) chat->OnNewLine(now);
    return TIMEDACTION_RUNNING;
}

// ---- Tones, emotions, miracles and bubbles ----

void CMainFrame::OnTone(const GameMessage& m) {
    // Each sender keeps only the last tone received.
    if (auto t = ScTone::Parse(m)) m_FreeIDToTone[t->freeid] = t->tone;
}

void CMainFrame::OnEmotion(const GameMessage& m) {
    auto parsed = ScEmotion::Parse(m);
    if (!parsed) return;
    const ScEmotion& e = *parsed;
    const SystemSetting* setting = m_pSystemSetting.Get();
    if (NameOf(e.freeid).empty() || !setting || !setting->Picture || !IsSeatedPlayer(e.freeid))
        return;
    const int seat = SeatShowing(e.freeid);
    EmotionCtrl* emotion = m_pEmotionCtrl.Get();
    // An emotion arriving while the seat is busy is dropped, not queued.
    if (seat < 0 || !emotion || emotion->IsBusy(seat)) return;
    if (IsIgnored(e.freeid))
        emotion->Show(seat, 0xffff, nullptr);
    else
        emotion->Show(seat, e.number, e.text.c_str());
    emotion->SetBusy(seat);
    PlayEmotionSound(seat, "sound//pk_emotion.wav");
}

void CMainFrame::OnMiracle(const GameMessage& m) {
    auto parsed = ScMiracle::Parse(m);
    if (!parsed) return;
    const ScMiracle& mi = *parsed;
    const SystemSetting* setting = m_pSystemSetting.Get();
    if (NameOf(mi.freeid).empty() || !setting || !setting->Picture) return;
    // Unlike emotions, miracles from ignored senders are dropped completely.
    if (IsIgnored(mi.freeid) || !IsSeatedPlayer(mi.freeid)) return;
    const int seat = SeatShowing(mi.freeid);
    MiracleCtrl* miracle = m_pMiracleCtrl.Get();
    if (seat < 0 || !miracle || miracle->IsBusy(seat)) return;
    miracle->Show(seat, mi.number);
    const char* sound = miracle->GetSoundName(mi.number);
    // A miracle with an empty sound name plays no sound.
    if (sound && *sound) PlayMiracleSound(seat, sound);
    miracle->SetBusy(seat);
}

void CMainFrame::OnEmotionButton(int id) {
    ActionEmotion(GetMySeat(), id - IDC_EMO_FIRST);
}

void CMainFrame::OnMiracleButton(int id) {
    ActionMiracle(GetMySeat(), id - IDC_MIRACLE_FIRST);
}

void CMainFrame::OnEmotionPickerClose(int) {
    ReleaseEmotionDlg();
}

void CMainFrame::OnMiracleMenuClose(int) {
    ReleaseMiracleDlg();
}

void CMainFrame::ActionEmotion(int seat, int emotion) {
    EmotionCtrl* emotions = m_pEmotionCtrl.Get();
    const SystemSetting* setting = m_pSystemSetting.Get();
    // Nothing happens for a non-player seat, a busy seat, or with pictures turned off.
    if (!IsPlayerSeat(seat) || !emotions || emotions->IsBusy(seat) || !setting || !setting->Picture)
        return;
    if (g_ServerInfo.featureLocks & LOCK_EMOTION) {
        if (m_FlagCtrl.IsFalse(FLAG_LIMITOUT))
            LogMessage((NoticePrefix() + "心情泡泡功能不開放。").c_str(), kBoardNotice);
        return;
    }
    // The range is checked after the lock, so a locked feature reports even for a bad index.
    if (emotion < 0 || emotion >= EmotionCtrl::kEmotions) return;
    RaiseUnderOpenDialogs(emotions);
    emotions->Show(seat, emotion, nullptr);
    PlayEmotionSound(seat, SND_EMOTION);
    emotions->SetBusy(seat);
    // The emotion is shown and its sound played locally before it is sent with the member's id and
    // the emotion's text.
    if (FormatEmotion(m_StrBuf, m_MyFreeID, emotion, emotions->GetEmotionText(emotion)))
        SendToServer();
}

void CMainFrame::ActionMiracle(int seat, int item) {
    MiracleCtrl* miracles = m_pMiracleCtrl.Get();
    const SystemSetting* setting = m_pSystemSetting.Get();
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
    if (sound && *sound) PlayMiracleSound(seat, sound);
    miracles->SetBusy(seat);
    if (FormatEffect(m_StrBuf, m_MyFreeID, item)) SendToServer();
}

void CMainFrame::OnEmotionKey(int key, bool ctrl) {
    if (IsSpectator() || !ctrl || !m_pEmotionCtrl.Get()) return;
    if (m_Input.focus && m_Input.focus->id == IDC_CHAT_EDIT) return;
    int emotion = -1;
    // With Ctrl held and the chat box not focused, keys 1 to 9 pick 0 to 8, key 0 picks 9, and q,
    // w, e, r pick 10 to 13.
    if (key >= '1' && key <= '9')
        emotion = key - '1';
    else if (key == '0')
        emotion = 9;
    else if (key == 'q')
        emotion = 10;
    else if (key == 'w')
        emotion = 11;
    else if (key == 'e')
        emotion = 12;
    else if (key == 'r')
        emotion = 13;
    if (emotion >= 0) ActionEmotion(GetMySeat(), emotion);
}

void CMainFrame::ShowActionBubble(int seat, const char* text) {
    // On a one-player table every bubble shows at seat 2. The seat passed in is still checked as a
    // player seat.
    const int at = g_ServerInfo.IsOnePlayerTable() ? 2 : seat;
    if (!IsPlayerSeat(seat) || !m_pPhraseCtrl.Get()) return;
    m_pPhraseCtrl->SetBubbleText(at, text);
    m_pPhraseCtrl->ShowBubble(at, 1);
}

bool CMainFrame::LoadEmotionCtrl() {
    if (!BuildWidget(m_pEmotionCtrl, IDD_EMOTIONCTRL)) return false;
    // The lobby answers each request with the emotion's text while it is being sent.
    for (int n = 0; n < kEmotionTexts; ++n)
        SendToLobby(REQUEST_EMOTIONTEXT, std::to_string(n).c_str());
    AddTimedAction(&CMainFrame::EmotionTick, kEmotionGap, 3);
    return true;
}

void CMainFrame::ReleaseEmotionCtrl() {
    DropWidget(m_pEmotionCtrl);
}

std::uint16_t CMainFrame::EmotionTick(std::uint32_t now, std::uint16_t) {
    return StepWidget(m_pEmotionCtrl, &EmotionCtrl::Tick, now);
}

bool CMainFrame::LoadMiracleCtrl() {
    return BuildShown(m_pMiracleCtrl, IDD_MIRACLECTRL, &CMainFrame::MiracleTick, kSlowTickGap);
}

std::uint16_t CMainFrame::MiracleTick(std::uint32_t now, std::uint16_t) {
    return StepWidget(m_pMiracleCtrl, &MiracleCtrl::Tick, now);
}

bool CMainFrame::LoadPhraseCtrl() {
    return BuildShown(m_pPhraseCtrl, IDD_PHRASE, &CMainFrame::PhraseTick, kSlowTickGap);
}

std::uint16_t CMainFrame::PhraseTick(std::uint32_t now, std::uint16_t) {
    return StepWidget(m_pPhraseCtrl, &PhraseCtrl::Tick, now);
}

bool CMainFrame::LoadEmoDlg() {
    EmoDlg* emotions = BuildWidget(m_pEmoDlg, IDD_EMODLG, m_pEmotionCtrl.Get());
    if (!emotions) return false;
    // The picker is moved before it is shown, then raised above the function bar.
    PlaceClearOfOwnSeat(*emotions);
    emotions->Show();
    BringDialogToTop(m_pFunction.Get());
    BringDialogToTop(emotions);
    return true;
}

// The member's own seat stays in view under a picker (its bubble and miracle show there while
// the picker stays open): a picker whose place lies over the own seat's panel opens mirrored
// across the screen's middle instead.
void CMainFrame::PlaceClearOfOwnSeat(DialogBase& picker) {
    const int own = GetMySeat();
    Panel* panel = picker.panel.Get();
    // Nothing moves unless the member is seated in 0 to 3 and the picker's panel, the seat's panel
    // and the screen all exist.
    if (own < 0 || own > 3 || !panel || !m_pInfoDialog[own].Get() || !m_pScreen.Get()) return;
    const Panel* seat = m_pInfoDialog[own]->panel.Get();
    if (!seat) return;
    const auto at = panel->GetOrigin();
    const int left = at.x + panel->rect.left, right = at.x + panel->rect.right;
    const int seatLeft = seat->GetOrigin().x + seat->rect.left;
    const int seatRight = seat->GetOrigin().x + seat->rect.right;
    // A picker that does not overlap the seat horizontally keeps its place.
    if (right <= seatLeft || seatRight <= left) return;
    // The picker is mirrored across the screen. With a screen 800 wide, origin x 100 and rect 0 to
    // 200, it spans 100 to 300 and moves to 800 − 300 − 0 = 500, spanning 500 to 700.
    panel->Move(m_pScreen->width - right - panel->rect.left, at.y);
}

void CMainFrame::ReleaseEmotionDlg() {
    DropWidget(m_pEmoDlg);
}

bool CMainFrame::LoadMiracleDlg() {
    // The function bar is raised before and after building, so the new menu ends up on top of it.
    BringDialogToTop(m_pFunction.Get());
    MiracleDlg* miracles = BuildWidget(m_pMiracleDlg, IDD_MIRACLEDLG);
    if (!miracles) return false;
    miracles->Reset();
    PlaceClearOfOwnSeat(*miracles);
    miracles->Show();
    BringDialogToTop(m_pFunction.Get());
    BringDialogToTop(miracles);
    return true;
}

void CMainFrame::ReleaseMiracleDlg() {
    DropWidget(m_pMiracleDlg);
}

// The zone binding and the message router: the binding's events, the requests to the game
// server, and the router that sends each game message to its area's handler.
#include <cstdio>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "OutsideLibs.h"
#include "QNVCore.h"
#include "plat/files.h"
#include "plat/msgbox.h"
#include "plat/trace.h"

namespace {

constexpr const char* kGameCode = "vxk40217";

constexpr std::uint64_t Flag(int n) {
    return std::uint64_t{1} << n;
}

}  // namespace

// ---- The zone binding ----

int CMainFrame::InitQNVApi() {
    m_pQNVApi = std::make_unique<SessionEventSink>(this);
    if (!m_pQNVApi->IsReady()) {
        RequiredFileFailed(plat::LibraryFileName(kQnvLibrary));
        return -1;
    }
    int action = m_pQNVApi->LoginServer(m_hWnd, kGameCode, kLobbyClass, kLobbyTitle);
    std::uint32_t freeid = 0;
    if (!m_pQNVApi->GetNickname(&m_MyNickname) || !m_pQNVApi->GetFreeID(&freeid)) return -1;
    // Free ids above INT_MAX are not ids the server hands out; they read as no id.
    m_MyFreeID = freeid <= 0x7FFFFFFFu ? static_cast<int>(freeid) : 0;
    int started = 0;
    if (action == ACTION_JOIN_SESSION)
        started = m_pQNVApi->JoinSession(TIMER_QNVWAIT, 15);
    else if (action == ACTION_SERVER_SESSION)
        started = m_pQNVApi->OpenServerSession(TIMER_QNVWAIT, 15, "New");
    else
        return -1;
    if (!started) return -1;
    m_FlagCtrl.On(FLAG_SESSIONREADY);
    return 0;
}

bool CMainFrame::SendToServer() {
    // The login carries the lobby's encoded identity, which stays out of the trace.
    const std::string_view text(m_StrBuf.c_str(), m_StrBuf.length());
    if (text.starts_with("105 "))
        plat::Trace("to the server: 105 (identity, %zu bytes)", text.size());
    else
        plat::Trace("to the server: %s", m_StrBuf.c_str());
    if (!m_pQNVApi) return false;
    return m_pQNVApi->SendToServer(m_StrBuf.c_str(), static_cast<int>(m_StrBuf.length())) == 0;
}

void CMainFrame::JoinEvent(const char* text, int length) {
    PlayBGM(0);
    SendToLobby(REQUEST_GAMESTATE, "1", kSeatedRequestWaitMs);
    GameMessage reply;
    if (!text || length < 0 || !reply.Cut(m_StrBuf, text, static_cast<std::size_t>(length))) {
        MessageBox("Failed to create char xbuf", plat::box::kIconError);
        CloseWindow("JoinEvent()");
        return;
    }
    // The reply's first word is the server's game version.
    WordReader words(std::string_view(text, static_cast<std::size_t>(length)));
    if (words.Next() != GAME_VERSION) {
        if (FormatCloseConnect(m_StrBuf)) SendToServer();
        m_bNotifyClose = false;
        MessageBox("版本不正確，請關閉大廳再啟動，以便更新遊戲。", plat::box::kIconWarning);
        m_bCloseWithoutAsking = true;
        if (m_hWnd) plat::PostMessage(m_hWnd, plat::msg::kClose);
        return;
    }
    plat::SetTimer(m_hWnd, TIMER_CHECKLOBBY, 5000);
    RemoveTimedAction(&CMainFrame::AnimaLoading);
    ReleaseLoadingCtrl();
    if (!FormatLoginPlayer(m_StrBuf, m_szEncodeIDNick.c_str()) || !SendToServer()) {
        // A login that cannot go out (an identity too long for a frame) leaves the member at a
        // table that never starts: the session ends as a lost link does.
        if (m_pQNVApi) m_pQNVApi->LeaveSession();
        LostLink("JoinEvent() login");
        return;
    }
    plat::SetTimer(m_hWnd, TIMER_KEEPALIVE, 5000);
    plat::SetTimer(m_hWnd, TIMER_CHECK_GS, 10000);
}

void CMainFrame::CloseEvent() {
    LeaveRound();
    if (m_bTableEnded) {
        // The board says why the table ended; the member closes it after reading that.
        plat::Trace("frame: the server closed an ended table; it stays open");
        return;
    }
    if (!m_bNotifyClose) {
        // The server said goodbye first: the table closes without a word.
        CloseWindow("CloseEvent() quiet");
        return;
    }
    LostLink("CloseEvent()");
}

void CMainFrame::LostLink(const char* reason) {
    CloseMsgBox(reason);
    MessageBox("與伺服器中斷連線。", plat::box::kIconInfo);
    CloseWindow(reason);
}

void CMainFrame::ErrorEvent() {
    CloseWindow("ErrorEvent()");
}

void CMainFrame::SessionEvent(const char* text, int length) {
    GameMessage m;
    if (!text || length < 0 || !m.Cut(m_StrBuf, text, static_cast<std::size_t>(length))) {
        plat::Trace("session: a text of %d bytes dropped", length);
        return;
    }
    HandleGameMessage(m);
}

// ---- The router ----

std::span<const CMainFrame::MessageRoute> CMainFrame::MessageRoutes() {
    using F = CMainFrame;
    static constexpr MessageRoute kRoutes[] = {
        {SC_ALIVE, &F::OnAlive},
        {SC_SERVERINFO, &F::OnServerInfo},
        {SC_STARTGAME, &F::OnStartGame},
        {SC_ANNOUNCE, &F::OnAnnounce},
        {SC_ANNOUNCE_JP, &F::OnAnnounceJp},
        {SC_JACKPOT_TEXT, &F::OnJackpotText},
        {SC_PLAYERLIST, &F::OnPlayerList},
        {SC_PLAYERJOIN, &F::OnPlayerJoin},
        {SC_PLAYERLEAVE, &F::OnPlayerLeave},
        {SC_PLAYERTYPE, &F::OnPlayerType},
        {SC_USERBASIC, &F::OnUserBasic},
        {SC_USERRECORD, &F::OnUserRecord},
        {SC_LIMITOUT, &F::OnLimitOut},
        {SC_KICKOUT, &F::OnKickOut},
        {SC_CHAT, &F::OnChat, Flag(FLAG_LIMITOUT) | Flag(FLAG_ANONYMOUS)},
        {SC_DEALCARD, &F::OnDealCard},
        {SC_SHUFFLECARD, &F::OnShuffleCard},
        {SC_HANDCARD, &F::OnHandCard},
        {SC_RESTART, &F::OnRestart},
        {SC_AUTO, &F::OnAuto},
        {SC_AUTO_NUM, &F::OnAutoNum},
        {SC_TONE, &F::OnTone},
        {SC_EXIT, &F::OnExit},
        {SC_MIRACLE, &F::OnMiracle},
        {SC_CLOSECONNECT, &F::OnCloseConnect},
        {SC_EMOTION, &F::OnEmotion},
        {SC_CURRENTMONEY, &F::OnCurrentMoney},
        {SC_JACKPOT_STAKE, &F::OnJackpotStake},
        {SC_FINISH_DEAL, &F::OnFinishDeal},
        {SC_SEAT_LIST, &F::OnSeatList, Flag(FLAG_LIMITOUT)},
        {SC_NEXTACTION, &F::OnNextAction},
        {SC_NEXTACTION_AGAIN, &F::OnNextActionAgain},
        {SC_HIT, &F::OnHit},
        {SC_HIT_SPLIT, &F::OnHitSplit},
        {SC_STAND, &F::OnStand},
        {SC_SPLIT, &F::OnSplit},
        {SC_HIT_STAND, &F::OnHit},
        {SC_DOUBLE, &F::OnDouble},
        {SC_SURRENDER, &F::OnSurrender},
        {SC_INSTANTWIN, &F::OnInstantWin},
        {SC_INSTANTWIN_BEGIN, &F::OnInstantWin},
        {SC_INSTANTWIN_BEGIN_S, &F::OnInstantWin},
        {SC_NEXTACTION_INSUR, &F::OnNextActionInsur},
        {SC_INSUR_ANIMA, &F::OnInsurAnima},
        {SC_INSUR_FINISH, &F::OnInsurFinish},
        {SC_BETTING_START, &F::OnBettingStart},
        {SC_BETTING_BET, &F::OnBettingBet},
        {SC_BETTING_ANIMA, &F::OnBettingAnima},
        {SC_BETTING_FINISH, &F::OnBettingFinish},
        {SC_BANKER_ACTION, &F::OnBankerAction},
        {SC_WAITJOIN, &F::OnWaitJoin},
        {SC_POINT, &F::OnPoint},
        {SC_ERROR, &F::OnError},
        {SC_SERVER_PHASE, &F::OnServerPhase},
        {SC_RESERVE, &F::OnReserve},
        {SC_PLAYINFO, &F::OnPlayInfo},
    };
    return kRoutes;
}

std::span<const int> CMainFrame::MessagesLeftAlone() {
    // Shown by their widgets only, if at all: the table's state does not change.
    static constexpr int kLeftAlone[] = {SC_SCORE, SC_LOG_MONEYIO, SC_LOG_DEALINFO};
    return kLeftAlone;
}

const CMainFrame::MessageRoute* CMainFrame::FindRoute(int id) {
    for (const MessageRoute& route : MessageRoutes())
        if (route.id == id) return &route;
    return nullptr;
}

void CMainFrame::HandleGameMessage(const GameMessage& m) {
    const MessageInfo* info = FindServerMessage(m.Id());
    if (!info) return;
    if (info->needsGameReady && m_FlagCtrl.IsFalse(FLAG_GAMEREADY)) {
        plat::Trace("session: %d before the player type, dropped", m.Id());
        return;
    }
    const MessageRoute* route = FindRoute(m.Id());
    if (!route) return;
    for (int flag = 0; flag < 64; ++flag)
        if ((route->droppedWhile & Flag(flag)) && m_FlagCtrl.IsTrue(flag)) return;
    (this->*route->handler)(m);
    RefreshSeat_MoneyIO();
}

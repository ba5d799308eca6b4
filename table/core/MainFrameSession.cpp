// The frame's side of the table session: the zone binding's events, the dispatch of game
// messages, the connection and community messages, the players, seats and records, and the
// round as far as it turns messages into table state.
#include <cstdio>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "OutsideLibs.h"
#include "QNVCore.h"
#include "plat/clock.h"
#include "plat/files.h"
#include "plat/msgbox.h"
#include "plat/trace.h"

namespace {

constexpr const char* kGameCode = "vxk40217";

// The chip animations step every 40 ms.
constexpr std::uint16_t kChipGap = 40;

// No hand holds more cards than this; a server that sends more is not followed.
constexpr std::size_t kMaxHandCards = 16;

void AddCard(CardGroup& group, CardCode card) {
    if (group.size() < kMaxHandCards)
        group.push_back(card);
    else
        plat::Trace("session: a card beyond %zu in one hand dropped", kMaxHandCards);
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
    if (m_SendObserver) m_SendObserver(std::string_view(m_StrBuf.c_str(), m_StrBuf.length()));
    if (!m_pQNVApi) return false;
    return m_pQNVApi->SendToServer(m_StrBuf.c_str(), static_cast<int>(m_StrBuf.length())) == 0;
}

void CMainFrame::JoinEvent(const char* text, int length) {
    PlayBGM(0);
    SendToLobby(REQUEST_GAMESTATE, "1");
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
    m_FlagCtrl.Off(FLAG_INROUND);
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

int CMainFrame::OwnType() const {
    auto own = m_PlayerType.find(m_MyFreeID);
    return own == m_PlayerType.end() ? -1 : own->second;
}

bool CMainFrame::IsIgnored(int freeid) const {
    auto it = m_FreeIDToIgnore.find(freeid);
    return it != m_FreeIDToIgnore.end() && it->second;
}

bool CMainFrame::IsRestricted(int freeid) const {
    auto it = m_FreeIDToRestricted.find(freeid);
    return it != m_FreeIDToRestricted.end() && it->second;
}

std::string CMainFrame::NameOf(int freeid) const {
    auto it = m_FreeIDToName.find(freeid);
    return it == m_FreeIDToName.end() ? std::string() : it->second;
}

std::string CMainFrame::NoticePrefix() const {
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "[%s]: ", "系統公告");
    return prefix;
}

void CMainFrame::HandleGameMessage(const GameMessage& m) {
    const MessageInfo* info = FindServerMessage(m.Id());
    if (!info) return;
    if (info->needsGameReady && m_FlagCtrl.IsFalse(FLAG_GAMEREADY)) {
        plat::Trace("session: %d before the player type, dropped", m.Id());
        return;
    }
    switch (m.Id()) {
        case SC_ALIVE:
            if (m_hWnd) plat::SetTimer(m_hWnd, TIMER_CHECK_GS, 10000);
            break;
        case SC_PLAYERTYPE:
            OnPlayerType(m);
            break;
        case SC_ERROR:
            if (auto e = ScError::Parse(m)) {
                CloseMsgBox("SC_ERROR");
                MessageBox(e->text.c_str(), plat::box::kIconWarning);
                CloseWindow("[CMainFrame::SessionEvent<SC_ERROR>]");
            }
            break;
        case SC_KICKOUT:
            if (FormatAck(m_StrBuf, SC_KICKOUT)) SendToServer();
            m_FlagCtrl.On(13);
            m_bNotifyClose = false;
            break;
        case SC_CLOSECONNECT:
            m_bNotifyClose = false;
            if (FormatCloseConnect(m_StrBuf)) SendToServer();
            m_FlagCtrl.Off(FLAG_SESSIONREADY);
            break;
        case SC_EXIT:
            OnExit(m);
            break;
        case SC_LIMITOUT:
            OnLimitOut(m);
            break;
        case SC_ANNOUNCE:
            if (auto a = ScAnnounce::Parse(m); a && m_FlagCtrl.IsFalse(FLAG_LIMITOUT))
                LogMessage((NoticePrefix() + a->text).c_str(), kBoardNotice);
            break;
        case SC_ANNOUNCE_JP:
            if (auto a = ScAnnounceJp::Parse(m)) {
                if (m_FlagCtrl.IsFalse(FLAG_LIMITOUT))
                    LogMessage((NoticePrefix() + a->text).c_str(), kBoardNotice);
                RunJackpotMarquee(a->text.c_str());
            }
            break;
        case SC_JACKPOT_TEXT:
            if (auto t = ScJackpotText::Parse(m)) m_JackpotText = t->text;
            break;
        case SC_JACKPOT_STAKE:
            if (auto j = ScJackpotStake::Parse(m)) {
                NeedJP2Dlg();
                ShowJackpotPool(j->pool);
                m_JackpotPool = j->pool;
            }
            break;
        case SC_CHAT:
            OnChat(m);
            break;
        case SC_TONE:
            if (auto t = ScTone::Parse(m)) m_FreeIDToTone[t->freeid] = t->tone;
            break;
        case SC_AUTO:
            OnAuto(m);
            break;
        case SC_EMOTION:
            if (auto e = ScEmotion::Parse(m)) OnEmotion(*e);
            break;
        case SC_MIRACLE:
            if (auto mi = ScMiracle::Parse(m)) OnMiracle(*mi);
            break;
        case SC_AUTO_NUM:
            if (auto a = ScAutoNum::Parse(m);
                a && IsOwnAuto(a->seat, a->freeid) && m_pFunction.Get())
                m_pFunction->SetAutoPlayCount(a->dealsLeft);
            break;
        case SC_SCORE:
        case SC_LOG_MONEYIO:
        case SC_LOG_DEALINFO:
            // Shown by their widgets only; the table state does not change.
            break;
        case SC_PLAYERLIST:
            if (auto l = ScPlayerList::Parse(m)) PlayerList(*l);
            break;
        case SC_PLAYERJOIN:
            if (auto j = ScPlayerJoin::Parse(m))
                PlayerJoin(j->freeid, j->name, j->type, j->restricted);
            break;
        case SC_PLAYERLEAVE:
            if (auto l = ScPlayerLeave::Parse(m)) PlayerLeave(l->freeid, l->stayAsBot);
            break;
        case SC_USERBASIC:
            if (auto b = ScUserBasic::Parse(m)) UserBasic(*b);
            break;
        case SC_USERRECORD:
            if (auto r = ScUserRecord::Parse(m)) UserRecord(*r);
            break;
        case SC_SEAT_LIST:
            if (auto l = ScSeatList::Parse(m); l && m_FlagCtrl.IsFalse(FLAG_LIMITOUT)) SeatList(*l);
            break;
        case SC_SERVERINFO:
            if (auto i = ScServerInfo::Parse(m)) {
                g_ServerInfo.Store(*i);
                if (m_pBankerDlg.Get()) m_pBankerDlg->SetDealerSet(g_ServerInfo.dealerSet);
                ServerInfo();
            }
            break;
        case SC_SERVER_PHASE:
            if (auto p = ScServerPhase::Parse(m)) {
                SetServerPhase(p->phase);
                SetReserveStatus(p->phase);
            }
            break;
        case SC_WAITJOIN:
            WaitJoin();
            break;
        case SC_STARTGAME:
            if (OwnType() == GAMER && m_FlagCtrl.IsTrue(FLAG_ANONYMOUS))
                m_FlagCtrl.Off(FLAG_SPECTATOR);
            if (m_FlagCtrl.IsTrue(FLAG_ANONYMOUS))
                for (auto& panel : m_pInfoDialog)
                    if (panel.Get()) panel->ShowInfo();
            m_FlagCtrl.Off(FLAG_ANONYMOUS);
            m_FlagCtrl.Off(FLAG_DEALDONE);
            StartGame();
            break;
        case SC_RESTART:
            RestartGame();
            break;
        case SC_SHUFFLECARD:
            if (auto s = ScShuffleCard::Parse(m)) {
                m_ServerPhase = PHASE_SHUFFLING;
                m_UnUsedSize = s->shoeCount;
                if (m_pExitDlg.Get()) m_pExitDlg->ShowShoe(false);
                HideBanker();
                // The animation's end answers the server; a shuffle display that does not load
                // answers at once, so that the round goes on.
                if (!m_pShuffleCtrl.Get() && !LoadShuffleCtrl() && FormatShuffleDone(m_StrBuf))
                    SendToServer();
            }
            break;
        case SC_BETTING_START:
            BettingStart();
            break;
        case SC_BETTING_BET:
            if (auto b = ScBettingBet::Parse(m)) BettingBet(*b);
            break;
        case SC_BETTING_ANIMA:
            if (auto b = ScBettingAnima::Parse(m); b && m_ServerPhase == PHASE_BETTING) {
                // The bet is shown chip by chip; the animation's end answers. Without the chips,
                // or with the amount already shown, the answer goes at once.
                ChipDlg* chips = m_pChipDlg.Get();
                if (!IsPlayerSeat(b->seat)) break;
                if (chips && chips->m_Money[b->seat][0] != b->amount) {
                    chips->SetAnimaBetting(b->seat, b->amount, 10);
                    AddTimedAction(&CMainFrame::AnimaBetting, 120, 3);
                    break;
                }
                if (chips) chips->RefreshChip(b->seat);
                if (FormatBettingAnima(m_StrBuf, b->seat)) SendToServer();
            }
            break;
        case SC_BETTING_FINISH:
            if (auto f = ScBettingFinish::Parse(m)) BettingFinish(*f);
            break;
        case SC_DEALCARD:
            if (auto d = ScDealCard::Parse(m)) DealCard(*d);
            break;
        case SC_FINISH_DEAL:
            HideBanker();
            FinishDeal();
            break;
        case SC_HANDCARD:
            m_FlagCtrl.On(2);
            break;
        case SC_CURRENTMONEY:
            if (auto c = ScCurrentMoney::Parse(m)) {
                m_CurrentMoneyValue = c->value;
                m_SeatToMoneyChange = c->change;
            }
            break;
        case SC_RESERVE:
            if (auto r = ScReserve::Parse(m)) Reserve(*r);
            break;
        case SC_NEXTACTION:
        case SC_NEXTACTION_AGAIN: {
            // Both carry the turn and the acting hand; only the first is a new turn.
            auto begin_turn = [this](const auto& n) {
                m_ServerPhase = PHASE_PLAYING;
                m_CurrSeat = n.seat;
                m_CurrGroup = n.group;
                if (n.seat >= 0 && n.seat <= kBankerSeat) {
                    m_Hands[n.seat].Reset();
                    if (n.cards.HasCards()) m_Hands[n.seat] = n.cards.hand;
                }
                m_IsMyTurn = IsOwnTurn(n.seat);
            };
            if (m.Id() == SC_NEXTACTION) {
                if (auto n = ScNextAction::Parse(m)) {
                    begin_turn(*n);
                    NextAction(n->seat, n->group, n->canDoFlag);
                }
            } else if (auto n = ScNextActionAgain::Parse(m)) {
                begin_turn(*n);
                NextAction_Again(n->seat, n->group, n->canDoFlag);
            }
            break;
        }
        case SC_HIT:
        case SC_HIT_STAND:
            if (auto h = ScHit::Parse(m)) {
                const bool hand = IsPlayerSeat(h->seat) && IsPlayedGroup(h->group);
                if (hand) QueueCard(h->card, h->seat, h->group, h->specialAmount, m.Id());
                StopTurn();
                if (hand) AddCard(m_Hands[h->seat].group[h->group], h->card);
                m_UnUsedSize = h->shoeCount;
                AwaitDeal(m.Id(), h->seat, h->group);
            }
            break;
        case SC_HIT_SPLIT:
            if (auto h = ScHitSplit::Parse(m)) {
                const bool seat = IsPlayerSeat(h->seat);
                if (seat) {
                    QueueCard(h->card0, h->seat, 0, 0, SC_HIT);
                    QueueCard(h->card1, h->seat, 1, 0, SC_HIT);
                }
                StopTurn();
                if (seat) {
                    AddCard(m_Hands[h->seat].group[0], h->card0);
                    AddCard(m_Hands[h->seat].group[1], h->card1);
                }
                m_UnUsedSize = h->shoeCount;
                // Split aces take no further card.
                if (seat && !m_Hands[h->seat].group[0].empty() &&
                    CardRank(m_Hands[h->seat].group[0][0]) == 1) {
                    CloseGroup(h->seat, 0, SC_HIT_SPLIT);
                    CloseGroup(h->seat, 1, SC_HIT_SPLIT);
                }
                AwaitDeal(SC_HIT, h->seat, -1);
            }
            break;
        case SC_STAND:
            if (auto s = ScStand::Parse(m)) {
                SeatCards* row = IsPlayerSeat(s->seat) ? m_pSeatCards[s->seat].Get() : nullptr;
                if (IsPlayerSeat(s->seat) && IsPlayedGroup(s->group))
                    PlayBankerNumSound(HandBestTotal(m_Hands[s->seat].Cards(s->group)));
                CloseGroup(s->seat, s->group, SC_STAND);
                if (row) row->RefreshPoint();
                if (FormatStandReply(m_StrBuf, GetMySeat())) SendToServer();
                ShowActionBubble(s->seat, "不補");
                StopTurn();
            }
            break;
        case SC_SPLIT:
            if (auto s = ScSplit::Parse(m)) {
                if (m_pChipDlg.Get() && IsPlayerSeat(s->seat)) {
                    m_pChipDlg->CopyBetToSplit(s->seat);
                    m_pChipDlg->RefreshChip(s->seat);
                }
                m_UnUsedSize = s->shoeCount;
                StopTurn();
                m_Payout.CopySplitBet(s->seat);
                RefreshMoney();
                // The second card moves to the new hand; the move's end answers.
                StartSplit(s->seat, s->group);
            }
            break;
        case SC_DOUBLE:
            if (auto d = ScDouble::Parse(m)) {
                const bool hand = IsPlayerSeat(d->seat) && IsPlayedGroup(d->group);
                if (hand) QueueCard(d->card, d->seat, d->group, d->specialAmount, SC_DOUBLE);
                StopTurn();
                CloseGroup(d->seat, d->group, SC_DOUBLE);
                if (hand && m_pSeatCards[d->seat].Get()) m_pSeatCards[d->seat]->ShowTell(2);
                if (hand && m_pChipDlg.Get()) {
                    m_pChipDlg->SetMoney(d->seat, d->group, d->doubledBet);
                    m_pChipDlg->RefreshChip(d->seat);
                }
                ShowActionBubble(d->seat, "加倍");
                if (hand) AddCard(m_Hands[d->seat].group[d->group], d->card);
                m_UnUsedSize = d->shoeCount;
                m_Payout.DoubleBet(d->seat, d->group);
                RefreshMoney();
                AwaitDeal(SC_DOUBLE, d->seat, d->group);
            }
            break;
        case SC_SURRENDER:
            if (auto s = ScSurrender::Parse(m)) {
                StopTurn();
                if (FormatSurrenderReply(m_StrBuf, GetMySeat())) SendToServer();
                SeatCards* row = IsPlayerSeat(s->seat) ? m_pSeatCards[s->seat].Get() : nullptr;
                if (row) row->ShowTell(4);
                ChipDlg* chips = IsPlayerSeat(s->seat) ? m_pChipDlg.Get() : nullptr;
                if (chips && IsPlayedGroup(s->group)) {
                    const int half = chips->m_Money[s->seat][s->group] / 2;
                    chips->SetMoney(s->seat, s->group, half);
                    chips->SetMoney(s->seat, 1, half);
                    chips->RefreshChip(s->seat);
                    if (row) row->InitAnimaClean(plat::NowMs(), 0);
                    chips->SetAnimaChip_P2B(s->seat, s->group, half, MSG_SURRENDERED);
                    AddTimedAction(&CMainFrame::AnimaChip_P2B, kChipGap, 3);
                } else if (row) {
                    row->InitAnimaClean(plat::NowMs(), 0);
                }
                ShowActionBubble(s->seat, "投降");
                m_Payout.Surrender(s->seat);
                RefreshMoney();
            }
            break;
        case SC_NEXTACTION_INSUR:
            if (auto n = ScNextActionInsur::Parse(m)) {
                m_CurrSeat = n->seat;
                m_IsMyTurn = IsOwnTurn(n->seat);
                NextAction_Insur(n->seat, n->canDoFlag);
            }
            break;
        case SC_INSUR_ANIMA:
            if (auto a = ScInsurAnima::Parse(m)) InsurAnima(*a);
            break;
        case SC_INSUR_FINISH:
            m_ServerPhase = PHASE_QUERING_INSUR2;
            m_InsurOpen = false;
            ReleaseInsuranceDlg();
            HideBanker();
            break;
        case SC_INSTANTWIN:
        case SC_INSTANTWIN_BEGIN:
        case SC_INSTANTWIN_BEGIN_S:
            if (auto w = ScInstantWin::Parse(m)) InstantWin(m.Id(), *w);
            break;
        case SC_BANKER_ACTION:
            if (auto b = ScBankerAction::Parse(m)) {
                if (m_pCurrentSeatCtrl.Get()) m_pCurrentSeatCtrl->HideCircles();
                StopTurnClock();
                m_UnUsedSize = b->shoeCount;
                if (b->subCode == BANKER_ACTION_SHOWCOVER) {
                    CardGroup& banker = m_Hands[kBankerSeat].group[0];
                    if (!banker.empty()) banker.pop_back();
                    AddCard(banker, b->card);
                    TurnBankerCard(b->card);
                }
                if (b->subCode == BANKER_ACTION_SHOWCOVER || b->subCode == BANKER_ACTION_MYTURN) {
                    if (m_pAutoSelect.Get()) m_pAutoSelect->HideAll();
                    ShowBanker(5, 4);
                    PlayBankerSound(4);
                } else if (b->subCode == BANKER_ACTION_HIT) {
                    QueueCard(b->card, kBankerSeat, 0, 0, SC_BANKER_ACTION);
                    if (m_pAutoSelect.Get()) m_pAutoSelect->HideAll();
                    AddCard(m_Hands[kBankerSeat].group[0], b->card);
                } else if (b->subCode == BANKER_ACTION_FINISH && m_pChipDlg.Get()) {
                    // The insurance places are cleared, but an insurance payout still on its way
                    // back to its seat (sent in the same breath as this) arrives and is booked.
                    for (int seat = 0; seat < 4; ++seat)
                        if (!IsPayoutOnTheWay(seat, MSG_INSURANCE_PAYOUT))
                            m_pChipDlg->SetAnimaChip_P2I(seat, 0, MSG_INSURANCE_STAKE);
                } else if (b->subCode == BANKER_ACTION_INSUR && IsPlayerSeat(b->insurSeat)) {
                    PayInsuranceChips(b->insurSeat, b->insurAmount);
                }
            }
            break;
        case SC_POINT:
            if (auto p = ScPoint::Parse(m)) Point(*p);
            break;
        case SC_PLAYINFO:
            if (auto p = ScPlayInfo::Parse(m)) {
                m_ServerPhase = p->phase;
                if (p->subCode == PLAYINFO_SHOENUM) PlayInfoShoe(*p);
                if (p->subCode == PLAYINFO_DEALCARDS) PlayInfoCards(*p);
                if (p->subCode == PLAYINFO_CHIP) PlayInfoChips(*p);
                if (p->subCode == PLAYINFO_STATUS && m_pEffectCtrl.Get())
                    for (int seat = 0; seat < 4; ++seat) {
                        if (g_ServerInfo.IsOnePlayerTable() && seat != 2) continue;
                        if (p->status[seat][0] == 1)
                            m_pEffectCtrl->SetReserve(seat, p->status[seat][1]);
                        else if (p->status[seat][0] == 2)
                            m_pEffectCtrl->SetPinch(seat);
                    }
                if (p->subCode == PLAYINFO_MONEYIO) {
                    m_Payout.Reset();
                    for (int s = 0; s < 4; ++s)
                        m_Payout.SetMoneyIO(s, p->money[s]);
                    PlayInfoMoneyChips(*p);
                    if (p->phase == PHASE_DEALING) RefreshMoney();
                }
            }
            break;
        default:
            break;
    }
}

void CMainFrame::PlayInfoShoe(const ScPlayInfo& p) {
    ExitDlg* exit = m_pExitDlg.Get();
    if (p.shoeCount >= 0 && p.shoeCount <= 832) {
        m_UnUsedSize = p.shoeCount;
        if (exit) exit->SetShoe(p.shoeCount);
    }
    if (exit) exit->ShowShoe(!p.hideShoe);
}

void CMainFrame::PlayInfoCards(const ScPlayInfo& p) {
    m_Hands = p.hands;
    auto fill = [&](SeatCards* row, const HandRecord& hand, int groups) {
        if (!row) return;
        row->ClearHand();
        for (int group = 0; group < groups; ++group)
            for (CardCode card : hand.group[group])
                row->AddCard(group, card);
        row->Refresh();
        row->RefreshAll();
    };
    for (int seat = 0; seat < 4; ++seat)
        fill(m_pSeatCards[seat].Get(), p.hands[seat], 2);
    fill(m_pBankerCards.Get(), p.hands[kBankerSeat], 1);
    if ((p.phase == PHASE_PLAYING || p.phase == PHASE_PLAYING_BANKER) && m_pDealCtrl.Get())
        m_pDealCtrl->ClearDealItemList();
}

void CMainFrame::PlayInfoMoneyChips(const ScPlayInfo& p) {
    ChipDlg* chips = m_pChipDlg.Get();
    if (!chips) return;
    for (int seat = 0; seat < 4; ++seat) {
        const SeatMoneyIO& io = p.money[seat];
        for (int group = 0; group < 2; ++group)
            if (io.betFlag[group] == 0) chips->SetMoney(seat, group, io.bet[group]);
        chips->SetInsurMoney(seat, 0, io.insuranceBet);
        chips->RefreshChip(seat);
        chips->RefreshInsurChip();
        chips->Show();
    }
}

void CMainFrame::PlayInfoChips(const ScPlayInfo& p) {
    ChipDlg* chips = m_pChipDlg.Get();
    if (!chips) return;
    for (int seat = 0; seat < 4; ++seat) {
        chips->SetInsurMoney(seat, 0, p.chipInsurance[seat]);
        chips->RefreshInsurChip();
    }
    for (int seat = 0; seat < 4; ++seat) {
        for (int group = 0; group < 2; ++group)
            chips->SetMoney(seat, group, p.chipAmount[seat][group]);
        chips->RefreshChip(seat);
    }
}

// ---- Connection and community ----

void CMainFrame::OnPlayerType(const GameMessage& m) {
    auto t = ScPlayerType::Parse(m);
    if (!t) return;
    m_PlayerType[m_MyFreeID] = t->type;
    if (t->anonymous)
        m_FlagCtrl.On(FLAG_ANONYMOUS);
    else
        m_FlagCtrl.Off(FLAG_ANONYMOUS);
    m_FlagCtrl.On(FLAG_GAMEREADY);
    // Sitting down enables them again.
    if (m_pExitDlg.Get()) m_pExitDlg->EnableButton(false);
    if (m_pFunction.Get()) m_pFunction->EnableToolButtons(false, false);
    m_SeatToMoneyChange = {};
    m_CurrentMoneyValue = {};
    m_SeatToMoneyIO = {};
    if (t->type == VIEWER) {
        m_FlagCtrl.On(FLAG_SPECTATOR);
        m_FlagCtrl.Off(FLAG_ANONYMOUS);
    }
    if (m_FlagCtrl.IsTrue(FLAG_ANONYMOUS)) m_FlagCtrl.On(FLAG_SPECTATOR);
    if (FormatPlayerTypeReply(m_StrBuf, m_Tone)) SendToServer();
}

void CMainFrame::OnExit(const GameMessage& m) {
    auto e = ScExit::Parse(m);
    m_bNotifyClose = false;
    if (FormatAck(m_StrBuf, SC_EXIT)) SendToServer();
    m_FlagCtrl.Off(FLAG_INROUND);
    if (!e || !e->hasReason) {
        CloseWindow("SessionEvent() <SC_EXIT 1>");
        return;
    }
    if (e->reason > 4) {
        CloseWindow("SessionEvent() <SC_EXIT 0>");
        return;
    }
    // Any other reason keeps the table open, also through the server's close that follows.
    m_bTableEnded = true;
    if (e->reason >= 0 && e->hasText && m_FlagCtrl.IsFalse(FLAG_LIMITOUT)) {
        std::string line = NoticePrefix();
        char tail[256];
        std::snprintf(tail, sizeof tail, "%s(%s)", "本桌遊戲結束", CutBig5(e->text, 200).c_str());
        LogMessage((line + tail).c_str(), kBoardEnd);
    }
}

void CMainFrame::OnLimitOut(const GameMessage& m) {
    auto l = ScLimitOut::Parse(m);
    if (!l) return;
    std::string name = NameOf(l->freeid);
    if (name.empty()) name = l->name;
    const std::string reasonText = CutBig5(l->text, 1024);
    std::string body;
    char buf[1200];
    bool line = true;
    if (l->reason == 0) {
        std::snprintf(
            buf, sizeof buf,
            OwnType() == GAMER ? "%s因%s無法進行遊戲，請離開本桌。" : "%s因%s，請離開本桌。",
            name.c_str(), reasonText.c_str());
    } else if (l->reason == 1 || l->reason == 3) {
        std::snprintf(buf, sizeof buf, "因%s。", reasonText.c_str());
    } else if (l->reason == 2) {
        std::snprintf(buf, sizeof buf, "%s。", reasonText.c_str());
    } else {
        buf[0] = '\0';
        line = false;
    }
    const std::string text = NoticePrefix() + buf;
    if (line && m_FlagCtrl.IsFalse(FLAG_LIMITOUT) && m_FlagCtrl.IsFalse(FLAG_ANONYMOUS))
        LogMessage(text.c_str(), kBoardNotice);
    if (l->freeid != m_MyFreeID) return;
    if (m_pDealCtrl.Get()) m_pDealCtrl->Hide();
    RemoveTimedAction(&CMainFrame::SpecialHandEffect);
    RemoveTimedAction(&CMainFrame::UpdateDealCtrl2);
    if (m_pBetDlg.Get()) m_pBetDlg->Hide();
    if (m_pChipDlg.Get()) m_pChipDlg->Hide();
    for (auto& row : m_pSeatCards)
        if (row.Get()) row->Hide();
    if (m_pBankerCards.Get()) m_pBankerCards->Hide();
    if (m_pExitDlg.Get()) m_pExitDlg->ShowShoe(false);
    if (m_pTimeInfoDlg.Get()) m_pTimeInfoDlg->HideLimitPanel();
    m_FlagCtrl.On(FLAG_LIMITOUT);
    m_FlagCtrl.On(13);
    CloseMsgBox("LIMITOUT");
    // A reason without a line of its own still tells the member why the table closes.
    MessageBox(line ? text.c_str() : NoticePrefix().c_str(), plat::box::kIconWarning);
    m_FlagCtrl.Off(FLAG_INROUND);
    CloseWindow("SessionEvent() <LIMITOUT_NORMAL>");
}

void CMainFrame::OnChat(const GameMessage& m) {
    if (m_FlagCtrl.IsTrue(FLAG_LIMITOUT) || m_FlagCtrl.IsTrue(FLAG_ANONYMOUS)) return;
    auto c = ScChat::Parse(m);
    if (!c) return;
    std::string name = NameOf(c->freeid);
    if (name.empty()) return;
    std::string text = IsIgnored(c->freeid) ? "....." : c->text;
    char prefix[128];
    std::snprintf(prefix, sizeof prefix, "[%s]: ", name.c_str());
    LogMessage((prefix + text).c_str(), kBoardChat);
    const SystemSetting* setting = m_pSystemSetting.Get();
    const int seat = SeatShowing(c->freeid);
    if (setting && setting->Bubble && IsSeatedPlayer(c->freeid) && seat >= 0 &&
        m_pPhraseCtrl.Get()) {
        m_pPhraseCtrl->SetBubbleText(seat, text.c_str());
        m_pPhraseCtrl->ShowBubble(seat, 0);
    }
}

int CMainFrame::SeatShowing(int freeid) const {
    for (int seat = 0; seat < 4; ++seat)
        if (freeid > 0 && m_SeatShown[seat] == freeid) return seat;
    return -1;
}

bool CMainFrame::IsSeatedPlayer(int freeid) const {
    auto type = m_PlayerType.find(freeid);
    return type != m_PlayerType.end() && type->second == SEATED;
}

void CMainFrame::OnEmotion(const ScEmotion& e) {
    const SystemSetting* setting = m_pSystemSetting.Get();
    if (NameOf(e.freeid).empty() || !setting || !setting->Picture || !IsSeatedPlayer(e.freeid))
        return;
    const int seat = SeatShowing(e.freeid);
    EmotionCtrl* emotion = m_pEmotionCtrl.Get();
    if (seat < 0 || !emotion || emotion->IsBusy(seat)) return;
    if (IsIgnored(e.freeid))
        emotion->Show(seat, 0xffff, nullptr);
    else
        emotion->Show(seat, e.number, e.text.c_str());
    emotion->SetBusy(seat);
    PlayEmotionSound(seat, "sound//pk_emotion.wav");
}

void CMainFrame::OnMiracle(const ScMiracle& mi) {
    const SystemSetting* setting = m_pSystemSetting.Get();
    if (NameOf(mi.freeid).empty() || !setting || !setting->Picture) return;
    if (IsIgnored(mi.freeid) || !IsSeatedPlayer(mi.freeid)) return;
    const int seat = SeatShowing(mi.freeid);
    MiracleCtrl* miracle = m_pMiracleCtrl.Get();
    if (seat < 0 || !miracle || miracle->IsBusy(seat)) return;
    miracle->Show(seat, mi.number);
    const char* sound = miracle->GetSoundName(mi.number);
    if (sound && *sound) PlayMiracleSound(seat, sound);
    miracle->SetBusy(seat);
}

bool CMainFrame::IsOwnAuto(int seat, int freeid) const {
    const int seated = g_ServerInfo.IsOnePlayerTable() ? 2 : seat;
    return freeid == m_MyFreeID && IsPlayerSeat(seated) &&
           g_SeatCtrl.SeatedPlayerID[seated] == freeid;
}

void CMainFrame::OnAuto(const GameMessage& m) {
    auto a = ScAuto::Parse(m);
    if (!a) return;
    int seat = a->seat;
    bool own = IsOwnAuto(seat, a->freeid);
    std::string name = IsPlayerSeat(seat) ? NameOf(m_SeatToFreeID[seat]) : std::string();
    auto line = [&](const char* onOff) {
        if (m_FlagCtrl.IsTrue(FLAG_LIMITOUT)) return;
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s %s%s功能。", name.c_str(), onOff, "代打");
        LogMessage((NoticePrefix() + buf).c_str(), kBoardNotice);
    };
    // The pinch mark needs a seat; a message without one still turns the member's auto-play.
    EffectCtrl* effect = IsPlayerSeat(seat) ? m_pEffectCtrl.Get() : nullptr;
    Function* function = m_pFunction.Get();
    auto autoPlayOn = [&] {
        if (function) {
            function->SetAutoPlayButton(false, function->IsAutoPlayEnabled());
            function->SetAutoPlayOnButton(true, true);
            function->SetAutoPlayCount(a->dealsLeft);
            function->ShowAutoPlayCount(true);
            function->ShowReserve();
            function->DisableReserve();
        }
        if (m_pAutoSelect.Get()) m_pAutoSelect->HideAll();
    };
    auto autoPlayOff = [&](bool buttonEnabled) {
        if (!function) return;
        function->SetAutoPlayButton(true, buttonEnabled);
        function->SetAutoPlayOnButton(false, function->IsAutoPlayOnEnabled());
        function->ShowAutoPlayCount(false);
        function->ShowReserve();
    };
    if (own) {
        if (a->mode == AUTO_DISABLE) {
            m_FlagCtrl.Off(FLAG_SPECTATOR);
            m_FlagCtrl.Off(FLAG_AUTOPLAY);
            if (effect) effect->ClearPinch(seat);
            autoPlayOff(true);
            if (function) {
                const bool betSent = m_FlagCtrl.IsTrue(FLAG_BETSENT);
                if (m_ServerPhase <= PHASE_BETTING && !betSent) {
                    if (a->state == 0) function->EnableReserve();
                } else {
                    const bool bet = g_ServerInfo.IsOnePlayerTable()
                                         ? seat == 2 && g_SeatCtrl.AnyBet()
                                         : IsPlayerSeat(seat) && g_SeatCtrl.HasBet(seat);
                    if (bet || betSent)
                        function->DisableReserve();
                    else
                        function->EnableReserve();
                }
            }
            line("關閉");
        } else if (a->mode == AUTO_ENABLE) {
            m_FlagCtrl.On(FLAG_AUTOPLAY);
            if (effect) effect->SetPinch(seat);
            autoPlayOn();
            line("開啟");
            if (m_ServerPhase == PHASE_BETTING && m_pBetDlg.Get()) m_pBetDlg->Hide();
            if ((m_ServerPhase == PHASE_QUERING_INSUR || m_ServerPhase == PHASE_QUERING_INSUR2 ||
                 m_ServerPhase == PHASE_PLAYING) &&
                m_pInsuranceDlg.Get() && !m_pInsuranceDlg->hidden)
                m_pInsuranceDlg->Hide();
        } else if (a->mode == AUTO_FAIL) {
            if (a->state == 0) {
                m_FlagCtrl.Off(FLAG_AUTOPLAY);
                if (effect) effect->ClearPinch(seat);
                autoPlayOff(false);
                if (function) {
                    if (m_ServerPhase <= PHASE_BETTING)
                        function->EnableReserve();
                    else
                        function->DisableReserve();
                }
            } else if (a->state == 1) {
                m_FlagCtrl.On(FLAG_AUTOPLAY);
                if (effect) effect->SetPinch(seat);
                autoPlayOn();
            }
        }
        return;
    }
    // Another player's seat: its mark and its name need the seat.
    if (!IsPlayerSeat(seat)) return;
    if (a->mode == AUTO_DISABLE) {
        if (effect) effect->ClearPinch(seat);
        line("關閉");
    } else if (a->mode == AUTO_ENABLE) {
        if (effect) effect->SetPinch(seat);
        line("開啟");
    } else if (a->mode == AUTO_FAIL && effect) {
        if (a->dealsLeft == 1) effect->SetPinch(seat);
        if (a->dealsLeft == 0) effect->ClearPinch(seat);
    }
}

// ---- Players, seats and records ----

void CMainFrame::QueryBasic(int freeid) {
    if (FormatUserRecordQuery(m_StrBuf, freeid)) SendToServer();
}

void CMainFrame::PlayerList(const ScPlayerList& m) {
    const int gamers = static_cast<int>(m.players.size());
    m_PlayerCount.Set(gamers, 0, 0);
    for (const auto& p : m.players) {
        m_FreeIDToName[p.freeid] = p.name;
        m_FreeIDToRestricted[p.freeid] = p.restricted;
        m_FreeIDToDB[p.freeid] = PlayerRecord{};
        m_FreeIDToIgnore[p.freeid] = m_RogueSet.count(p.freeid) != 0;
        m_FreeIDToTone[p.freeid] = 0;
        // Every listed entry is within the gamer count the list carries.
        m_PlayerType[p.freeid] = GAMER;
        QueryBasic(p.freeid);
    }
}

void CMainFrame::PlayerJoin(int freeid, const std::string& name, int type, bool restricted) {
    if (freeid != m_MyFreeID) {
        m_FreeIDToName[freeid] = name;
        m_PlayerType[freeid] = type;
        m_PlayerCount.Add(type);
        PlayerRecord& record = m_FreeIDToDB[freeid] = PlayerRecord{};
        m_FreeIDToIgnore[freeid] = m_RogueSet.count(freeid) != 0;
        m_FreeIDToTone[freeid] = 0;
        if (type == GAMER || type == VIEWER) QueryBasic(freeid);
        if (type == BOT) {
            record.basicReceived.on();
            record.recordReceived.on();
        }
        m_FreeIDToRestricted[freeid] = restricted;
    }
    if (m_pExitDlg.Get()) m_pExitDlg->EnableButton(true);
    if (restricted || m_FlagCtrl.IsTrue(FLAG_LIMITOUT) || m_FlagCtrl.IsTrue(FLAG_ANONYMOUS)) return;
    char buf[256];
    if (type == VIEWER)
        std::snprintf(buf, sizeof buf, "%s 加入%s。", name.c_str(), "觀局");
    else
        std::snprintf(buf, sizeof buf, "%s 加入。", name.c_str());
    LogMessage((NoticePrefix() + buf).c_str(), kBoardNotice);
}

void CMainFrame::PlayerLeave(int freeid, bool bot) {
    auto named = m_FreeIDToName.find(freeid);
    if (named == m_FreeIDToName.end()) return;
    if (!IsRestricted(freeid) && m_FlagCtrl.IsFalse(FLAG_LIMITOUT) &&
        m_FlagCtrl.IsFalse(FLAG_ANONYMOUS)) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s 離開。", named->second.c_str());
        LogMessage((NoticePrefix() + buf).c_str(), kBoardNotice);
    }
    auto type = m_PlayerType.find(freeid);
    int kept = type == m_PlayerType.end() ? -1 : type->second;
    m_PlayerCount.Remove(kept);
    // A viewer has no seat to clean and never stays as a bot: it is forgotten.
    if (kept != VIEWER) {
        if (freeid == m_MyFreeID && OwnType() != VIEWER && OwnType() != GM) CleanAllInfoDlg();
        if (bot) {
            auto record = m_FreeIDToDB.find(freeid);
            if (record != m_FreeIDToDB.end()) record->second.botFlag.on();
            m_PlayerCount.Add(BOT);
            m_PlayerType[freeid] = BOT;
            return;
        }
    }
    // Everything kept for the player goes; a later join starts afresh.
    m_FreeIDToName.erase(freeid);
    m_PlayerType.erase(freeid);
    m_FreeIDToDB.erase(freeid);
    m_FreeIDToIgnore.erase(freeid);
    m_FreeIDToRestricted.erase(freeid);
    m_FreeIDToTone.erase(freeid);
    m_FreeIDToAvatarList.erase(freeid);
    m_FreeIDToAvatarReady.erase(freeid);
}

void CMainFrame::UserBasic(const ScUserBasic& m) {
    auto record = m_FreeIDToDB.find(m.freeid);
    if (record == m_FreeIDToDB.end()) return;
    record->second.ApplyBasic(m);
    m_FreeIDToTone[m.freeid] = m.tone;
    if (record->second.IsComplete()) FillSeatInfo(m.freeid);

    // The avatar list: the library answers at once or posts UM_GETAVATARLIST later.
    std::vector<char>& list = AvatarBuffer(m.freeid);
    m_FreeIDToAvatarReady[m.freeid] = false;
    const AvatarFunctions& avatar = Avatar();
    if (!avatar.GetAvatarListPost) return;
    const std::string id = std::to_string(m.freeid);
    if (avatar.GetAvatarListPost(id.c_str(), list.data(), kAvatarListBytes - 1, m_hWnd,
                                 UM_GETAVATARLIST, 0) != 0) {
        list[kAvatarListBytes - 1] = '\0';
        SetInfoAvatar(m.freeid, list.data());
        m_FreeIDToAvatarReady[m.freeid] = true;
    }
}

std::vector<char>& CMainFrame::AvatarBuffer(int freeid) {
    std::vector<char>& list = m_FreeIDToAvatarList[freeid];
    if (list.size() != kAvatarListBytes) {
        list.assign(kAvatarListBytes, '\0');
        m_FreeIDToAvatarReady[freeid] = false;
    }
    return list;
}

plat::LResult CMainFrame::GetPosAvatarList(plat::WParam wparam, plat::LParam lparam) {
    if (wparam == 0) return 0;
    // Free ids are 32-bit; anything else in lParam is no player of this table.
    if (lparam < 0 || lparam > 0x7FFFFFFF) return -1;
    const int freeid = static_cast<int>(lparam);
    std::vector<char>& list = AvatarBuffer(freeid);
    const AvatarFunctions& avatar = Avatar();
    const std::string id = std::to_string(freeid);
    if (avatar.GetAvatarList &&
        avatar.GetAvatarList(id.c_str(), list.data(), kAvatarListBytes - 1, 0) != 0) {
        list[kAvatarListBytes - 1] = '\0';
        SetInfoAvatar(freeid, list.data());
        m_FreeIDToAvatarReady[freeid] = true;
    }
    return -1;
}

void CMainFrame::SetInfoAvatar(int freeid, const char* list) {
    if (!list) return;
    // The list's first word is the free id; the rest describes the avatar.
    WordReader words(list);
    words.Next();
    const std::string description(words.Remainder());
    if (m_FlagCtrl.IsTrue(FLAG_ANONYMOUS)) return;
    for (int seat = 0; seat < 4; ++seat)
        if (m_SeatShown[seat] == freeid && m_pInfoDialog[seat].Get()) {
            m_pInfoDialog[seat]->SetAvatar(description.c_str());
            SetAvatarAction(seat);
        }
}

void CMainFrame::UserRecord(const ScUserRecord& m) {
    auto record = m_FreeIDToDB.find(m.freeid);
    if (record == m_FreeIDToDB.end()) return;
    record->second.ApplyRecord(m);
    if (record->second.IsComplete() && g_SeatCtrl.SeatOf(m.freeid) >= 0) FillSeatInfo(m.freeid);
    JoinButtonRule();
}

void CMainFrame::FillSeatInfo(int freeid) {
    int seat = g_SeatCtrl.SeatOf(freeid);
    if (!IsPlayerSeat(seat)) return;
    auto record = m_FreeIDToDB.find(freeid);
    if (record == m_FreeIDToDB.end()) return;
    InfoDialog* panel = m_pInfoDialog[seat].Get();
    m_SeatShown[seat] = freeid;
    m_SeatFilled[seat] = true;
    if (panel) {
        panel->m_FreeID = freeid;
        panel->m_bFilled = 1;
    }
    if (m_FlagCtrl.IsTrue(FLAG_ANONYMOUS) && seat != 0) {
        if (panel) panel->HideInfo();
        return;
    }
    auto avatar = m_FreeIDToAvatarList.find(freeid);
    if (panel && avatar != m_FreeIDToAvatarList.end() && m_FreeIDToAvatarReady[freeid])
        SetInfoAvatar(freeid, avatar->second.data());
    if (panel) {
        panel->SetName(NameOf(freeid).c_str());
        panel->SetMoney(record->second.Money(),
                        m_FlagCtrl.IsTrue(FLAG_DEALDONE) ? m_SeatToMoneyChange[seat] : 0);
        panel->SetCaste(record->second.Caste());
    }
    if (m_ServerPhase >= PHASE_DEALING) RefreshMoney();
}

void CMainFrame::JoinButtonRule() {
    const bool gamer = OwnType() == GAMER;
    auto own = m_FreeIDToDB.find(m_MyFreeID);
    const bool maySit = gamer && own != m_FreeIDToDB.end() && own->second.IsComplete();
    const bool ownRestricted = IsRestricted(m_MyFreeID);
    for (int seat = 0; seat < 4; ++seat) {
        if (g_ServerInfo.IsOnePlayerTable() && seat != 2) continue;
        InfoDialog* panel = m_pInfoDialog[seat].Get();
        const bool seated = g_SeatCtrl.IsSeated(seat);
        const int freeid = g_SeatCtrl.SeatedPlayerID[seat];
        if (seated && freeid <= 0) CleanSeatInfo(seat);
        if (!panel) continue;
        if (!seated || freeid <= 0)
            panel->SetJoinActive(maySit);
        else if (gamer)
            panel->SetJoinActive(false);
        if (!gamer || ownRestricted) panel->SetJoinActive(false);
    }
    plat::Trace("seats: own type %d, may sit %d", OwnType(), maySit);
}

void CMainFrame::CleanSeatInfo(int seat) {
    if (!IsPlayerSeat(seat)) return;
    if (EffectCtrl* effect = m_pEffectCtrl.Get()) {
        effect->ClearPinch(seat);
        effect->ClearPause(seat);
        effect->ClearReserve(seat);
    }
    if (InfoDialog* panel = m_pInfoDialog[seat].Get()) panel->Clean();
    m_SeatFilled[seat] = false;
    m_SeatShown[seat] = 0;
}

void CMainFrame::CleanAllInfoDlg() {
    for (int seat = 0; seat < 4; ++seat)
        CleanSeatInfo(seat);
}

void CMainFrame::RefreshSeatInfo() {
    for (auto& [freeid, type] : m_PlayerType) {
        int seat = g_SeatCtrl.SeatOf(freeid);
        if (seat >= 0 && freeid > 0 && g_SeatCtrl.IsSeated(seat)) {
            type = SEATED;
            m_SeatToFreeID[seat] = freeid;
        } else if (type == SEATED) {
            type = GAMER;
        }
    }
    for (int seat = 0; seat < 4; ++seat) {
        if (g_ServerInfo.IsOnePlayerTable() && seat != 2) continue;
        const int freeid = g_SeatCtrl.SeatedPlayerID[seat];
        if (!g_SeatCtrl.IsSeated(seat) || freeid <= 0) {
            CleanSeatInfo(seat);
            continue;
        }
        if (m_SeatShown[seat] != freeid) CleanSeatInfo(seat);
        auto record = m_FreeIDToDB.find(freeid);
        if (!m_SeatFilled[seat] && record != m_FreeIDToDB.end() && record->second.IsComplete())
            FillSeatInfo(freeid);
    }
    JoinButtonRule();
}

int CMainFrame::GetMySeat() const {
    return g_SeatCtrl.SeatOf(m_MyFreeID);
}

void CMainFrame::ShowSeatPanels(bool onePlayer) {
    for (int seat = 0; seat < 4; ++seat)
        if (InfoDialog* panel = m_pInfoDialog[seat].Get()) {
            if (!onePlayer || seat == 2)
                panel->Show();
            else
                panel->Hide();
        }
}

void CMainFrame::SeatList(const ScSeatList& m) {
    if (m.layout == 1 || m.layout == 4) ShowSeatPanels(m.layout == 1);
    for (int seat = 0; seat < 4; ++seat) {
        g_SeatCtrl.bSeated[seat] = m.seated[seat] ? 1 : 0;
        g_SeatCtrl.SeatedPlayerID[seat] = m.freeid[seat];
        if (m.freeid[seat] == m_MyFreeID && m_MyFreeID > 0 && m_pFunction.Get())
            m_pFunction->EnableToolButtons(true, !m_SeatFilled[seat]);
    }
    SetReserveStatus(m.reservePhase);
    if (m.refresh == 0) RefreshSeatInfo();
    bool anyone = false;
    for (int seat = 0; seat < 4; ++seat)
        anyone = anyone || g_SeatCtrl.IsSeated(seat);
    if (!anyone) {
        if (m_pExitDlg.Get()) m_pExitDlg->ShowShoe(false);
        if (m_pTimeInfoDlg.Get() && m_pTimeInfoDlg->IsLimitIn()) StartLimitSlide(false);
        HideBanker();
    }
}

void CMainFrame::ServerInfo() {
    if (g_ServerInfo.IsOnePlayerTable()) ShowSeatPanels(true);
    if (m_pBetDlg.Get()) m_pBetDlg->SetChipSetByBaseBet();
    if (m_pTimeInfoDlg.Get()) {
        m_pTimeInfoDlg->SetLimit(g_ServerInfo.maxBet, g_ServerInfo.minBet);
        m_pTimeInfoDlg->HideLimitLabels();
    }
    if (g_ServerInfo.jackpotOn) NeedJP2Dlg();
    plat::Trace("room: %s, table %s, %d s to act, table of %d", g_ServerInfo.roomName.c_str(),
                g_ServerInfo.tableName.c_str(), g_ServerInfo.actionTime, g_ServerInfo.tableSize);
}

// ---- Round flow ----

void CMainFrame::SetServerPhase(int phase) {
    if (phase < 0) return;
    m_ServerPhase = phase;
    if (phase == PHASE_WAITJOIN) g_SeatCtrl.ClearBets();
}

void CMainFrame::SetReserveStatus(int phase) {
    if (phase < 0) return;
    Function* function = m_pFunction.Get();
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY)) {
        if (function) {
            function->ShowReserve();
            function->DisableReserve();
        }
        return;
    }
    int seat = GetMySeat();
    if (OwnType() != SEATED || seat < 0 || m_FlagCtrl.IsTrue(FLAG_RESERVED) || !function) return;
    function->ShowReserve();
    bool bet = g_ServerInfo.IsOnePlayerTable() ? (seat == 2 && g_SeatCtrl.AnyBet())
                                               : g_SeatCtrl.HasBet(seat);
    if (g_ServerInfo.IsOnePlayerTable() && seat != 2) return;
    if (bet)
        function->DisableReserve();
    else
        function->EnableReserve();
}

void CMainFrame::ShowBanker(int mode, int seat) {
    BankerDlg* banker = m_pBankerDlg.Get();
    if (mode == 2) {
        if (banker) banker->StartCountdown(g_ServerInfo.actionTime & 0xFFFF);
        plat::KillTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_INSUR);
        plat::SetTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_BET, 100);
    } else if (mode == 4) {
        if (banker) banker->StartCountdown(5);
        plat::KillTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_BET);
        plat::SetTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_INSUR, 100);
    }
    if (banker) banker->SetState(mode, seat);
}

void CMainFrame::StopBankerCountdowns() {
    plat::KillTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_BET);
    plat::KillTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_INSUR);
}

void CMainFrame::HideBanker() {
    StopBankerCountdowns();
    if (m_pBankerDlg.Get()) m_pBankerDlg->SetState(12, 0);
}

void CMainFrame::StartGame() {
    m_SeatToMoneyChange = {};
    m_CurrentMoneyValue = {};
    m_SeatToMoneyIO = {};
    m_SeatToJP = {};
    m_JackpotUnrolled = 0;
    for (int flag : {5, 17, 18, 23})
        m_FlagCtrl.Off(flag);
    if (OwnType() == GAMER) m_FlagCtrl.Off(FLAG_SPECTATOR);
    m_CurrentBGM = 0;
    std::array<int, 4> caste{};
    auto casteAt = [&](int seat) {
        int freeid = g_SeatCtrl.SeatedPlayerID[seat];
        auto record = m_FreeIDToDB.find(freeid);
        return (freeid > 0 && record != m_FreeIDToDB.end()) ? record->second.Caste() : 0;
    };
    for (int seat = 0; seat < 4; ++seat)
        caste[seat] = g_ServerInfo.IsOnePlayerTable() ? casteAt(2) : casteAt(seat);
    m_Payout.SetSeatOptions(caste[0], caste[1], caste[2], caste[3]);
}

void CMainFrame::RestartGame() {
    m_FlagCtrl.On(5);
    m_FlagCtrl.Off(FLAG_AUTOPLAY);
    m_FlagCtrl.Off(17);
    m_FlagCtrl.Off(18);
    if (EffectCtrl* effect = m_pEffectCtrl.Get())
        for (int seat = 0; seat < 4; ++seat) {
            effect->ClearPinch(seat);
            effect->ClearPause(seat);
        }
    if (m_pCurrentSeatCtrl.Get()) m_pCurrentSeatCtrl->HideCircles();
}

void CMainFrame::BettingStart() {
    if (m_pShuffleCtrl.Get()) {
        RemoveTimedAction(&CMainFrame::AnimaShuffle);
        ReleaseShuffleCtrl();
        if (m_pExitDlg.Get()) {
            m_pExitDlg->SetShoe(m_UnUsedSize);
            m_pExitDlg->ShowShoe(true);
        }
    }
    m_ServerPhase = PHASE_BETTING;
    m_FlagCtrl.Off(FLAG_BETSENT);
    if (!m_pBetDlg.Get()) LoadBetDlg();
    BetDlg* bet = m_pBetDlg.Get();
    ChipDlg* chips = m_pChipDlg.Get();
    CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get();
    if (chips) chips->ResetAll();
    m_Payout.Reset();
    for (auto& seat : m_PayoutOnTheWay)
        seat.fill(kNoPayout);
    m_FlagCtrl.On(FLAG_FIRSTINSUR);
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY) || m_FlagCtrl.IsTrue(FLAG_RESERVED)) {
        ShowBanker(1, 0);
        PlayBankerSound(0);
        if (bet) bet->Hide();
        if (chips) chips->Show();
        return;
    }
    StartLimitSlide(true);
    const int own = GetMySeat();
    if (g_ServerInfo.IsOnePlayerTable()) {
        ShowBanker(1, 0);
        PlayBankerSound(0);
        if (bet) {
            bet->SetSeat(0);
            bet->Show();
            bet->SetFinishButton(true, false);
            bet->EnableConfirm(false);
            bet->HideSelect();
            bool remembered = false;
            if (chips)
                for (int box = 0; box < 4; ++box)
                    remembered = remembered || chips->m_RecordMoney[box] != 0;
            bet->EnableRepeat(remembered);
        }
        if (chips) {
            chips->Show();
            chips->RefreshChip(-1);
        }
        if (circles) {
            circles->Show();
            circles->ShowCircle(0);
        }
        if (IsRestricted(m_MyFreeID)) {
            if (circles) circles->Hide();
            if (bet) bet->EnableChips(false);
        }
    } else if (own >= 0) {
        ShowBanker(2, own);
        PlayBankerSound(0);
        if (bet) {
            bet->SetSeat(0);
            bet->SetFinishButton(false, false);
        }
        if (chips) {
            chips->Show();
            chips->RefreshChip(-1);
        }
        if (bet) {
            bet->SetSeat(own);
            bet->Show();
            bet->EnableConfirm(false);
            bet->HideSelect();
        }
        if (circles) {
            circles->ShowCircle(own);
            circles->Show();
        }
        if (bet) {
            bet->EnableChips(true);
            bet->EnableRepeat(chips && chips->m_RecordMoney[own] > 0);
        }
    } else {
        ShowBanker(2, -1);
        PlayBankerSound(0);
        if (bet) bet->EnableChips(false);
    }
    RestoreDialogOrder();
}

void CMainFrame::BettingBet(const ScBettingBet& m) {
    if (m.freeid == m_MyFreeID) {
        if (m_FlagCtrl.IsFalse(FLAG_RESERVED) && m_pFunction.Get()) m_pFunction->DisableReserve();
        m_FlagCtrl.On(FLAG_INROUND);
        RemoveTimedAction(&CMainFrame::AnimaBetting);
        if (m_pBetDlg.Get()) m_pBetDlg->Hide();
    }
    g_SeatCtrl.SetBet(m.seat, m.bet);
    if (ChipDlg* chips = m_pChipDlg.Get(); chips && IsPlayerSeat(m.seat)) {
        chips->SetMoney(m.seat, 0, m.bet);
        chips->RefreshChip(-1);
    }
    m_Payout.SetBet(m.seat, m.bet > 0 ? m.bet : 0);
    RefreshMoney();
}

void CMainFrame::BettingFinish(const ScBettingFinish& m) {
    RemoveTimedAction(&CMainFrame::AnimaBetting);
    // The betting time is over; the banker stays as it is until the deal.
    StopBankerCountdowns();
    if (m_pCurrentSeatCtrl.Get()) m_pCurrentSeatCtrl->HideCircles();
    if (m_pBetDlg.Get()) m_pBetDlg->Hide();
    m_FlagCtrl.Off(FLAG_BETSENT);
    if (m.placed == 0) {
        for (int seat = 0; seat < 4; ++seat)
            m_Payout.SetBet(seat, 0);
        RefreshMoney();
        m_FlagCtrl.Off(FLAG_INROUND);
        return;
    }
    m_FlagCtrl.On(FLAG_INROUND);
    for (int seat = 0; seat < 4; ++seat) {
        g_SeatCtrl.SetBet(seat, m.bet[seat]);
        m_Payout.SetBet(seat, m.bet[seat] > 0 ? m.bet[seat] : 0);
    }
    if (ChipDlg* chips = m_pChipDlg.Get()) {
        for (int seat = 0; seat < 4; ++seat)
            chips->SetMoney(seat, 0, m.bet[seat]);
        chips->RefreshChip(-1);
        chips->Show();
    }
    RefreshMoney();
    StartLimitSlide(false);
}

void CMainFrame::DealCard(const ScDealCard& m) {
    m_ServerPhase = PHASE_DEALING;
    if (OwnType() == GM) return;
    m_Hands = m.hands;
    m_UnUsedSize = m.shoeCount;
    m_FlagCtrl.Off(36);
    if (m.jackpotWon && g_ServerInfo.jackpotOn && IsPlayerSeat(m.winnerSeat)) {
        bool counts = g_ServerInfo.IsOnePlayerTable()
                          ? g_SeatCtrl.IsSeated(2) && g_SeatCtrl.HasBet(m.winnerSeat) &&
                                g_SeatCtrl.SeatedPlayerID[2] == m.winnerFreeid
                          : g_SeatCtrl.IsSeated(m.winnerSeat) && g_SeatCtrl.HasBet(m.winnerSeat) &&
                                g_SeatCtrl.SeatedPlayerID[m.winnerSeat] == m.winnerFreeid;
        if (counts) {
            m_FlagCtrl.On(36);
            if (m_pSeatCards[m.winnerSeat].Get()) m_pSeatCards[m.winnerSeat]->SetJackpot();
            if (m_pJPDlg.Get()) {
                m_pJPDlg->SetAmount(m.winnerSeat, m.jackpotAmount);
                m_pJPDlg->HideSeatLines();
            }
            std::int64_t pool = static_cast<std::int64_t>(m_JackpotPool) - m.jackpotAmount;
            m_JackpotPool = static_cast<int>(pool < 1000000 ? 1000000 : pool);
            // The roll brings the win into the seat's money (a one-player table keeps it on
            // seat 2). When nothing will roll it (no jackpot display, or no deal to reach the
            // winning card), it is the seat's at once, as the roll would make it.
            m_JackpotBox = g_ServerInfo.IsOnePlayerTable() ? 2 : m.winnerSeat;
            m_JackpotUnrolled = m.jackpotAmount > 0 ? m.jackpotAmount : 0;
            if (!(m_pJPDlg.Get() && m_pDealCtrl.Get())) BookUnrolledJackpot();
            if (g_ServerInfo.IsOnePlayerTable() &&
                FormatJackpotWin(m_StrBuf, m.winnerFreeid, m.jackpotAmount, m.winnerSeat,
                                 NameOf(m.winnerFreeid)))
                SendToServer();
        }
    }
    if (DealCtrl2* deal = m_pDealCtrl.Get()) {
        deal->ClearDealItemList();
        deal->AddDealItem(-1, 5, 0, 0);  // the burn card
    }
    for (std::size_t round = 0; round < 2; ++round) {
        for (int seat = 0; seat < 4; ++seat)
            for (int group = 0; group < HandRecord::kGroups; ++group)
                if (m.hands[seat].group[group].size() > round)
                    QueueCard(m.hands[seat].group[group][round], seat, group, 0, SC_DEALCARD);
        if (m.hands[kBankerSeat].group[0].size() > round)
            QueueCard(m.hands[kBankerSeat].group[0][round], kBankerSeat, 0, 0, SC_DEALCARD);
    }
    ShowBanker(3, 0);
    PlayBankerSound(1);
    m_DealBusy = true;
    AwaitDeal(SC_DEALCARD, -1, -1);
}

void CMainFrame::FinishDeal() {
    m_FlagCtrl.On(FLAG_DEALDONE);
    m_FlagCtrl.On(2);
    m_DealBusy = false;
    int msg = 0;
    if (DealCtrl2* deal = m_pDealCtrl.Get()) {
        deal->CompleteAllDealItem();
        msg = deal->GetDealMsg();
        deal->ClearDealMsg();
    }
    DealComplete(msg, -1, -1);
}

void CMainFrame::DealComplete(int messageId, int seat, int group) {
    const int own = GetMySeat();
    bool formatted = false;
    switch (messageId) {
        case SC_DEALCARD:
            // A win whose card never made the jackpot hand (the server's finish put the cards
            // down, or the hand was no blackjack) is not lost.
            BookUnrolledJackpot();
            formatted = FormatFinishDeal(m_StrBuf, own);
            break;
        case SC_HIT:
            formatted = FormatHitReply(m_StrBuf, own);
            break;
        case SC_SPLIT:
            formatted = FormatSplitReply(m_StrBuf, own);
            break;
        case SC_HIT_STAND:
            formatted = FormatHitStandReply(m_StrBuf, own);
            break;
        case SC_DOUBLE:
            formatted = FormatDoubleReply(m_StrBuf, own);
            break;
        default:
            break;
    }
    if (formatted) SendToServer();
    if (messageId == SC_HIT || messageId == SC_DOUBLE) CheckHandEnd(seat, group);
    m_FlagCtrl.On(FLAG_DEALDONE);
    m_FlagCtrl.On(2);
    m_DealBusy = false;
}

void CMainFrame::CheckHandEnd(int seat, int group) {
    if (!IsPlayerSeat(seat) || !IsPlayedGroup(group)) return;
    int hard = 0, soft = 0;
    const Hand hand = m_Hands[seat].Cards(group);
    HandTotal(hand, hard, soft);
    SeatCards* row = m_pSeatCards[seat].Get();
    if (hard > 21 && soft > 21) {
        plat::Trace("seat %d group %d busts", seat, group);
        if (row) row->InitAnimaClean(plat::NowMs(), 0);
        if (ChipDlg* chips = m_pChipDlg.Get()) {
            chips->SetAnimaChip_P2B(seat, group, chips->m_Money[seat][group], -1);
            AddTimedAction(&CMainFrame::AnimaChip_P2B, kChipGap, 3);
        }
    } else {
        if ((hand.size() == 5 || IsTripleSeven(hand)) && row) row->InitAnimaClean(plat::NowMs(), 0);
    }
    if (row) row->ResetSplitCards();
}

void CMainFrame::WaitJoin() {
    m_ServerPhase = PHASE_WAITJOIN;
    RemoveTimedAction(&CMainFrame::AnimaWinLose);
    for (auto& row : m_pSeatCards)
        if (row.Get()) {
            row->HideGroupScore(0);
            row->HideGroupScore(1);
            row->ResetScore();
        }
    if (m_pBetDlg.Get()) m_pBetDlg->Hide();
    if (m_pChipDlg.Get()) m_pChipDlg->ResetAll();
    for (auto& row : m_pSeatCards)
        if (row.Get()) row->ClearHand();
    CollectBankerCards();
    for (auto& hand : m_Hands)
        hand.Reset();
    // The round is settled: each seat's money becomes its record's, the hands the display
    // did not reach and the payouts whose chips were still on their way included.
    BookPayoutsOnTheWay();
    BookPendingHands();
    RefreshMoney();
    WriteBackMoney();
    m_Payout.Reset();
    if (m_pCurrentSeatCtrl.Get()) m_pCurrentSeatCtrl->HideCircles();
    HideBanker();
    if (m_pJPDlg.Get()) m_pJPDlg->HideSeatLines();
}

void CMainFrame::Reserve(const ScReserve& m) {
    if (m.freeid == m_MyFreeID && m.kind >= 0 && m.kind <= 3) {
        bool reserved = m.kind == 1 || (m.kind == 2 && m.state == 1);
        Function* function = m_pFunction.Get();
        ChipDlg* chips = m_pChipDlg.Get();
        auto clearChips = [&](int seat) {
            if (!chips) return;
            chips->SetMoney(seat, 0, 0);
            chips->RefreshChip(-1);
        };
        if (reserved) {
            m_FlagCtrl.On(FLAG_RESERVED);
            if (function) {
                function->ShowReserveCancel();
                function->EnableReserve();
                function->EnableAutoPlayButton(false);
            }
            if (m.kind == 1) {
                // A seat outside 0..3 has no bet to clear; the rest holds all the same.
                if (IsPlayerSeat(m.seat)) {
                    clearChips(m.seat);
                    m_Payout.SetBet(m.seat, 0);
                    RefreshMoney();
                }
                if (m_ServerPhase == PHASE_BETTING) {
                    RemoveTimedAction(&CMainFrame::AnimaBetting);
                    if (m_pBetDlg.Get()) m_pBetDlg->Hide();
                    if (m_pCurrentSeatCtrl.Get()) m_pCurrentSeatCtrl->HideCircles();
                    HideBanker();
                    // The four boxes of a one-player table are one player's bet.
                    if (g_ServerInfo.IsOnePlayerTable()) {
                        for (int box = 0; box < 4; ++box) {
                            clearChips(box);
                            m_Payout.SetBet(box, 0);
                        }
                        RefreshMoney();
                    }
                }
                if (g_ServerInfo.IsOnePlayerTable() && m_pCurrentSeatCtrl.Get())
                    m_pCurrentSeatCtrl->HideCircles();
            }
        } else {
            m_FlagCtrl.Off(FLAG_RESERVED);
            if (function) {
                function->ShowReserve();
                function->EnableAutoPlayButton(true);
                if (m.allowed != 0)
                    function->EnableReserve();
                else
                    function->DisableReserve();
            }
        }
    }
    EffectCtrl* effect = m_pEffectCtrl.Get();
    if (!effect || !IsPlayerSeat(m.seat)) return;
    if (m.kind == 1 || (m.kind == 2 && m.allowed == 1))
        effect->SetReserve(m.seat, 300);
    else if (m.kind == 0 || m.kind == 2 || m.kind == 3 || m.kind == 4)
        effect->ClearReserve(m.seat);
}

void CMainFrame::ShowActionBubble(int seat, const char* text) {
    const int at = g_ServerInfo.IsOnePlayerTable() ? 2 : seat;
    if (!IsPlayerSeat(seat) || !m_pPhraseCtrl.Get()) return;
    m_pPhraseCtrl->SetBubbleText(at, text);
    m_pPhraseCtrl->ShowBubble(at, 1);
}

PlayerRecord* CMainFrame::SeatedRecord(int seat) {
    if (!g_SeatCtrl.IsSeated(seat)) return nullptr;
    const int freeid = g_SeatCtrl.SeatedPlayerID[seat];
    auto it = m_FreeIDToDB.find(freeid);
    return (freeid > 0 && it != m_FreeIDToDB.end()) ? &it->second : nullptr;
}

void CMainFrame::Calculate_MoneyIO() {
    if (g_ServerInfo.IsOnePlayerTable()) {
        if (PlayerRecord* r = SeatedRecord(2))
            m_SeatToMoneyIO[2] = r->Money() + m_Payout.TableBalance();
        return;
    }
    for (int seat = 0; seat < 4; ++seat)
        if (PlayerRecord* r = SeatedRecord(seat))
            m_SeatToMoneyIO[seat] = r->Money() + m_Payout.SeatBalance(seat);
}

void CMainFrame::RefreshSeat_MoneyIO() {
    for (int seat = 0; seat < 4; ++seat)
        if (InfoDialog* panel = m_pInfoDialog[seat].Get(); panel && g_SeatCtrl.IsSeated(seat))
            panel->SetMoney(ClampMoney(m_SeatToMoneyIO[seat] + m_SeatToJP[seat]), 0);
}

void CMainFrame::RefreshMoney() {
    Calculate_MoneyIO();
    RefreshSeat_MoneyIO();
}

void CMainFrame::WriteBackMoney() {
    // The money just computed, with the round's jackpot on top.
    auto write = [&](int seat, std::int64_t jackpot) {
        PlayerRecord* r = SeatedRecord(seat);
        if (!r) return false;
        m_SeatToMoneyIO[seat] += jackpot;
        r->SetMoney(ClampMoney(m_SeatToMoneyIO[seat]));
        return true;
    };
    if (g_ServerInfo.IsOnePlayerTable()) {
        std::int64_t jackpot = 0;
        for (int box : m_SeatToJP)
            jackpot += box;
        // Without seat 2's record nothing is written and nothing is cleared.
        if (!write(2, jackpot)) return;
    } else {
        for (int seat = 0; seat < 4; ++seat)
            write(seat, m_SeatToJP[seat]);
    }
    m_CurrentMoneyValue = {};
    m_SeatToMoneyChange = {};
    m_SeatToMoneyIO = {};
    m_SeatToJP = {};
    m_Payout.Reset();
}

// Players and seats at the frame: the players' records (list, join, leave, basic data and
// record), the seat table and the room's record, the seat panels with their avatars, caste
// badges and seat marks, and the join-seat buttons.
#include <cstdio>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "OutsideLibs.h"
#include "picture/wad.h"
#include "plat/msgbox.h"
#include "plat/trace.h"

namespace {

// The gap that SetAvatarAction schedules each seat's avatar tick with.
constexpr std::uint16_t kAvatarGap = 40;

}  // namespace

// ---- Who is who ----

int CMainFrame::GetMySeat() const {
    // SeatOf gives a negative seat when the member is not seated, which is how OnUserRecord and
    // RefreshSeatInfo read its result.
    return g_SeatCtrl.SeatOf(m_MyFreeID);
}

// ---- Players and their records ----

void CMainFrame::QueryBasic(int freeid) {
    // FormatUserRecordQuery writes into m_StrBuf, the frame's one outgoing buffer, and
    // SendToServer sends that buffer. So nothing is sent when formatting fails, and the request
    // must go out before anything else formats into m_StrBuf.
    if (FormatUserRecordQuery(m_StrBuf, freeid)) SendToServer();
}

// Each listed player gets a fresh empty record and then a basic query. Their seat panels wait
// until OnUserBasic and OnUserRecord have both answered and the record is complete. Ids that are
// missing from the list are left in the maps as they were.
void CMainFrame::OnPlayerList(const GameMessage& m) {
    auto l = ScPlayerList::Parse(m);
    if (!l) return;
    const int gamers = static_cast<int>(l->players.size());
    // The list's size becomes the first count and the other two counts are zeroed, so the count is
    // replaced rather than added to.
    m_PlayerCount.Set(gamers, 0, 0);
    for (const auto& p : l->players) {
        m_FreeIDToName[p.freeid] = p.name;
        m_FreeIDToRestricted[p.freeid] = p.restricted;
        m_FreeIDToDB[p.freeid] = PlayerRecord{};
        // The ignore flag comes from m_RogueSet, so a player who was ignored before is ignored
        // again whenever they are listed or rejoin.
        m_FreeIDToIgnore[p.freeid] = m_RogueSet.count(p.freeid) != 0;
        m_FreeIDToTone[p.freeid] = 0;
        // Every listed entry is within the gamer count the list carries.
        m_PlayerType[p.freeid] = GAMER;
        QueryBasic(p.freeid);
    }
}

// The member's own join skips the bookkeeping. It still enables the exit dialog's button and may
// still post the join notice.
void CMainFrame::OnPlayerJoin(const GameMessage& m) {
    auto j = ScPlayerJoin::Parse(m);
    if (!j) return;
    const int freeid = j->freeid, type = j->type;
    const bool restricted = j->restricted;
    const std::string& name = j->name;
    if (freeid != m_MyFreeID) {
        m_FreeIDToName[freeid] = name;
        m_PlayerType[freeid] = type;
        m_PlayerCount.Add(type);
        // The record is reset to a default and bound by reference, so the bot branch below marks
        // the map's own entry.
        PlayerRecord& record = m_FreeIDToDB[freeid] = PlayerRecord{};
        m_FreeIDToIgnore[freeid] = m_RogueSet.count(freeid) != 0;
        m_FreeIDToTone[freeid] = 0;
        // Bots get no query. Both of their received marks are set at once, because no reply will
        // ever come to set them.
        if (type == GAMER || type == VIEWER) QueryBasic(freeid);
        if (type == BOT) {
            record.basicReceived.on();
            record.recordReceived.on();
        }
        m_FreeIDToRestricted[freeid] = restricted;
    }
    IfLoaded(m_pExitDlg, &ExitDlg::EnableButton, true);
    // No notice is posted for a restricted player, or while the limit-out or anonymous flag is on.
    if (restricted || m_FlagCtrl.IsTrue(FLAG_LIMITOUT) || m_FlagCtrl.IsTrue(FLAG_ANONYMOUS)) return;
    // snprintf cuts the notice at 255 bytes, so a very long name is shortened rather than
    // overflowing the buffer.
    char buf[256];
    if (type == VIEWER)
        std::snprintf(buf, sizeof buf, "%s 加入%s。", name.c_str(), "觀局");
    else
        std::snprintf(buf, sizeof buf, "%s 加入。", name.c_str());
    LogMessage((NoticePrefix() + buf).c_str(), kBoardNotice);
}

// A leave for an id with no name entry changes nothing, not even the player count.
void CMainFrame::OnPlayerLeave(const GameMessage& m) {
    auto l = ScPlayerLeave::Parse(m);
    if (!l) return;
    const int freeid = l->freeid;
    const bool bot = l->stayAsBot;
    auto named = m_FreeIDToName.find(freeid);
    if (named == m_FreeIDToName.end()) return;
    if (!IsRestricted(freeid) && m_FlagCtrl.IsFalse(FLAG_LIMITOUT) &&
        m_FlagCtrl.IsFalse(FLAG_ANONYMOUS)) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s 離開。", named->second.c_str());
        LogMessage((NoticePrefix() + buf).c_str(), kBoardNotice);
    }
    auto type = m_PlayerType.find(freeid);
    // A player with no type entry is removed as -1. Since -1 is not VIEWER, such a player still
    // goes through the seated-player branch below.
    int kept = type == m_PlayerType.end() ? -1 : type->second;
    m_PlayerCount.Remove(kept);
    // A viewer has no seat to clean and never stays as a bot: it is forgotten.
    if (kept != VIEWER) {
        // When the member leaves as anything but a viewer or GM, every seat panel is cleaned.
        if (freeid == m_MyFreeID && OwnType() != VIEWER && OwnType() != GM) CleanAllInfoDlg();
        if (bot) {
            auto record = m_FreeIDToDB.find(freeid);
            // The bot mark is set only when a record exists. The player keeps every map entry and
            // moves from their old count to the bot count.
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

// Replies for ids with no record (never listed or joined, or already gone) are dropped.
// FillSeatInfo itself returns when the player holds no seat.
void CMainFrame::OnUserBasic(const GameMessage& message) {
    auto basic = ScUserBasic::Parse(message);
    if (!basic) return;
    const ScUserBasic& m = *basic;
    auto record = m_FreeIDToDB.find(m.freeid);
    if (record == m_FreeIDToDB.end()) return;
    record->second.ApplyBasic(m);
    m_FreeIDToTone[m.freeid] = m.tone;
    if (record->second.IsComplete()) FillSeatInfo(m.freeid);

    // The avatar list: the library answers at once or posts UM_GETAVATARLIST later.
    std::vector<char>& list = AvatarBuffer(m.freeid);
    // The ready flag is cleared first, so FillSeatInfo never shows an older list while a new one
    // is still pending.
    m_FreeIDToAvatarReady[m.freeid] = false;
    const AvatarFunctions& avatar = Avatar();
    // Without the posting function the list stays not ready, and panels show no avatar.
    if (!avatar.GetAvatarListPost) return;
    const std::string id = std::to_string(m.freeid);
    if (avatar.GetAvatarListPost(id.c_str(), list.data(), kAvatarListBytes - 1, m_hWnd,
                                 UM_GETAVATARLIST, 0) != 0) {
        // The terminator is forced, so the buffer reads as a C string even if the library filled
        // all of it.
        list[kAvatarListBytes - 1] = '\0';
        SetInfoAvatar(m.freeid, list.data());
        m_FreeIDToAvatarReady[m.freeid] = true;
    }
}

// JoinButtonRule runs after every record reply, because the member's own complete record is one
// condition for enabling the join buttons.
void CMainFrame::OnUserRecord(const GameMessage& message) {
    auto parsed = ScUserRecord::Parse(message);
    if (!parsed) return;
    const ScUserRecord& m = *parsed;
    auto record = m_FreeIDToDB.find(m.freeid);
    if (record == m_FreeIDToDB.end()) return;
    record->second.ApplyRecord(m);
    if (record->second.IsComplete() && g_SeatCtrl.SeatOf(m.freeid) >= 0) FillSeatInfo(m.freeid);
    JoinButtonRule();
}

// ---- Seats and the room ----

void CMainFrame::OnSeatList(const GameMessage& message) {
    auto list = ScSeatList::Parse(message);
    if (!list) return;
    const ScSeatList& m = *list;
    // Layout 1 shows only seat 2's panel and layout 4 shows all four. Any other layout leaves the
    // panels as they are.
    if (m.layout == 1 || m.layout == 4) ShowSeatPanels(m.layout == 1);
    for (int seat = 0; seat < 4; ++seat) {
        g_SeatCtrl.bSeated[seat] = m.seated[seat] ? 1 : 0;
        g_SeatCtrl.SeatedPlayerID[seat] = m.freeid[seat];
        // Only the member's own seat touches the tool bar. This needs a positive member id and a
        // loaded tool bar.
        if (m.freeid[seat] != m_MyFreeID || m_MyFreeID <= 0 || !m_pFunction.Get()) continue;
        // Once the member's panel is filled, auto-play and reserve are the round's to switch:
        // a seat list (another member sitting down) leaves them as they are.
        if (m_SeatFilled[seat])
            m_pFunction->EnableFourTools(true);
        else
            m_pFunction->EnableToolButtons(true, true);
    }
    SetReserveStatus(m.reservePhase);
    // Only a refresh value of 0 rebuilds the panels. Any other value just updates the seat table.
    if (m.refresh == 0) RefreshSeatInfo();
    bool anyone = false;
    for (int seat = 0; seat < 4; ++seat)
        anyone = anyone || g_SeatCtrl.IsSeated(seat);
    // An empty table hides the shoe and the banker, and slides the limit out if it is showing.
    if (!anyone) {
        IfLoaded(m_pExitDlg, &ExitDlg::ShowShoe, false);
        if (m_pTimeInfoDlg.Get() && m_pTimeInfoDlg->IsLimitIn()) StartLimitSlide(false);
        HideBanker();
    }
}

// Widgets that are not loaded skip their part. A one-player table shows only seat 2's panel
// whatever the seat list said.
void CMainFrame::OnServerInfo(const GameMessage& m) {
    auto i = ScServerInfo::Parse(m);
    if (!i) return;
    g_ServerInfo.Store(*i);
    IfLoaded(m_pBankerDlg, &BankerDlg::SetDealerSet, g_ServerInfo.dealerSet);
    if (g_ServerInfo.IsOnePlayerTable()) ShowSeatPanels(true);
    IfLoaded(m_pBetDlg, &BetDlg::SetChipSetByBaseBet);
    if (m_pTimeInfoDlg.Get()) {
        m_pTimeInfoDlg->SetLimit(g_ServerInfo.maxBet, g_ServerInfo.minBet);
        m_pTimeInfoDlg->HideLimitLabels();
    }
    if (g_ServerInfo.jackpotOn) NeedJP2Dlg();
    plat::Trace("room: %s, table %s, %d s to act, table of %d", g_ServerInfo.roomName.c_str(),
                g_ServerInfo.tableName.c_str(), g_ServerInfo.actionTime, g_ServerInfo.tableSize);
}

// Missing panels are skipped. For example, with onePlayer true only seat 2 is shown and seats 0, 1
// and 3 are hidden; with it false all four are shown.
void CMainFrame::ShowSeatPanels(bool onePlayer) {
    for (int seat = 0; seat < 4; ++seat)
        if (InfoDialog* panel = m_pInfoDialog[seat].Get()) {
            if (!onePlayer || seat == 2)
                panel->Show();
            else
                panel->Hide();
        }
}

// First the types are fixed. A seated player becomes SEATED. A SEATED player who has lost their
// seat returns to GAMER. Other types are changed only if the player is now seated.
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
    // This only ever sets m_bMemberSeated; nothing here clears it.
    if (OwnType() == SEATED) m_bMemberSeated = true;
    for (int seat = 0; seat < 4; ++seat) {
        // On a one-player table only seat 2 is cleaned or filled.
        if (g_ServerInfo.IsOnePlayerTable() && seat != 2) continue;
        const int freeid = g_SeatCtrl.SeatedPlayerID[seat];
        if (!g_SeatCtrl.IsSeated(seat) || freeid <= 0) {
            CleanSeatInfo(seat);
            continue;
        }
        // A different player now in the seat is cleaned first. That clears m_SeatFilled, so the
        // check below fills the panel for the new player.
        if (m_SeatShown[seat] != freeid) CleanSeatInfo(seat);
        auto record = m_FreeIDToDB.find(freeid);
        // Incomplete records are filled later, when OnUserBasic or OnUserRecord completes them.
        if (!m_SeatFilled[seat] && record != m_FreeIDToDB.end() && record->second.IsComplete())
            FillSeatInfo(freeid);
    }
    JoinButtonRule();
}

void CMainFrame::FillSeatInfo(int freeid) {
    int seat = g_SeatCtrl.SeatOf(freeid);
    if (!IsPlayerSeat(seat)) return;
    auto record = m_FreeIDToDB.find(freeid);
    if (record == m_FreeIDToDB.end()) return;
    InfoDialog* panel = m_pInfoDialog[seat].Get();
    // m_SeatShown is set before the avatar is applied, because SetInfoAvatar finds panels through
    // m_SeatShown.
    m_SeatShown[seat] = freeid;
    m_SeatFilled[seat] = true;
    if (panel) {
        panel->m_FreeID = freeid;
        panel->m_bFilled = 1;
    }
    // In anonymous mode every seat but seat 0 stays marked filled, with its details hidden.
    if (m_FlagCtrl.IsTrue(FLAG_ANONYMOUS) && seat != 0) {
        if (panel) panel->HideInfo();
        return;
    }
    auto avatar = m_FreeIDToAvatarList.find(freeid);
    if (panel && avatar != m_FreeIDToAvatarList.end() && m_FreeIDToAvatarReady[freeid])
        SetInfoAvatar(freeid, avatar->second.data());
    if (panel) {
        panel->SetName(NameOf(freeid).c_str());
        // The seat's money change is shown only once FLAG_DEALDONE is on; before that it shows as
        // 0.
        panel->SetMoney(record->second.Money(),
                        m_FlagCtrl.IsTrue(FLAG_DEALDONE) ? Money().m_SeatToMoneyChange[seat] : 0);
        panel->SetCaste(record->second.Caste());
    }
    if (Round().m_ServerPhase >= PHASE_DEALING) Calculate_MoneyIO();
}

// maySit needs the member to be a GAMER with a complete own record. For example, with seat 1 empty
// and seat 3 taken, seat 1's button follows maySit and seat 3's is turned off.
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
        // A seat marked seated but with no positive id is cleaned and then treated as empty.
        if (seated && freeid <= 0) CleanSeatInfo(seat);
        if (!panel) continue;
        if (!seated || freeid <= 0)
            panel->SetJoinActive(maySit);
        else if (gamer)
            panel->SetJoinActive(false);
        // This overrides both branches above: a non-gamer or restricted member gets no active join
        // button at all.
        if (!gamer || ownRestricted) panel->SetJoinActive(false);
    }
    plat::Trace("seats: own type %d, may sit %d", OwnType(), maySit);
}

void CMainFrame::OnJoinButton(int id) {
    // The seat is the control id minus kJoinControl, so 658 asks for seat 2. Every join button is
    // then disabled until JoinButtonRule runs again.
    if (FormatSeatSelect(m_StrBuf, id - kJoinControl, m_MyFreeID)) SendToServer();
    for (auto& panel : m_pInfoDialog)
        if (panel.Get() && panel->m_pJoinBtn.Get()) panel->m_pJoinBtn->Disable();
}

// Out-of-range seats are ignored. Effects and panel are cleared only where loaded, but the seat's
// marks are always reset, with 0 meaning nobody shown.
void CMainFrame::CleanSeatInfo(int seat) {
    if (!IsPlayerSeat(seat)) return;
    if (EffectCtrl* effect = m_pEffectCtrl.Get()) {
        effect->ClearPinch(seat);
        effect->ClearPause(seat);
        effect->ClearReserve(seat);
    }
    // What the player said and cast last goes with the player: no bubble or miracle stays over
    // the join button.
    IfLoaded(m_pPhraseCtrl, &PhraseCtrl::HideBubble, seat);
    IfLoaded(m_pEmotionCtrl, &EmotionCtrl::HideBubble, seat);
    IfLoaded(m_pMiracleCtrl, &MiracleCtrl::HideSeat, seat);
    if (InfoDialog* panel = m_pInfoDialog[seat].Get()) panel->Clean();
    m_SeatFilled[seat] = false;
    m_SeatShown[seat] = 0;
}

void CMainFrame::CleanAllInfoDlg() {
    for (int seat = 0; seat < 4; ++seat)
        CleanSeatInfo(seat);
}

void CMainFrame::LoadCastePictures() {
    WadFile castes;
    // A missing archive is reported but loading goes on. LoadShared then gets a null archive for
    // every caste.
    if (!castes.Open(kCasteArchive))
        plat::MessageBox(m_hWnd, "load caste.wad fail!!", HallTitle, plat::box::kIconError);
    for (int caste = 0; caste < kCasteCount; ++caste) {
        const PictureFiles names = CastePicture(caste);
        // Each caste that fails gets its own error box, and its holder is left empty.
        if (!LoadShared(m_pCastePic[caste], castes.IsOpen() ? &castes : nullptr, names.colour,
                        names.alpha))
            plat::MessageBox(m_hWnd, "load castepic fail!!", HallTitle, plat::box::kIconError);
    }
}

void CMainFrame::LoadSeatInfoDlg() {
    Image* castes[kCasteCount];
    for (int c = 0; c < kCasteCount; ++c)
        castes[c] = m_pCastePic[c].Get();
    // Building stops at the first panel that fails, so no panel gets its control ids. BuildWidget
    // has already reported and dropped that panel.
    for (int seat = 0; seat < 4; ++seat)
        if (!BuildWidget(m_pInfoDialog[seat], IDD_SEATINFO0 + seat,
                         static_cast<Image* const*>(castes)))
            return;
    for (int seat = 0; seat < 4; ++seat) {
        // For seat 2 the ids are 658, 681 and 690. Every panel starts hidden until ShowSeatPanels
        // or OnSeatList shows it.
        m_pInfoDialog[seat]->SetControlIds(kJoinControl + seat, kSeatFirst + 10 * seat,
                                           kSeatSecond + 10 * seat);
        m_pInfoDialog[seat]->SetAvatarLibrary(&BoundAvatars());
        m_pInfoDialog[seat]->Hide();
    }
}

bool CMainFrame::LoadEffectCtrl() {
    return BuildShown(m_pEffectCtrl, IDD_EFFECT, &CMainFrame::EffectTick, kSlowTickGap);
}

// The tick ends once the effect control is gone.
std::uint16_t CMainFrame::EffectTick(std::uint32_t now, std::uint16_t) {
    return StepWidget(m_pEffectCtrl, &EffectCtrl::Tick, now);
}

// ---- Avatars ----

plat::LResult CMainFrame::GetPosAvatarList(plat::WParam wparam, plat::LParam lparam) {
    // A zero wparam does nothing and returns 0.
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
    // -1 is returned whether or not the list arrived.
    return -1;
}

void CMainFrame::SetInfoAvatar(int freeid, const char* list) {
    if (!list) return;
    // The list's first word is the free id; the rest describes the avatar.
    WordReader words(list);
    words.Next();
    // The remainder is copied before the anonymous check, but in anonymous mode no panel receives
    // it.
    const std::string description(words.Remainder());
    if (m_FlagCtrl.IsTrue(FLAG_ANONYMOUS)) return;
    // Every seat currently showing this player gets the avatar, and its animation tick is started
    // or stopped to match.
    for (int seat = 0; seat < 4; ++seat)
        if (m_SeatShown[seat] == freeid && m_pInfoDialog[seat].Get()) {
            m_pInfoDialog[seat]->SetAvatar(description.c_str());
            SetAvatarAction(seat);
        }
}

void CMainFrame::SetAvatarAction(int seat) {
    // There is one tick member per seat, so each seat's timed action can be added or removed on
    // its own.
    static constexpr Action kTicks[4] = {&CMainFrame::AvatarTick0, &CMainFrame::AvatarTick1,
                                         &CMainFrame::AvatarTick2, &CMainFrame::AvatarTick3};
    if (!IsPlayerSeat(seat)) return;
    const InfoDialog* panel = m_pInfoDialog[seat].Get();
    if (panel && panel->IsAvatarAnimated())
        AddTimedAction(kTicks[seat], kAvatarGap, 3);
    else
        RemoveTimedAction(kTicks[seat]);
}

// The action ends once the panel is gone.
std::uint16_t CMainFrame::AvatarTick(int seat, std::uint32_t now) {
    InfoDialog* panel = m_pInfoDialog[seat].Get();
    if (!panel) return TIMEDACTION_FINISHED;
    panel->m_pAvatarCtrl->Tick(now);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::AvatarTick0(std::uint32_t now, std::uint16_t) {
    return AvatarTick(0, now);
}

std::uint16_t CMainFrame::AvatarTick1(std::uint32_t now, std::uint16_t) {
    return AvatarTick(1, now);
}

std::uint16_t CMainFrame::AvatarTick2(std::uint32_t now, std::uint16_t) {
    return AvatarTick(2, now);
}

std::uint16_t CMainFrame::AvatarTick3(std::uint32_t now, std::uint16_t) {
    return AvatarTick(3, now);
}

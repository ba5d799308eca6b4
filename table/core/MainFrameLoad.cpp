// Widget loading: the LOAD start-up step posts UM_LOADGAME and LoadGame runs one sub-step per
// message, so that the window keeps painting while the widgets are read; the loader and the
// releaser of every widget; the pictures the frame shares among widgets.
#include <initializer_list>
#include <string>

#include "AllWidgets.h"
#include "LobbyLink.h"
#include "MainFrame.h"
#include "OutsideLibs.h"
#include "SoundFiles.h"
#include "WidgetScript.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/trace.h"
#include "ui/panel.h"
#include "ui/screen.h"

namespace {

// Sub-steps 0..23; the 25th message registers the panels and hands back to the start-up steps.
constexpr int kLoadSteps = 24;

// Periods, in milliseconds, of the timed actions that the loaders register through AddTimedAction;
// each loader passes 3 as the last argument.
constexpr int kCircleGap = 80;
constexpr int kSlowTickGap = 160;
constexpr int kEmotionGap = 200;
constexpr int kQuickGap = 40;
constexpr int kShuffleGap = 20;
// Period of the window timer that LoadTimeOnfoDlg starts for the time panel, alongside the panel's
// own Start(0).
constexpr std::uint32_t kTimeInfoTimerMs = 250;

// The control ids of a seat panel that the frame gives.
constexpr int kJoinButton = 656;
// Seat n gets kJoinButton + n, kSeatFirst + 10n and kSeatSecond + 10n; seat 2, for example, gets
// 658, 681 and 690.
constexpr int kSeatFirst = 661;
constexpr int kSeatSecond = 670;

// Number of emotion-text requests LoadEmotionCtrl sends to the lobby, one for each index from 0 to
// 13, sent as decimal text.
constexpr int kEmotionTexts = 14;

// A picture of the shared tables: from the archive (or the two files without one).
bool LoadShared(OwnedPtr<Image>& holder, WadFile* archive, const std::string& colour,
                const std::string& alpha) {
    // The holder owns the new image before it loads. On failure Reset leaves it empty, so callers
    // test Get() and never see a half-loaded picture. The archive may be null when its file did
    // not open.
    holder.Assign(new Image);
    if (holder->LoadFromWadKeyed(archive, colour.c_str(), alpha.c_str(), 0, kWidgetMaskKey, 1))
        return true;
    holder.Reset();
    return false;
}

}  // namespace

// ---- The common loader ----

int CMainFrame::TableMinBet() const {
    // Both bounds come from the global server info, so every table in this process reads the same
    // values.
    return g_ServerInfo.minBet;
}

int CMainFrame::TableMaxBet() const {
    return g_ServerInfo.maxBet;
}

// Returns the global setting by reference; a change made through it is seen by every other user of
// g_PinchSetting.
PinchSetting& CMainFrame::AutoPlaySetting() {
    return g_PinchSetting;
}

// The holder takes the widget before Create, and SetHost is called only for widget types that
// declare it (checked at compile time). A missing table entry or a failed Create reports the id
// and empties the holder, so a null return always means an empty holder. On success the widget is
// listed with AddDialog, and the returned pointer stays owned by the holder.
template <typename W, typename... Extra>
W* CMainFrame::BuildWidget(OwnedPtr<W>& holder, int id, Extra... extra) {
    const WidgetInfo* info = FindWidget(id);
    holder.Assign(new W(m_pScreen.Get(), id));
    if constexpr (requires(W & w, TableHost * host) { w.SetHost(host); }) holder->SetHost(this);
    if (!info || !holder->Create(info->script, extra...)) {
        ReportLoadFailure(id);
        DropWidget(holder);
        return nullptr;
    }
    AddDialog(holder.Get(), id);
    return holder.Get();
}

// Every failure is traced. A message box appears only when the widget's table entry has a fail
// text, so other failures stay silent to the member.
void CMainFrame::ReportLoadFailure(int id) {
    const WidgetInfo* info = FindWidget(id);
    if (!info) {
        plat::Trace("widget %d is not in the widget table", id);
        return;
    }
    plat::Trace("widget %d (%s) did not load from %s", id, info->className, info->script);
    if (info->failText)
        plat::MessageBox(m_hWnd, info->failText, kErrorTitle, plat::box::kIconError);
}

// An empty holder is a no-op, so each releaser can be called again or before its widget ever
// loaded. The screen drops the widget before the holder lets it go.
template <typename W>
void CMainFrame::DropWidget(OwnedPtr<W>& holder) {
    if (!holder.Get()) return;
    DelDialog(holder.Get(), m_pScreen.Get());
    holder.Reset();
}

// ---- The sub-steps ----

plat::LResult CMainFrame::LoadGame() {
    // Each UM_LOADGAME runs the due timed actions and presents a frame before and after its
    // sub-step, so the loading animation keeps moving. The next step is posted, not looped, so
    // other messages and painting get through between steps. m_bLoadDone makes a stray late
    // UM_LOADGAME do nothing.
    if (m_bLoadDone) return 0;
    RunTimedActions(plat::NowMs());
    if (m_pScreen.Get()) m_pScreen->Render();
    PresentFrame();
    // After step 23 m_LoadStep is 24, so this branch runs on the 25th message and hands over with
    // UM_INITIALIZE.
    if (m_LoadStep >= kLoadSteps) {
        m_bLoadDone = true;
        RegisterPanels();
        plat::PostMessage(m_hWnd, UM_INITIALIZE);
        return 0;
    }
    plat::Trace("loading step %d", m_LoadStep);
    LoadStep(m_LoadStep);
    // Runs again because a long sub-step may have let several ticks fall due.
    RunTimedActions(plat::NowMs());
    ++m_LoadStep;
    plat::PostMessage(m_hWnd, UM_LOADGAME);
    return 0;
}

// The order matters. Step 0 loads the pool pictures that step 3 hands to the seat cards. Step 3
// builds the rows that step 4's deal control needs, and step 7 loads the caste pictures before the
// seat panels that take them. Steps missing from the switch just advance.
void CMainFrame::LoadStep(int step) {
    switch (step) {
        case 0: {
            WadFile pool;
            // A missing archive is reported but loading goes on with a null archive, so the pool
            // pictures fall back to their loose files.
            if (!pool.Open(kPoolArchive))
                plat::MessageBox(m_hWnd, "load pool.wad fail!!", HallTitle, plat::box::kIconError);
            WadFile* archive = pool.IsOpen() ? &pool : nullptr;
            LoadMiddlePool(archive);
            LoadJackpotPool(archive);
            break;
        }
        case 3:
            LoadSeatCards();
            break;
        case 4:
            LoadDealCtrl2();
            break;
        case 5:
            FunctionDlg();
            break;
        case 7:
            LoadCastePictures();
            LoadSeatInfoDlg();
            break;
        case 8:
            LoadBetDlg();
            LoadChipDlg();
            break;
        case 9:
            LoadChatInfoDlg();
            break;
        case 10:
            LoadAutoSelectDlg();
            break;
        case 11:
            LoadExitDlg();
            break;
        case 12:
            // A missing file is silence; it is not reported.
            if (m_pBGMBuffer[0].Get()) m_pBGMBuffer[0]->Load(SND_BGMNORMAL);
            break;
        case 13:
            LoadTimeOnfoDlg();
            break;
        case 14:
            LoadBankerDlg();
            break;
        case 15:
            LoadCurrentSeatCtrl();
            break;
        case 16:
            LoadMiracleCtrl();
            break;
        case 17:
            LoadEffectCtrl();
            break;
        case 18:
            LoadPhraseCtrl();
            break;
        case 19:
            LoadEmotionCtrl();
            break;
        default:  // 1, 2, 6, 20..23: nothing
            break;
    }
}

// Runs once, after the last sub-step. The loading control goes to the top after all the entries,
// so it still covers the table when UM_INITIALIZE is posted.
void CMainFrame::RegisterPanels() {
    // The order decides how these widgets overlap; the bet, chip and banker dialogs and the
    // deal control put their panels on the screen themselves.
    auto add = [this](DialogBase* d) {
        // A widget that failed to load, or has no panel, is skipped, so a partial load still
        // registers the rest.
        if (d && d->panel.Get()) m_pScreen->AddEntry(d->panel.Get(), CHILD_PANEL);
    };
    for (auto& row : m_pSeatCards)
        add(row.Get());
    add(m_pBankerCards.Get());
    for (auto& info : m_pInfoDialog)
        add(info.Get());
    for (DialogBase* d : std::initializer_list<DialogBase*>{
             m_pChatInfoDlg.Get(), m_pFunction.Get(), m_pExitDlg.Get(), m_pAutoSelect.Get(),
             m_pTimeInfoDlg.Get(), m_pCurrentSeatCtrl.Get(), m_pEffectCtrl.Get(),
             m_pMiracleCtrl.Get(), m_pPhraseCtrl.Get(), m_pEmotionCtrl.Get()})
        add(d);
    BringDialogToTop(m_pLoadingCtrl.Get());
    for (auto& row : m_pSeatCards)
        if (row.Get()) row->Show();
    if (m_pBankerCards.Get()) m_pBankerCards->Show();
}

// ---- Shared pictures ----

void CMainFrame::LoadMiddlePool(WadFile* archive) {
    // The four middle-pool pictures. LoadShared's result is ignored, so a missing one just leaves
    // its slot empty and the seat cards get a null pointer for it.
    for (int p : {POOL_MIDDLE, POOL_MIDDLE_GREY, POOL_MIDDLEBACK_GREY, POOL_MIDDLEBACK}) {
        const PictureFiles names = PoolPicture(p);
        LoadShared(m_pPoolPic[p], archive, names.colour, names.alpha);
    }
}

void CMainFrame::LoadJackpotPool(WadFile* archive) {
    // The jackpot pool pictures, loaded the same way as the middle pool, with failures silent.
    for (int p : {POOL_JACKPOT, POOL_JACKPOT_GREY}) {
        const PictureFiles names = PoolPicture(p);
        LoadShared(m_pPoolPic[p], archive, names.colour, names.alpha);
    }
}

// Unlike the pool pictures, each caste that fails to load shows its own box. With no archive every
// caste falls back to its loose files.
void CMainFrame::LoadCastePictures() {
    WadFile castes;
    if (!castes.Open(kCasteArchive))
        plat::MessageBox(m_hWnd, "load caste.wad fail!!", HallTitle, plat::box::kIconError);
    for (int caste = 0; caste < kCasteCount; ++caste) {
        const PictureFiles names = CastePicture(caste);
        if (!LoadShared(m_pCastePic[caste], castes.IsOpen() ? &castes : nullptr, names.colour,
                        names.alpha))
            plat::MessageBox(m_hWnd, "load castepic fail!!", HallTitle, plat::box::kIconError);
    }
}

// The seat cards' tables. Nothing here is reported: a missing script or picture ends the
// reading, and what was loaded stays.
void CMainFrame::LoadSeatCardsRes() {
    // Filled by Load with the reason the reading stopped; it is only traced.
    std::string error;
    if (!m_SeatCardPics.Load(kSeatCardResArchive, error))
        plat::Trace("seat-card pictures: %s", error.c_str());
}

// The pool array copies the picture pointers as they stand after step 0. The seat rows take ids
// counting down from IDD_SEATCARDS0: seat 3 is IDD_SEATCARDS0 - 3. The first seat that fails stops
// the loop, so later seats and the banker row stay unbuilt and SeatCardsTick is never registered.
void CMainFrame::LoadSeatCards() {
    LoadSeatCardsRes();
    Image* pool[POOL_COUNT];
    for (int p = 0; p < POOL_COUNT; ++p)
        pool[p] = m_pPoolPic[p].Get();
    const SeatCardPictures tables = m_SeatCardPics.Tables();
    // Built by hand rather than through BuildWidget, because the banker flag and the picture
    // tables must be set before Create, and the banker row uses CreateBanker.
    auto build = [&](OwnedPtr<SeatCards>& holder, int id, bool banker) {
        holder.Assign(new SeatCards(m_pScreen.Get(), id));
        holder->SetBanker(banker);
        holder->SetResources(pool);
        holder->SetResourceTables(tables);
        const char* path = WidgetPath(id);
        if (banker ? holder->CreateBanker(path) : holder->Create(path)) return true;
        ReportLoadFailure(id);
        DropWidget(holder);
        return false;
    };
    for (int seat = 0; seat < 4; ++seat) {
        if (!build(m_pSeatCards[seat], IDD_SEATCARDS0 - seat, false)) return;
        AddDialog(m_pSeatCards[seat].Get(), IDD_SEATCARDS0 - seat);
    }
    // The banker's row takes no input: it is not listed.
    if (build(m_pBankerCards, IDD_BANKERCARDS, true))
        AddTimedAction(&CMainFrame::SeatCardsTick, kQuickGap, 3);
}

// ---- Loaders ----

bool CMainFrame::LoadLoadingCtrl() {
    // Releasing first also removes the AnimaLoading action. NextFrame puts the first frame up at
    // once, before any tick.
    if (m_pLoadingCtrl.Get()) ReleaseLoadingCtrl();
    LoadingCtrl* loading = BuildWidget(m_pLoadingCtrl, IDD_LOADING);
    if (!loading) return false;
    loading->Show();
    loading->NextFrame();
    return true;
}

bool CMainFrame::LoadDealCtrl2() {
    DealCtrl2* deal = BuildWidget(m_pDealCtrl, IDD_DEALCTRL);
    if (!deal) return false;
    // Index 4 holds the banker row, which is not checked and may be null if it failed to build.
    SeatCards* rows[5] = {};
    for (int seat = 0; seat < 4; ++seat) {
        rows[seat] = m_pSeatCards[seat].Get();
        if (!rows[seat]) {
            plat::MessageBox(m_hWnd, "seatcard dialog is empty!!", kErrorTitle,
                             plat::box::kIconError);
            // A deal control without its rows would hold every dealt message's answer.
            DropWidget(m_pDealCtrl);
            return false;
        }
    }
    rows[4] = m_pBankerCards.Get();
    deal->SetSeatCards(rows);
    deal->Show();
    AddTimedAction(&CMainFrame::UpdateDealCtrl2, kQuickGap, 3);
    AddTimedAction(&CMainFrame::SpecialHandEffect, kQuickGap, 3);
    return true;
}

bool CMainFrame::FunctionDlg() {
    if (!BuildWidget(m_pFunction, IDD_FUNCTION)) return false;
    m_pFunction->Show();
    return true;
}

// The first seat panel that fails ends the method before the second loop, so no seat gets its
// control ids. Panels built before it stay loaded.
void CMainFrame::LoadSeatInfoDlg() {
    Image* castes[kCasteCount];
    for (int c = 0; c < kCasteCount; ++c)
        castes[c] = m_pCastePic[c].Get();
    for (int seat = 0; seat < 4; ++seat)
        if (!BuildWidget(m_pInfoDialog[seat], IDD_SEATINFO0 + seat,
                         static_cast<Image* const*>(castes)))
            return;
    // Reached only when all four panels were built, so every m_pInfoDialog[seat] is non-null here.
    for (int seat = 0; seat < 4; ++seat) {
        m_pInfoDialog[seat]->SetControlIds(kJoinButton + seat, kSeatFirst + 10 * seat,
                                           kSeatSecond + 10 * seat);
        m_pInfoDialog[seat]->SetAvatarLibrary(&BoundAvatars());
        m_pInfoDialog[seat]->Hide();
    }
}

bool CMainFrame::LoadBetDlg() {
    BetDlg* bet = BuildWidget(m_pBetDlg, IDD_BET);
    if (!bet) return false;
    bet->Hide();
    bet->SetFinishButton(true, false);
    AddTimedAction(&CMainFrame::BetChipTick, kQuickGap, 3);
    return true;
}

bool CMainFrame::LoadChipDlg() {
    ChipDlg* chips = BuildWidget(m_pChipDlg, IDD_CHIP);
    if (!chips) return false;
    chips->Hide();
    return true;
}

bool CMainFrame::LoadChatInfoDlg() {
    if (!BuildWidget(m_pChatInfoDlg, IDD_CHATINFO)) return false;
    m_pChatInfoDlg->Show();
    AddTimedAction(&CMainFrame::ChatFadeTick, kCircleGap, 3);
    return true;
}

bool CMainFrame::LoadAutoSelectDlg() {
    AutoSelect* select = BuildWidget(m_pAutoSelect, IDD_AUTOSELECT);
    if (!select) return false;
    // Hidden but shown: the dialog is listed and visible, and each part stays hidden until a
    // SetCanDoFlag call opens it.
    select->SetCanDoFlag(0, 0, 0, 0, 0);
    select->HideAll();
    select->Show();
    return true;
}

bool CMainFrame::LoadExitDlg() {
    if (!BuildWidget(m_pExitDlg, IDD_EXIT)) return false;
    m_pExitDlg->Show();
    return true;
}

bool CMainFrame::LoadTimeOnfoDlg() {
    TimeInfoDlg* time = BuildWidget(m_pTimeInfoDlg, IDD_TIMEINFO);
    if (!time) return false;
    time->Show();
    time->Start(0);
    plat::SetTimer(m_hWnd, TIMER_TIMEINFO, kTimeInfoTimerMs);
    return true;
}

bool CMainFrame::LoadBankerDlg() {
    BankerDlg* banker = BuildWidget(m_pBankerDlg, IDD_BANKER);
    if (!banker) return false;
    banker->Show();
    AddTimedAction(&CMainFrame::BankerTick, kCircleGap, 3);
    return true;
}

bool CMainFrame::LoadCurrentSeatCtrl() {
    CurrentSeatCtrl* circles = BuildWidget(m_pCurrentSeatCtrl, IDD_CURRENTSEAT);
    if (!circles) return false;
    circles->HideCircles();
    AddTimedAction(&CMainFrame::CircleTick, kCircleGap, 3);
    return true;
}

bool CMainFrame::LoadMiracleCtrl() {
    if (!BuildWidget(m_pMiracleCtrl, IDD_MIRACLECTRL)) return false;
    m_pMiracleCtrl->Show();
    AddTimedAction(&CMainFrame::MiracleTick, kSlowTickGap, 3);
    return true;
}

bool CMainFrame::LoadEffectCtrl() {
    if (!BuildWidget(m_pEffectCtrl, IDD_EFFECT)) return false;
    m_pEffectCtrl->Show();
    AddTimedAction(&CMainFrame::EffectTick, kSlowTickGap, 3);
    return true;
}

bool CMainFrame::LoadPhraseCtrl() {
    if (!BuildWidget(m_pPhraseCtrl, IDD_PHRASE)) return false;
    m_pPhraseCtrl->Show();
    AddTimedAction(&CMainFrame::PhraseTick, kSlowTickGap, 3);
    return true;
}

bool CMainFrame::LoadEmotionCtrl() {
    // The emotion control is not shown here; it only gets its tick and the text requests.
    if (!BuildWidget(m_pEmotionCtrl, IDD_EMOTIONCTRL)) return false;
    // The lobby answers each request with the emotion's text while it is being sent.
    for (int n = 0; n < kEmotionTexts; ++n)
        SendToLobby(REQUEST_EMOTIONTEXT, std::to_string(n).c_str());
    AddTimedAction(&CMainFrame::EmotionTick, kEmotionGap, 3);
    return true;
}

bool CMainFrame::LoadJP2Dlg() {
    if (!BuildWidget(m_pJPDlg, IDD_JACKPOT)) return false;
    m_pJPDlg->Show();
    return true;
}

bool CMainFrame::LoadInsuranceDlg() {
    if (!BuildWidget(m_pInsuranceDlg, IDD_INSURANCE)) return false;
    m_pInsuranceDlg->Hide();
    return true;
}

// The flag is cleared to match the hidden dialog, so a load never starts with the pinch marked
// open.
bool CMainFrame::LoadPinchDlg() {
    if (!BuildWidget(m_pPinchDlg, IDD_PINCH)) return false;
    m_pPinchDlg->Hide();
    m_FlagCtrl.Off(FLAG_PINCHOPEN);
    AddTimedAction(&CMainFrame::PinchTick, kQuickGap, 3);
    return true;
}

bool CMainFrame::LoadExplainDlg() {
    ExplainDlg* book = BuildWidget(m_pExplainDlg, IDD_EXPLAIN);
    if (!book) return false;
    book->Hide();
    // Page 0 has no earlier page, so "last" is disabled there; "next" is always enabled on load.
    if (book->GetPage() == 0) book->EnablePageButton(IDC_EXPLAIN_LAST, false);
    book->EnablePageButton(IDC_EXPLAIN_NEXT, true);
    return true;
}

bool CMainFrame::LoadShuffleCtrl() {
    ShuffleCtrl* shuffle = BuildWidget(m_pShuffleCtrl, IDD_SHUFFLE);
    if (!shuffle) return false;
    // Sent to the back so the shuffle plays under every other panel; its 20 ms action is the
    // fastest in this file.
    SendDialogToBack(shuffle);
    shuffle->Show();
    AddTimedAction(&CMainFrame::AnimaShuffle, kShuffleGap, 3);
    return true;
}

bool CMainFrame::LoadMiracleDlg() {
    // The function bar goes on top both before and after the build, then the picker above it, so
    // the picker sits over the bar and the bar over the rest.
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

bool CMainFrame::LoadEmoDlg() {
    // The picker gets the emotion control as an extra Create argument; that pointer is null if
    // step 19 failed.
    EmoDlg* emotions = BuildWidget(m_pEmoDlg, IDD_EMODLG, m_pEmotionCtrl.Get());
    if (!emotions) return false;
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
    // Only seats 0 to 3 are handled. With a 800-wide screen, rect.left 0, rect.right 200 and
    // origin x 50, the picker spans 50..250. A seat spanning 100..300 overlaps, so the origin
    // becomes 800 - 250 - 0 = 550 and the picker spans 550..750, as far from the right edge as it
    // was from the left.
    const int own = GetMySeat();
    Panel* panel = picker.panel.Get();
    if (own < 0 || own > 3 || !panel || !m_pInfoDialog[own].Get() || !m_pScreen.Get()) return;
    const Panel* seat = m_pInfoDialog[own]->panel.Get();
    if (!seat) return;
    const auto at = panel->GetOrigin();
    const int left = at.x + panel->rect.left, right = at.x + panel->rect.right;
    const int seatLeft = seat->GetOrigin().x + seat->rect.left;
    const int seatRight = seat->GetOrigin().x + seat->rect.right;
    // Spans that only touch, with right equal to seatLeft, count as clear and are not moved.
    if (right <= seatLeft || seatRight <= left) return;
    panel->Move(m_pScreen->width - right - panel->rect.left, at.y);
}

bool CMainFrame::LoadSystemDlg() {
    BringDialogToTop(m_pFunction.Get());
    SystemDlg* settings = BuildWidget(m_pSystemDlg, IDD_SYSTEMDLG, m_pSystemSetting.Get());
    if (!settings) return false;
    BringDialogToTop(m_pFunction.Get());
    BringDialogToTop(settings);
    return true;
}

// ---- Releasers ----

void CMainFrame::ReleaseLoadingCtrl() {
    // The animation action is removed first, so no tick runs for a loading control that is gone.
    RemoveTimedAction(&CMainFrame::AnimaLoading);
    DropWidget(m_pLoadingCtrl);
}

void CMainFrame::ReleaseMiracleDlg() {
    DropWidget(m_pMiracleDlg);
}

void CMainFrame::ReleaseEmotionDlg() {
    DropWidget(m_pEmoDlg);
}

void CMainFrame::ReleaseEmotionCtrl() {
    DropWidget(m_pEmotionCtrl);
}

// These releasers only drop the widget; no timed action is removed for it.
void CMainFrame::ReleaseInsuranceDlg() {
    DropWidget(m_pInsuranceDlg);
}

void CMainFrame::ReleaseExplainDlg() {
    DropWidget(m_pExplainDlg);
}

void CMainFrame::ReleaseShuffleCtrl() {
    DropWidget(m_pShuffleCtrl);
}

void CMainFrame::ReleaseSystemDlg() {
    DropWidget(m_pSystemDlg);
}

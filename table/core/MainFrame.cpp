// The main frame's start-up: construction, window creation, the ten start-up steps with the
// lobby's answers and the widget-loading sub-steps, the frame window's timers and closing.
#include "MainFrame.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "OutsideLibs.h"
#include "QNVCore.h"
#include "SoundFiles.h"
#include "StartCommand.h"
#include "TableState.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "plat/files.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/trace.h"
#include "ui/panel.h"
#include "ui/screen.h"

ParaServer g_ParaServer;
CMainFrame* g_pMainFrame = nullptr;

namespace {

constexpr std::uint32_t kFrameInterval = 40;
// WaitParameter gives up when more whole seconds than this have passed.
constexpr std::uint32_t kParameterWaitSeconds = 5;
// Sub-steps 0..23; the 25th message registers the panels and hands back to the start-up steps.
constexpr int kLoadSteps = 24;

// An open box of the table: a box window titled exactly HallTitle (never the frame itself).
plat::WindowId FindTableBox() {
    return plat::FindLocalWindow(plat::box::kClassName, HallTitle);
}

const char* StepName(int step) {
    static const char* const names[] = {"LOBBY", "SYSTEM",    "RESOURCE", "SETTING", "SOUND",
                                        "INPUT", "OPENTABLE", "LOAD",     "QNVAPI",  "USERLIST"};
    return step >= 0 && step <= USERLIST ? names[step] : "?";
}

}  // namespace

WindowPlace PlaceFrameWindow(int desktop_w, int desktop_h, int window_w, int window_h) {
    WindowPlace p;
    p.left = (desktop_w - 800) / 2;
    p.top = (desktop_h - 600) / 2 + (window_w - 800) / 2 - (window_h - 600) - 20;
    // On a small desktop the formula puts the caption above the screen.
    if (p.left + window_w > desktop_w) p.left = desktop_w - window_w;
    if (p.top + window_h > desktop_h) p.top = desktop_h - window_h;
    if (p.left < 0) p.left = 0;
    if (p.top < 0) p.top = 0;
    return p;
}

CMainFrame::CMainFrame() : RoundBook(*this, g_SeatCtrl, g_ServerInfo) {
    m_Input.onPress = [this](int id) { OnLButtonDown(id); };
    m_Input.onClick = [this](int id) { OnLButtonUp(id); };
    m_Input.onEnter = [this](int dialogId, int id) { PressEnter(dialogId, id); };
    m_FlagCtrl.On(FLAG_SOUND);
    ResetLobbyRecords();
    g_pMainFrame = this;
}

CMainFrame::~CMainFrame() {
    ClearTimedActions();
    // The session is left and the zone library unloaded before the outside libraries go.
    m_pQNVApi.reset();
    ReleaseSounds();
    FreeResLibrary();
    FreeAvatarLibrary();
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        // A frame that never reached its close: its window goes without running the handlers
        // that expect a living frame.
        plat::SetWindowProc(m_hWnd, [](const plat::Message&) { return plat::LResult{0}; });
        if (m_wndView)
            plat::SetWindowProc(m_wndView, [](const plat::Message&) { return plat::LResult{0}; });
        plat::DestroyWindow(m_hWnd);
    }
    m_pDisplay.reset();
    // The members go in reverse order: the widgets before the Screen they are listed on, the
    // sound buffers before their device.
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

void CMainFrame::SetStartCommand(bool join, bool match, const std::string& room) {
    if (join) m_fJoin.on();
    if (match) m_fMatch.on();
    m_RoomName = room;
}

bool CMainFrame::CreateFrame() {
    plat::WindowDesc desc;
    desc.class_name = kProfileKey;  // the title is set once the frame knows its room
    plat::WindowId w =
        plat::CreateWindow(desc, [this](const plat::Message& m) { return WindowProc(m); });
    if (w == 0) {
        m_hWnd = 0;
        m_wndView = 0;
        return false;
    }
    return true;
}

plat::LResult CMainFrame::WindowProc(const plat::Message& m) {
    switch (m.id) {
        case plat::msg::kCreate:
            m_hWnd = m.window;
            return OnCreate();
        case UM_INITIALIZE:
            return Initialize();
        case UM_LOADGAME:
            return LoadGame();
        case UM_GETAVATARLIST:
            return GetPosAvatarList(m.wparam, m.lparam);
        case plat::msg::kSetFocus:
            OnSetFocus();
            return 0;
        case plat::msg::kActivate:
            OnActivate();
            return 0;
        case plat::msg::kTimer:
            OnTimer(static_cast<std::uint32_t>(m.wparam));
            return 0;
        case plat::msg::kCopyData:
            return OnCopyData(m.wparam, reinterpret_cast<const plat::CopyData*>(m.lparam));
        case plat::msg::kClose:
            OnClose();
            return 0;
        case plat::msg::kDestroy:
            OnDestroy();
            return 0;
        default:
            return 0;
    }
}

int CMainFrame::OnCreate() {
    const plat::WindowId lobby = FindLobbyWindow();
    if (lobby == 0) {
        plat::Trace("frame: no lobby");
        CloseWindow("no lobby");
        return -1;
    }
    // The lobby check asks this lobby's process only: what other processes of the member do
    // (another lobby among them) never decides whether the table's own lobby is gone.
    m_LobbyProcess = plat::WindowProcess(lobby);
    m_pLobbyLook = std::make_unique<plat::WindowLook>(
        m_LobbyProcess, kLobbyClass, kLobbyTitle,
        [this](plat::WindowLook::Answer answer) { OnLobbyLook(answer); });
    // The lobby answers during these requests; the answers are only copied.
    SendToLobby(REQUEST_ROOMPOS, nullptr);
    SendToLobby(REQUEST_PARAMETER, nullptr);
    WaitParameter();

    if (!m_szParamerter.empty()) {
        ProcParameter();
    } else if (!m_fMatch.isOn() && !m_fJoin.isOn()) {
        m_StrBuf.Format("參數錯誤(%s)", "lobby");
        plat::MessageBox(m_hWnd, m_StrBuf.c_str(), kParameterErrorTitle, plat::box::kIconError);
        CloseWindow("no parameters");
        return -1;
    }

    if (m_RoomName.empty()) {
        CloseWindow("no room name");
        return -1;
    }
    g_ParaServer.RoomName = m_RoomName;

    // The client area is 800x600 as it is (the display's window has no frame of ours to add);
    // where it goes on the desktop is the window system's choice.

    m_StrBuf.Format("%s(v%s)", HallTitle, GAME_VERSION);
    plat::SetWindowTitle(m_hWnd, m_StrBuf.c_str());

    m_wndView = plat::CreateWindow({"CChildView", "", m_hWnd},
                                   [](const plat::Message&) { return plat::LResult{0}; });
    if (m_wndView == 0) return -1;
    m_OldViewProc =
        plat::SetWindowProc(m_wndView, [this](const plat::Message& m) { return ChildViewProc(m); });

    m_pScreen.Assign(new Screen);
    if (!m_pScreen->Create(800, 600)) {
        CloseWindow("screen");
        return -1;
    }

    WadFile wad;
    bool archive = wad.Open(kBackgroundArchive);
    const char* picture = BackgroundForRoom(g_ParaServer.RoomName);
    bool loaded = m_pScreen->LoadBackground(archive ? &wad : nullptr, picture);
    wad.Close();
    if (!loaded) {
        plat::Trace("frame: background %s did not load", picture);
        RequiredFileFailed(plat::NormalizePath(kBackgroundArchive) + " (" +
                           plat::NormalizePath(picture) + ")");
        CloseWindow("background");
        return -1;
    }

    m_pScreen->Render();
    m_InitStep = LOBBY;
    plat::PostMessage(m_hWnd, UM_INITIALIZE);
    m_bFrameTimer = plat::SetTimer(m_hWnd, TIMER_FRAME, kFrameInterval);
    return 0;
}

bool CMainFrame::WaitParameter() {
    const std::uint32_t start = plat::NowMs();
    plat::Message m;
    while (plat::PeekMessage(&m)) {
        if (m.id == plat::msg::kCopyData) {
            plat::DispatchMessage(m);
            return true;
        }
        plat::DispatchMessage(m);
        if ((plat::NowMs() - start) / 1000 > kParameterWaitSeconds) {
            m_StrBuf.Format("參數錯誤(%s)", "lobby");
            plat::MessageBox(m_hWnd, m_StrBuf.c_str(), kParameterErrorTitle, plat::box::kIconError);
            CloseWindow("parameter wait");
            return false;
        }
    }
    return !m_szParamerter.empty();
}

plat::LResult CMainFrame::Initialize() {
    plat::Trace("start-up step %s", StepName(m_InitStep));
    auto advance = [this] {
        ++m_InitStep;
        plat::PostMessage(m_hWnd, UM_INITIALIZE);
        return plat::LResult{0};
    };
    switch (m_InitStep) {
        case LOBBY:
            if (FindLobbyWindow() == 0) {
                CloseWindow("no lobby");
                return -1;
            }
            SendToLobby(REQUEST_ENCODEIDNICK, nullptr);
            SendToLobby(REQUEST_BUDDYLIST, nullptr);
            SendToLobby(REQUEST_ROGUELIST, nullptr);
            return advance();
        case SYSTEM:
            return advance();
        case RESOURCE:
            // A missing library stops the start-up here: no later step may run with the
            // libraries unbound.
            if (!BindOutsideLibraries()) return -1;
            return advance();
        case SETTING:
            SendToLobby(REQUEST_GAMESTATE, "2");
            m_pSystemSetting.Assign(new SystemSetting);
            if (!m_pSystemSetting->Initialize()) return 0;
            ReadSettings();
            m_bSettingsRead = true;
            return advance();
        case SOUND:
            StepSound();
            return advance();
        case INPUT:
            m_InputDevice = plat::CreateInput();
            if (!m_InputDevice) {
                MessageBox("Error Initialize DirectInput.", plat::box::kIconError);
                CloseWindow("input");
                return -1;
            }
            m_KeyTime = plat::NowMs();
            return advance();
        case OPENTABLE:
            // The window appears now: the display device is the visible part of the frame.
            m_pDisplay = plat::CreateDisplay({m_wndView, 800, 600});
            m_pScreen->Render();
            PresentFrame();
            return advance();
        case LOAD:
            LoadLoadingCtrl();
            AddTimedAction(&CMainFrame::AnimaLoading, 160, 3);
            m_LoadStep = 0;
            plat::PostMessage(m_hWnd, UM_LOADGAME);
            m_InitStep = QNVAPI;
            return 0;
        case QNVAPI: {
            int result = InitQNVApi();
            ClearLogs(plat::ProgramFolder());
            if (result == -1) {
                CloseWindow("zone binding");
                return -1;
            }
            return advance();
        }
        case USERLIST:
            ParseIdLists();
            plat::Trace("start-up complete");
            return 0;
        default:
            return 0;
    }
}

bool CMainFrame::BindOutsideLibraries() {
    if (!LoadResLibrary()) {
        MessageBox("Failed to load QNV resource", plat::box::kIconError);
        RequiredFileFailed(plat::LibraryFileName(plat::NormalizePath(kResLibraryFirst)));
        CloseWindow("resource library");
        return false;
    }
    if (!LoadAvatarLibrary()) {
        MessageBox("Failed to load Ava resource", plat::box::kIconError);
        RequiredFileFailed(plat::LibraryFileName(plat::NormalizePath(kAvatarLibraryFirst)));
        CloseWindow("avatar library");
        return false;
    }
    return true;
}

void CMainFrame::OnTimer(std::uint32_t id) {
    switch (id) {
        case TIMER_FRAME:
            FrameTick();
            break;
        case TIMER_KEEPALIVE:
            if (FormatKeepAlive(m_StrBuf)) SendToServer();
            break;
        case TIMER_CHECKLOBBY:
            CheckLobby();
            break;
        case TIMER_BANKER_COUNTDOWN_BET:
        case TIMER_BANKER_COUNTDOWN_INSUR:
            BankerCountdownTick(id);
            break;
        default:
            break;
    }
}

void CMainFrame::OnClose() {
    CloseMsgBox("close");
    if (!m_bCloseWithoutAsking && m_FlagCtrl.IsTrue(FLAG_INROUND)) {
        if (OwnType() == SEATED &&
            MessageBox("確定離開遊戲！", plat::box::kYesNo | plat::box::kIconQuestion) !=
                plat::box::kIdYes)
            return;
    }
    plat::KillTimer(m_hWnd, TIMER_TIMEINFO);
    plat::KillTimer(m_hWnd, TIMER_KEEPALIVE);
    plat::KillTimer(m_hWnd, TIMER_CHECKLOBBY);
    plat::KillTimer(m_hWnd, TIMER_CHECK_GS);
    ClearTimedActions();
    plat::DestroyWindow(m_hWnd);
}

void CMainFrame::OnDestroy() {
    if (m_pSystemDlg.Get()) {
        m_pSystemDlg->Hide();
        DelDialog(m_pSystemDlg.Get(), m_pScreen.Get());
        m_pSystemDlg.Reset();
    }
    // A table that closed before it read the settings must not overwrite them with defaults.
    if (m_bSettingsRead) WriteSettings();
    m_pDisplay.reset();
    m_hWnd = 0;
    m_wndView = 0;
    // The main window is gone: the program ends.
    plat::PostQuitMessage(0);
}

void CMainFrame::OnSetFocus() {
    if (m_wndView) plat::SetFocusWindow(m_wndView);
}

void CMainFrame::OnActivate() {
    plat::Trace("frame: a second start hands over to this one");
    // Restored and in front of the others; the focus comes with it and goes on to the view.
    if (m_pDisplay) m_pDisplay->Raise();
    if (m_hWnd) plat::SetFocusWindow(m_hWnd);
}

void CMainFrame::RequiredFileFailed(const std::string& file) {
    if (m_bRequiredFileFailed) return;
    m_bRequiredFileFailed = true;
    // Said even without the trace: whoever started the table learns why it ended.
    std::fprintf(stderr, "vxk40217: cannot start: %s is missing or damaged\n", file.c_str());
}

void CMainFrame::CloseWindow(const char* reason, bool memberClose) {
    plat::Trace("frame: close (%s)", reason ? reason : "");
    // Only the member's own close may ask whether to leave a round.
    if (!memberClose) m_bCloseWithoutAsking = true;
    if (plat::WindowId box = FindTableBox()) plat::SendMessage(box, plat::msg::kClose, 1);
    if (m_hWnd) plat::PostMessage(m_hWnd, plat::msg::kClose);
}

void CMainFrame::CloseMsgBox(const char* reason) {
    plat::Trace("frame: close boxes (%s)", reason ? reason : "");
    if (plat::WindowId box = FindTableBox()) plat::SendMessage(box, plat::msg::kClose, 1);
    if (plat::WindowId box = FindTableBox()) plat::SendMessage(box, plat::msg::kClose, 6);
}

int CMainFrame::MessageBox(const char* text, unsigned flags) {
    return plat::MessageBox(m_hWnd, text, HallTitle, flags);
}

// ---- Lobby ----

void CMainFrame::CheckLobby() {
    if (!m_pLobbyLook) return;
    // A lobby that has not answered the last look yet (stopped, starved) is there, and is not
    // asked again.
    if (m_pLobbyLook->Unanswered()) {
        plat::Trace("lobby check: no answer yet (there)");
        return;
    }
    // The answer comes from the loop, or at once when the lobby's process has ended: the frame
    // never waits for it.
    plat::Trace("lobby check: asking");
    m_pLobbyLook->Ask();
}

void CMainFrame::OnLobbyLook(plat::WindowLook::Answer answer) {
    if (answer == plat::WindowLook::Answer::kThere) {
        plat::Trace("lobby check: there");
        return;
    }
    plat::Trace("lobby check: gone");
    LeaveRound();
    CloseWindow("lobby gone");
}

bool CMainFrame::SendToLobby(std::uint32_t command, const char* text) {
    return SendLobbyRequest(m_hWnd, command, text);
}

plat::LResult CMainFrame::OnCopyData(plat::WParam, const plat::CopyData* data) {
    if (!data) return 0;
    const void* bytes = data->bytes;
    std::size_t size = bytes ? data->size : 0;
    switch (data->data) {
        case REQUEST_ENCODEIDNICK:
            m_szEncodeIDNick.Store(bytes, size);
            break;
        case REQUEST_BUDDYLIST:
            m_szBuddyList.Store(bytes, size);
            break;
        case REQUEST_ROGUELIST:
            m_szRogueList.Store(bytes, size);
            break;
        case REQUEST_COMMANDLINE:
            m_szCommandLine.Store(bytes, size);
            break;
        case REQUEST_PARAMETER:
            m_szParamerter.Store(bytes, size);
            break;
        case REQUEST_EMOTIONTEXT: {
            int slot = 0;
            std::string text;
            if (ParseEmotionAnswer(bytes, size, &slot, &text) && m_pEmotionCtrl.Get())
                m_pEmotionCtrl->SetEmotionText(slot, text.c_str());
            break;
        }
        case LOBBY_ALIVE:
        case REQUEST_ROOMPOS:
        default:
            break;
    }
    return 0;
}

bool CMainFrame::ProcParameter() {
    return ProcParameterText(m_szParamerter.c_str(), g_PinchSetting, g_ServerInfo);
}

void CMainFrame::ParseIdLists() {
    ParseIdList(m_szRogueList.c_str(), m_RogueSet);
}

// ---- What the widgets ask of the frame ----

int CMainFrame::TableMinBet() const {
    return g_ServerInfo.minBet;
}

int CMainFrame::TableMaxBet() const {
    return g_ServerInfo.maxBet;
}

PinchSetting& CMainFrame::AutoPlaySetting() {
    return g_PinchSetting;
}

// ---- Widget loading: one sub-step per UM_LOADGAME ----

void CMainFrame::StartWithoutSession(Screen* shared) {
    // Only the timers reach the frame: its other handlers belong to the start-up and the lobby.
    m_hWnd = plat::CreateWindow({kProfileKey, "", 0}, [this](const plat::Message& m) {
        if (m.id == plat::msg::kTimer) OnTimer(static_cast<std::uint32_t>(m.wparam));
        return plat::LResult{0};
    });
    if (shared) {
        m_pScreen.Share(shared);
        shared->Invalidate();
    } else {
        m_pScreen.Assign(new Screen);
        m_pScreen->Create(800, 600);
    }
    for (int step = 0; step < kLoadSteps; ++step)
        LoadStep(step);
    RegisterPanels();
    m_bLoadDone = true;
}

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

plat::LResult CMainFrame::LoadGame() {
    if (m_bLoadDone) return 0;
    RunTimedActions(plat::NowMs());
    IfLoaded(m_pScreen, &Screen::Render);
    PresentFrame();
    if (m_LoadStep >= kLoadSteps) {
        m_bLoadDone = true;
        RegisterPanels();
        plat::PostMessage(m_hWnd, UM_INITIALIZE);
        return 0;
    }
    plat::Trace("loading step %d", m_LoadStep);
    LoadStep(m_LoadStep);
    RunTimedActions(plat::NowMs());
    ++m_LoadStep;
    plat::PostMessage(m_hWnd, UM_LOADGAME);
    return 0;
}

void CMainFrame::LoadStep(int step) {
    switch (step) {
        case 0: {
            WadFile pool;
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
            IfLoaded(m_pBGMBuffer[0], &plat::SoundBuffer::Load, SND_BGMNORMAL);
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

void CMainFrame::RegisterPanels() {
    // The order decides how these widgets overlap; the bet, chip and banker dialogs and the
    // deal control put their panels on the screen themselves.
    auto add = [this](DialogBase* d) {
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
        IfLoaded(row, &SeatCards::Show);
    IfLoaded(m_pBankerCards, &SeatCards::Show);
}

bool CMainFrame::LoadLoadingCtrl() {
    if (m_pLoadingCtrl.Get()) ReleaseLoadingCtrl();
    LoadingCtrl* loading = BuildWidget(m_pLoadingCtrl, IDD_LOADING);
    if (!loading) return false;
    loading->Show();
    loading->NextFrame();
    return true;
}

void CMainFrame::ReleaseLoadingCtrl() {
    RemoveTimedAction(&CMainFrame::AnimaLoading);
    DropWidget(m_pLoadingCtrl);
}

std::uint16_t CMainFrame::AnimaLoading(std::uint32_t, std::uint16_t) {
    if (!m_pLoadingCtrl.Get()) return TIMEDACTION_FINISHED;
    m_pLoadingCtrl->NextFrame();
    return TIMEDACTION_RUNNING;
}

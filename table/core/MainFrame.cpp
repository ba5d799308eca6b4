// The main frame: construction, window creation, the ten start-up steps, timers, settings and
// closing.
#include "MainFrame.h"

#include "QNVCore.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MessageIds.h"
#include "OutsideLibs.h"
#include "SoundFiles.h"
#include "StartCommand.h"
#include "SystemDlg.h"
#include "SystemSetting.h"
#include "TableState.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "plat/files.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/trace.h"
#include "ui/screen.h"

ParaServer g_ParaServer;
CMainFrame* g_pMainFrame = nullptr;

namespace {

constexpr std::uint32_t kFrameInterval = 40;
[[maybe_unused]] constexpr std::uint32_t kLobbyCheckInterval = 5000;
// WaitParameter gives up when more whole seconds than this have passed.
constexpr std::uint32_t kParameterWaitSeconds = 5;

// The seat's place in the stereo field (DirectSound units).
constexpr int kSeatPan[4] = {0, 5000, 0, -5000};
constexpr int kSeatVolume[4] = {0, 0, -500, 0};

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

CMainFrame::CMainFrame() {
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
    if (!LobbyPresent()) {
        plat::Trace("frame: no lobby");
        CloseWindow("no lobby");
        return -1;
    }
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
    plat::SetTimer(m_hWnd, TIMER_FRAME, kFrameInterval);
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
            if (!LobbyPresent()) {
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
            if (!LoadResLibrary()) {
                MessageBox("Failed to load QNV resource", plat::box::kIconError);
                RequiredFileFailed(plat::LibraryFileName(plat::NormalizePath(kResLibraryFirst)));
                CloseWindow("resource library");
                return -1;
            }
            if (!LoadAvatarLibrary()) {
                MessageBox("Failed to load Ava resource", plat::box::kIconError);
                RequiredFileFailed(plat::LibraryFileName(plat::NormalizePath(kAvatarLibraryFirst)));
                CloseWindow("avatar library");
                return -1;
            }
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

bool CMainFrame::StepSound() {
    m_FlagCtrl.On(FLAG_SOUND);
    std::unique_ptr<plat::SoundDevice> device = plat::OpenSoundDevice();
    if (device && device->PlayFile(SND_TEST)) {
        device->StopFile();
        for (int seat = 0; seat < 4; ++seat) {
            m_SoundPan[seat] = kSeatPan[seat];
            m_SoundVolume[seat] = kSeatVolume[seat];
        }
        for (auto& music : m_pBGMBuffer) {
            std::unique_ptr<plat::SoundBuffer> buffer = device->CreateBuffer();
            if (!buffer) {
                MessageBox("Failed to create CDXSoundBuffer m_pBGMBuffer", plat::box::kIconError);
                for (auto& m : m_pBGMBuffer)
                    m.Reset();
                m_FlagCtrl.On(FLAG_NOSOUNDDEVICE);
                m_FlagCtrl.Off(FLAG_SOUND);
                return false;
            }
            music.Assign(buffer.release());
        }
        m_pSound.Assign(device.release());
        return true;
    }
    // The test sound could not be played: the table runs silent.
    m_FlagCtrl.On(FLAG_NOSOUNDDEVICE);
    m_FlagCtrl.Off(FLAG_SOUND);
    if (device) device->PlayFile(SND_NOSOUND);
    m_pPlainPlayer = std::move(device);
    return false;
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
            if (!LobbyPresent()) {
                m_FlagCtrl.Off(FLAG_INROUND);
                CloseWindow("lobby gone");
            }
            break;
        case TIMER_BANKER_COUNTDOWN_BET:
        case TIMER_BANKER_COUNTDOWN_INSUR: {
            BankerDlg* banker = m_pBankerDlg.Get();
            if (!banker || !banker->TickCountdown() || banker->GetCountdown() > 0) break;
            plat::KillTimer(m_hWnd, id);
            if (m_pBetDlg.Get()) m_pBetDlg->Hide();
            if (id == TIMER_BANKER_COUNTDOWN_INSUR) break;
            if (OwnType() != SEATED) break;
            // The betting time is over: what is on the table is the bet.
            bool betPlaced = false;
            if (m_pChipDlg.Get()) {
                bool formatted;
                if (g_ServerInfo.IsOnePlayerTable()) {
                    std::array<int, 4> bets{};
                    for (int s = 0; s < 4; ++s) {
                        bets[s] = m_pChipDlg->m_Money[s][0];
                        betPlaced = betPlaced || bets[s] > 0;
                    }
                    formatted = FormatBettingBoxes(m_StrBuf, bets);
                } else {
                    int seat = GetMySeat();
                    int bet = seat >= 0 && seat <= 3 ? m_pChipDlg->m_Money[seat][0] : 0;
                    betPlaced = bet > 0;
                    formatted = FormatBettingSeat(m_StrBuf, bet);
                }
                if (formatted) SendToServer();
            }
            if (m_pBetDlg.Get()) m_pBetDlg->Hide();
            if (betPlaced && m_pChipDlg.Get()) m_pChipDlg->RecordSeatMoney();
            if (m_pCurrentSeatCtrl.Get()) m_pCurrentSeatCtrl->HideCircles();
            if (m_pFunction.Get()) m_pFunction->DisableReserve();
            if (m_FlagCtrl.IsFalse(FLAG_RESERVED)) m_FlagCtrl.On(FLAG_BETSENT);
            break;
        }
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

void CMainFrame::CloseWindow(const char* reason) {
    plat::Trace("frame: close (%s)", reason ? reason : "");
    m_bCloseWithoutAsking = true;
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

// ---- Settings ----

void CMainFrame::ReadSettings() {
    if (!m_pProfile) m_pProfile = plat::OpenIniProfile(kProfileKey, kProfileKey);
    if (!m_pProfile) return;
    plat::Profile& p = *m_pProfile;
    m_Tone = p.GetInt(kSettingSection, "Tone", 0);
    if (m_Tone < 0 || m_Tone > 3) m_Tone = 0;
    if (SystemSetting* s = m_pSystemSetting.Get()) {
        s->BGM = p.GetInt(kSettingSection, "BGM", 1) != 0 ? 1 : 0;
        s->Table = p.GetInt(kSettingSection, "Table", 1) != 0 ? 1 : 0;
        s->Picture = p.GetInt(kSettingSection, "Picture", 1) != 0 ? 1 : 0;
        s->Bubble = p.GetInt(kSettingSection, "Bubble", 1) != 0 ? 1 : 0;
    }
}

void CMainFrame::WriteSettings() {
    if (!m_pProfile) m_pProfile = plat::OpenIniProfile(kProfileKey, kProfileKey);
    if (!m_pProfile) return;
    plat::Profile& p = *m_pProfile;
    const SystemSetting* s = m_pSystemSetting.Get();
    p.WriteInt(kSettingSection, "Tone", m_Tone);
    p.WriteInt(kSettingSection, "BGM", s ? s->BGM : 1);
    p.WriteInt(kSettingSection, "Table", s ? s->Table : 1);
    p.WriteInt(kSettingSection, "Picture", s ? s->Picture : 1);
    p.WriteInt(kSettingSection, "Bubble", s ? s->Bubble : 1);
    p.WriteInt(kSettingSection, "Sound", m_FlagCtrl.IsTrue(FLAG_SOUND) ? 1 : 0);
}

// ---- Open-dialog list ----

void CMainFrame::AddDialog(DialogBase* dialog, int id) {
    if (dialog && FindDialog(dialog) < 0) m_DialogList.push_back(DialogRecord{dialog, id});
}

void CMainFrame::DelDialog(DialogBase* dialog, Screen* screen) {
    if (!dialog) return;
    m_Input.Forget(dialog);
    int i = FindDialog(dialog);
    if (i >= 0) m_DialogList.erase(m_DialogList.begin() + i);
    if (screen && dialog->panel.Get()) screen->RemoveEntry(dialog->panel.Get());
}

int CMainFrame::FindDialog(DialogBase* dialog) const {
    for (std::size_t i = 0; i < m_DialogList.size(); ++i)
        if (m_DialogList[i].dialog == dialog) return static_cast<int>(i);
    return -1;
}

void CMainFrame::BringDialogToTop(DialogBase* dialog) {
    auto raise = [this](DialogBase* d) {
        const int i = d ? FindDialog(d) : -1;
        if (i < 0) return;
        const DialogRecord record = m_DialogList[i];
        m_DialogList.erase(m_DialogList.begin() + i);
        m_DialogList.push_back(record);
        if (m_pScreen.Get() && d->panel.Get()) m_pScreen->MoveToEnd(d->panel.Get());
    };
    if (FindDialog(dialog) < 0) return;
    raise(dialog);
    // The auto-play dialog stays above whatever is raised while it is open.
    if (m_FlagCtrl.IsTrue(FLAG_PINCHOPEN)) raise(m_pPinchDlg.Get());
}

void CMainFrame::SendDialogToBack(DialogBase* dialog) {
    const int i = dialog ? FindDialog(dialog) : -1;
    if (i < 0) return;
    const DialogRecord record = m_DialogList[i];
    m_DialogList.erase(m_DialogList.begin() + i);
    m_DialogList.insert(m_DialogList.begin(), record);
    if (m_pScreen.Get() && dialog->panel.Get()) m_pScreen->MoveToFront(dialog->panel.Get());
}

void CMainFrame::RestoreDialogOrder() {
    // The last raised is topmost; widgets that are not loaded are passed over.
    for (auto& row : m_pSeatCards)
        BringDialogToTop(row.Get());
    BringDialogToTop(m_pChipDlg.Get());
    for (auto& info : m_pInfoDialog)
        BringDialogToTop(info.Get());
    for (DialogBase* d : std::initializer_list<DialogBase*>{
             m_pChatInfoDlg.Get(), m_pExitDlg.Get(), m_pJPDlg.Get(), m_pDealCtrl.Get(),
             m_pBankerDlg.Get(), m_pFunction.Get(), m_pCurrentSeatCtrl.Get(), m_pEmoDlg.Get(),
             m_pMiracleDlg.Get(), m_pSystemDlg.Get(), m_pExplainDlg.Get(), m_pEffectCtrl.Get(),
             m_pEmotionCtrl.Get(), m_pMiracleCtrl.Get(), m_pPinchDlg.Get(), m_pPhraseCtrl.Get(),
             m_pBetDlg.Get()})
        BringDialogToTop(d);
}

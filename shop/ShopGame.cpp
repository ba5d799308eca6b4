// The shop game: start-up with the lobby, the connection, the loop's tick and the mouse.
#include "ShopGame.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "MainFrm.h"
#include "plat/clock.h"
#include "plat/codec.h"
#include "plat/input.h"
#include "plat/lobbylink.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/net.h"
#include "plat/trace.h"
#include "ui/screen.h"

namespace {

// The field of text cut to max bytes on a whole character.
std::string Field(const char* text, std::size_t max) {
    std::string s = text ? text : "";
    s.resize(plat::Big5CutLength(s, max));
    return s;
}

}  // namespace

CGameBase* CreateGame() {
    return new (std::nothrow) CShopGame;
}

CShopGame::CShopGame() {
    m_Name = kShopName;
}

CShopGame::~CShopGame() {
    m_pLobbyCheck.reset();
    if (m_Watch) plat::RemovePollSource(m_Watch);
    // The socket sends what is still queued while it is connected, then closes.
    m_pConnectOp.reset();
    m_pSocket.reset();
    m_pHoverElement = nullptr;
    m_pHoverDialog = nullptr;
    m_Dialogs.clear();
    m_pShopDlg.reset();
    m_pScreen.reset();
}

// ---- Start-up ----

bool CShopGame::OnCreate() {
    m_ToolTipParent = m_hFrame;
    m_ToolTip.Create(m_ToolTipParent);
    m_ToolTip.SetDelayTime(100);
    m_ToolTip.Activate(true);
    if (!InitScreen()) return false;
    // A file that cannot be read leaves the formatter without words; nothing of it shows.
    if (!LoadMoneyFormat(&m_MoneySettings, kPoolFormatFile))
        plat::Trace("shop: %s not read", kPoolFormatFile);
    m_MoneyFormat.SetSettings(&m_MoneySettings);
    Post(UM_INITIATEGAME);
    return true;
}

bool CShopGame::InitScreen() {
    m_pScreen = std::make_unique<Screen>();
    if (!m_pScreen->Create(m_Width, m_Height)) {
        ShowBox(kScreenFailText, kShopCaption, plat::box::kIconError);
        return false;
    }
    m_LastDrawn = plat::NowMs();
    return true;
}

void CShopGame::Post(std::uint32_t id) {
    if (m_hFrame) plat::PostMessage(m_hFrame, id);
}

void CShopGame::ShowBox(const char* text, const char* caption, unsigned flags) {
    plat::MessageBox(m_hFrame, text, caption, flags);
}

void CShopGame::RequestServer() {
    m_hLobby = plat::FindWindow(kLobbyClass, kLobbyTitle);
    if (m_hLobby) {
        // The shop does not outlive its lobby: it shows nothing once its server is lost, and a
        // later start would hand over to it. Only this lobby's process is asked.
        m_pLobbyCheck = std::make_unique<plat::HeldWindowCheck>(
            plat::WindowProcess(m_hLobby), kLobbyClass, kLobbyTitle,
            [this](plat::HeldWindowCheck::Answer answer) { OnLobbyCheck(answer); });
        plat::SetTimer(m_hFrame, TIMER_CHECKLOBBY, kCheckLobbyMs);
        // The lobby may answer inside this request or later.
        const plat::CopyData request{
            REQUEST_SHOPSERVER, kShopServerRequest,
            static_cast<std::uint32_t>(std::strlen(kShopServerRequest) + 1)};
        plat::SendCopyData(m_hLobby, m_hFrame, request);
    } else {
        plat::Trace("shop: no lobby");
        ShowBox(kNoLobbyText, kAppTitle, plat::box::kOk);
        Post(plat::msg::kClose);
    }
    m_StartupStep = 1;
    Post(UM_INITIATEGAME);
}

void CShopGame::CheckLobby() {
    if (!m_pLobbyCheck) return;
    // A lobby that has not answered the last check yet (stopped, starved) is there, and is not
    // asked again.
    if (m_pLobbyCheck->Unanswered()) {
        plat::Trace("shop: lobby check: no answer yet (there)");
        return;
    }
    m_pLobbyCheck->Ask();
}

void CShopGame::OnLobbyCheck(plat::HeldWindowCheck::Answer answer) {
    if (answer == plat::HeldWindowCheck::Answer::kThere) return;
    plat::Trace("shop: lobby gone: closing");
    if (m_hFrame) plat::KillTimer(m_hFrame, TIMER_CHECKLOBBY);
    Post(plat::msg::kClose);
}

bool CShopGame::LoadShopDialog() {
    m_StartupStep = 2;
    if (!m_pScreen) return false;
    if (!m_pScreen->LoadBackgroundFile(kShopBackground))
        plat::Trace("shop: background %s missing, damaged or smaller than the screen: blank",
                    kShopBackground);
    m_Dialogs.clear();
    m_pHoverElement = nullptr;
    m_pHoverDialog = nullptr;
    m_pShopDlg.reset();
    m_pShopDlg = std::make_unique<CShopDlg>(m_pScreen.get(), IDD_SHOP);
    if (m_pShopDlg->Build(kShopDialogFile, m_ToolTipParent, &m_ToolTip, &m_Sprites)) {
        m_Dialogs.push_back(DialogRecord{m_pShopDlg.get(), IDD_SHOP});
        return true;
    }
    plat::Trace("shop: %s: %s", kShopDialogFile, m_pShopDlg->BuildError().c_str());
    // A half-built dialog takes no part in anything: no input, no messages.
    m_pShopDlg.reset();
    ShowBox(kDialogFailText, kShopCaption, plat::box::kIconError);
    Post(plat::msg::kClose);
    return false;
}

int CShopGame::OnCopyData(const plat::CopyData& data) {
    if (data.data != REPLY_SHOPSERVER) return 1;
    // One reply per run: a connection under way is never replaced.
    if (m_pConnectOp) return 1;
    std::string text(static_cast<const char*>(data.bytes),
                     data.bytes ? std::min<std::size_t>(data.size, kReplyMax) : 0);
    text.resize(std::strlen(text.c_str()));
    char* cursor = nullptr;
    if (const char* address = NextToken(text.data(), " ", &cursor))
        m_ServerAddress = Field(address, kAddressMax);
    const char* port = NextToken(cursor, " ", &cursor);
    m_ServerPort = 0;
    if (port) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(port, &end, 10);
        if (end != port && *end == '\0' && errno == 0 && v >= 0 && v <= 65535)
            m_ServerPort = static_cast<int>(v);
    }
    Post(UM_CONNECTSERVER);
    return 1;
}

void CShopGame::ParseLogin(const char* text, std::uintptr_t kind) {
    if (kind != REPLY_SHOPSERVER || !text || m_pConnectOp) return;
    std::string copy(text);
    char* cursor = nullptr;
    // The address, the port and the room name are not the login's.
    NextToken(copy.data(), " ", &cursor);
    NextToken(cursor, " ", &cursor);
    NextToken(cursor, " ", &cursor);
    m_LoginInfo.ID = Field(NextToken(cursor, " ", &cursor), LoginInfo::kIdMax);
    m_LoginInfo.Number = Field(NextToken(cursor, " ", &cursor), LoginInfo::kNumberMax);
    m_LoginInfo.NickName = Field(NextToken(cursor, " ", &cursor), LoginInfo::kNickNameMax);
    m_LoginInfo.PassWord = Field(NextToken(cursor, " ", &cursor), LoginInfo::kPassWordMax);
}

bool CShopGame::ConnectServer() {
    if (m_pConnectOp) return true;
    const std::optional<plat::Ipv4> address = plat::ParseIpv4(m_ServerAddress);
    // No reply leaves the address at 0.0.0.0; a port outside 1..65535 is no port.
    if (!address || *address == 0 || m_ServerPort < 1 || m_ServerPort > 65535) {
        plat::Trace("shop: bad server address \"%s\" port %d", m_ServerAddress.c_str(),
                    m_ServerPort);
        ShowBox(kNoLobbyText, kAppTitle, plat::box::kOk);
        Post(plat::msg::kClose);
        return false;
    }
    Connect(m_ServerAddress, m_ServerPort);
    return true;
}

void CShopGame::Connect(const std::string& address, int port) {
    const std::optional<plat::Ipv4> ip = plat::ParseIpv4(address);
    if (!ip || port < 1 || port > 65535) return;
    const qnvshare::NetAddress peer(*ip, static_cast<std::uint16_t>(port));
    qnvshare::NetLogWrite(std::string(qnvshare::LOG_STAT) +
                          "Connect: Creating new ConnectionOp...");
    m_pConnectOp = std::make_unique<qnvshare::ConnectOp>(this, peer, -1);
}

// ---- The connection ----

qnvshare::Socket* CShopGame::CreateSocket(plat::TcpSocket descriptor, int id) {
    m_pSocket = std::make_unique<qnvshare::Socket>(std::move(descriptor), this, id);
    return m_pSocket.get();
}

void CShopGame::OnConnected(qnvshare::Socket* socket) {
    if (!socket) return;
    socket->SetScramble(true, true);
    // The login is never written to a log or a trace.
    SendText("%d %s %s %s %s", CS_SHOPLOGIN, m_LoginInfo.ID.c_str(), m_LoginInfo.PassWord.c_str(),
             m_LoginInfo.Number.c_str(), m_LoginInfo.NickName.c_str());
    plat::Trace("shop: connected, login queued");
}

void CShopGame::Send(const void* bytes, int length) {
    if (!m_pSocket) return;
    m_pSocket->PutPacket(std::make_unique<qnvshare::Packet>(bytes, length));
}

void CShopGame::SendText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(m_MessageBuffer, kMessageBuffer, format, args);
    va_end(args);
    // A text that does not fit the buffer is not sent cut short.
    if (n < 0 || n >= kMessageBuffer) return;
    Send(m_MessageBuffer, n + 1);
}

void CShopGame::OnCommand(int, int controlId, int, int) {
    if (controlId != IDC_CONFIRM_YES || !m_pShopDlg) return;
    const int caste = m_pShopDlg->ChosenCaste(), period = m_pShopDlg->ChosenPeriod();
    plat::Trace("shop: buy caste %d period %d", caste, period);
    SendText("%d %d %d", CS_BUYCASTE, caste, period);
}

// ---- The loop ----

void CShopGame::Tick() {
    if (m_pConnectOp) m_pConnectOp->Update();
    if (m_pSocket) {
        m_pSocket->Update();
        while (std::unique_ptr<qnvshare::Packet> packet = m_pSocket->GetPacket()) {
            const int n = std::min(packet->GetSize(), kMessageBuffer);
            std::memcpy(m_MessageBuffer,
                        packet->GetFrame() + qnvshare::PACKET_PARSED_PAYLOAD_OFFSET,
                        static_cast<std::size_t>(n));
            OnPacket(m_MessageBuffer, n);
            m_ScreenStale = true;
        }
    }
    WatchSocket();
    m_Now = plat::NowMs();
    // The tool tip coming up or going changes the screen as well.
    const bool tip = m_pScreen && m_ToolTip.Showing(m_Now) != nullptr;
    if (tip != m_TipShown) m_ScreenStale = true;
    if (!m_ScreenStale || m_Now - m_LastDrawn < kFrameGap) return;
    m_LastDrawn = m_Now;
    Draw();
}

long CShopGame::IdleWait() const {
    long wait = plat::kIdleUntilMessage;
    auto sooner = [&wait](long ms) {
        if (ms >= 0 && (wait < 0 || ms < wait)) wait = ms;
    };
    const std::uint32_t since = plat::NowMs() - m_LastDrawn;
    if (m_ScreenStale) sooner(since >= kFrameGap ? 0 : static_cast<long>(kFrameGap - since));
    sooner(m_ToolTip.DueIn(plat::NowMs()));
    // Whole frames left in the socket's buffer by the packet limit bring no socket event: the
    // next pass cuts them at once.
    if (m_pSocket && m_pSocket->InputWaiting()) return 0;
    // A connection under way is polled; a connected socket wakes the loop by itself.
    if (m_pConnectOp && m_pConnectOp->GetState() != qnvshare::NETOP_DONE &&
        m_pConnectOp->GetState() != qnvshare::NETOP_FAILED)
        sooner(kConnectPoll);
    return wait;
}

void CShopGame::WatchSocket() {
    int fd = -1;
    short events = POLLIN;
    if (m_pSocket && m_pSocket->GetState() == qnvshare::NETOP_RUNNING) {
        fd = m_pSocket->Descriptor();
        if (m_pSocket->GetOutputLength() > 0 || m_pSocket->GetOutputQueueLength() > 0)
            events |= POLLOUT;
    }
    if (fd != m_WatchedFd) {
        if (m_Watch) plat::RemovePollSource(m_Watch);
        m_Watch = 0;
        m_WatchedFd = fd;
        // Readiness only wakes the loop: the next tick serves the socket.
        if (fd >= 0) m_Watch = plat::AddPollSource(fd, events, [](short) {});
    } else if (m_Watch && events != m_WatchedEvents) {
        plat::ModifyPollSource(m_Watch, events);
    }
    m_WatchedEvents = events;
}

bool CShopGame::Draw() {
    if (!m_pScreen) return false;
    m_ScreenStale = false;
    // Only what changed is composed again, and only that is shown.
    m_pScreen->Render();
    const Rect tip = m_ToolTip.Area(m_Now, m_pScreen->width, m_pScreen->height);
    m_TipShown = !tip.IsEmpty();
    if (m_TipShown) {
        const DrawTarget t = m_pScreen->Overlay(tip);
        m_ToolTip.Draw(t.pixels, t.width, t.height, t.pitchBytes, m_Now);
    }
    std::vector<plat::FrameRect> areas;
    for (const Rect& r : m_pScreen->TakeChanges())
        areas.push_back(plat::FrameRect{r.left, r.top, r.Width(), r.Height()});
    plat::Display* display = m_pFrame ? m_pFrame->GetDisplay() : nullptr;
    return display && display->PresentAreas(m_pScreen->Pixels(), m_pScreen->pitch, areas);
}

int CShopGame::PreTranslate(const plat::Message& m) {
    m_ToolTip.RelayEvent(m);
    // Whatever the frame is told may change what it shows: the next tick draws. The check of the
    // lobby shows nothing, and the shop at rest does not draw for it.
    if (m.id != plat::msg::kTimer || m.wparam != TIMER_CHECKLOBBY) m_ScreenStale = true;
    return 1;
}

int CShopGame::WndProc(const plat::Message& m) {
    switch (m.id) {
        case UM_INITIATEGAME:
            plat::Trace("shop: start-up step %d", m_StartupStep);
            if (m_StartupStep == 0)
                RequestServer();
            else if (m_StartupStep == 1)
                LoadShopDialog();
            return 0;
        case UM_CONNECTSERVER:
            return ConnectServer() ? 1 : 0;
        case plat::msg::kTimer:
            if (m.wparam != TIMER_CHECKLOBBY) return 1;
            CheckLobby();
            return 0;
        case plat::msg::kCopyData: {
            const auto* data = reinterpret_cast<const plat::CopyData*>(m.lparam);
            if (!data) return 0;
            std::string copy(static_cast<const char*>(data->bytes), data->bytes ? data->size : 0);
            ParseLogin(copy.c_str(), data->data);
            return 0;
        }
        case plat::msg::kMouseMove:
            OnMouseMove(plat::PointParamX(m.lparam), plat::PointParamY(m.lparam));
            return 1;
        case plat::msg::kLButtonUp:
            OnLButtonUp(plat::PointParamX(m.lparam), plat::PointParamY(m.lparam));
            return 1;
        default:
            return 1;
    }
}

// ---- The mouse ----

void CShopGame::LeaveHover() {
    if (m_pHoverElement) {
        m_pHoverElement->OnMouseLeave();
        if (m_pHoverDialog) m_pHoverDialog->OnCtrlEvent(m_pHoverElement->id, kCtrlLeave);
    }
    m_pHoverElement = nullptr;
    m_pHoverDialog = nullptr;
}

void CShopGame::OnMouseMove(int x, int y) {
    for (auto it = m_Dialogs.rbegin(); it != m_Dialogs.rend(); ++it) {
        DialogBase* d = it->dialog;
        if (d->hidden || d->passive) continue;
        Element* e = d->PtIn(x, y) ? d->HitTest(x, y) : nullptr;
        if (e && e->enabled) {
            if (e != m_pHoverElement) {
                LeaveHover();
                m_pHoverElement = e;
                m_pHoverDialog = d;
            }
            e->OnMouseOver();
            d->OnCtrlEvent(e->id, kCtrlOver);
            return;
        }
        if (e) {
            if (m_pHoverElement && m_pHoverElement != e) LeaveHover();
            return;
        }
        if (m_pHoverElement && m_pHoverElement->enabled) {
            LeaveHover();
        } else {
            m_pHoverElement = nullptr;
            m_pHoverDialog = nullptr;
        }
        if (d->onTop) return;
    }
}

void CShopGame::OnLButtonUp(int x, int y) {
    for (auto it = m_Dialogs.rbegin(); it != m_Dialogs.rend(); ++it) {
        DialogBase* d = it->dialog;
        if (d->hidden || d->passive) continue;
        Element* e = d->PtIn(x, y) ? d->HitTest(x, y) : nullptr;
        if (e) {
            if (e->enabled) {
                const int controlId = e->id;
                d->OnCtrlEvent(controlId, kCtrlClick);
                OnCommand(d->id, controlId, x, y);
            }
            return;
        }
        if (d->onTop) return;
    }
}

// CShopGame: the shop's one game object. It owns what the shop shows and says: the screen, the
// tool tip, the shop dialog, the money formatter and the connection to the shop server.
//
// Start-up: the frame's creation makes the screen and posts UM_INITIATEGAME; step 0 asks the
// lobby for the shop server (REQUEST_SHOPSERVER), step 1 builds the dialog; the lobby's
// REPLY_SHOPSERVER brings the server's address and the member's login and posts
// UM_CONNECTSERVER; the connection comes up in Tick and the login goes out; the server's caste
// table fills the dialog. From then on every tick polls the connection, hands each received
// message to OnPacket and, when something may have changed what it shows, draws the screen at
// most every 40 ms. Once the lobby is found, TIMER_CHECKLOBBY checks its process every five
// seconds, without waiting for it; a lobby that has gone closes the shop. Between ticks the loop
// sleeps until a message, the socket, the next drawing or the tool tip is due (IdleWait), and never
// while whole frames wait in the socket's buffer.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GameBase.h"
#include "MoneyFormat.h"
#include "ShopDlg.h"
#include "Sprite.h"
#include "ToolTip.h"
#include "network.h"
#include "plat/lobbylink.h"
#include "ui/dialog_base.h"

class Screen;

// Window messages of the shop, posted to its own frame.
inline constexpr std::uint32_t UM_INITIATEGAME = 0x800;
inline constexpr std::uint32_t UM_CONNECTSERVER = 0x801;
// The frame's timer that checks the lobby's process once the lobby is found.
inline constexpr std::uint32_t TIMER_CHECKLOBBY = 1;
inline constexpr std::uint32_t kCheckLobbyMs = 5000;

// Copy-data with the lobby.
inline constexpr std::uintptr_t REQUEST_SHOPSERVER = 1214;
inline constexpr std::uintptr_t REPLY_SHOPSERVER = 1215;
inline constexpr const char* kShopServerRequest = "BJ_SHOPSERVER";
inline constexpr const char* kLobbyClass = "VEVUZara";
inline constexpr const char* kLobbyTitle = "QNVZone";

// Messages of the shop protocol.
inline constexpr int CS_SHOPLOGIN = 101;
inline constexpr int CS_BUYCASTE = 103;
inline constexpr int SC_BUYCASTE_FAIL = 107;
inline constexpr int SC_1stFILLCASTEBUY = 109;
inline constexpr int SC_AFTERFILLCASTEBUY = 110;
inline constexpr int SC_SHOPNOTICE = 114;
inline constexpr int SC_KICKOUT = 115;

// Refusal reasons of SC_BUYCASTE_FAIL and their texts.
inline constexpr int kRefuseMoney = 118;
inline constexpr int kRefuseTooLong = 108;
inline constexpr int kRefuseLower = 117;
inline constexpr const char* kRefuseMoneyText = "您的錢不夠租你要的職位 ";
inline constexpr const char* kRefuseTooLongText = "<debug>租超過？";
inline constexpr const char* kRefuseLowerText = "<debug>職位不可以買低於現有的";
inline constexpr const char* kKickOutFormat = "%s 被後來玩家踢出\n請重新登入";
// The kick-out text is built in a buffer of this size.
inline constexpr std::size_t kKickOutBuffer = 52;

// The shop's own failures, and the lobby's absence.
inline constexpr const char* kShopCaption = "Ostrel會員館";
inline constexpr const char* kScreenFailText = "Failed to initiate screen !!";
inline constexpr const char* kDialogFailText = "Failed to load option dialog !!";
inline constexpr const char* kNoLobbyText = "Plz Run QNVNEW.exe";
inline constexpr const char* kShopBackground = "ShopResource\\dlgshop_bg.bmp";
inline constexpr const char* kShopName = "21rada";

// The member's credentials from the lobby, each cut to fit (on a whole character).
struct LoginInfo {
    static constexpr std::size_t kIdMax = 24;
    static constexpr std::size_t kPassWordMax = 14;
    static constexpr std::size_t kNumberMax = 14;
    static constexpr std::size_t kNickNameMax = 24;
    std::string ID;
    std::string PassWord;
    std::string Number;  // the member's zone number
    std::string NickName;
};

// The next field of text at *cursor: separators skipped, the field cut off with a NUL. Null
// (and the cursor cleared) at the end of the text or without a text.
char* NextToken(char* text, const char* separators, char** cursor);
// A signed decimal text of up to 19 digits as a 64-bit number; 20 or more digits, or a value
// beyond the 64-bit range, give 0.
std::int64_t ParseInt64(const char* text);

class CShopGame : public CGameBase, public qnvshare::SocketHandler {
public:
    static constexpr int kMessageBuffer = 2048;
    static constexpr std::uint32_t kFrameGap = 40;
    // How often a connection under way is looked at.
    static constexpr long kConnectPoll = 10;
    static constexpr std::size_t kReplyMax = 255;
    static constexpr std::size_t kAddressMax = 127;

    CShopGame();
    ~CShopGame() override;

    // CGameBase.
    bool OnCreate() override;
    bool CanClose() override { return true; }
    int WndProc(const plat::Message& m) override;
    int PreTranslate(const plat::Message& m) override;
    int OnCopyData(const plat::CopyData& data) override;
    void Tick() override;
    long IdleWait() const override;
    std::uint32_t LobbyProcess() const override { return plat::WindowProcess(m_hLobby); }

    // SocketHandler.
    void OnConnected(qnvshare::Socket* socket) override;
    void OnAccepted(qnvshare::Socket*) override {}
    void OnDisconnected(qnvshare::Socket*) override {}
    qnvshare::Socket* CreateSocket(plat::TcpSocket descriptor, int id) override;

    // Start-up.
    bool InitScreen();
    void RequestServer();
    // TIMER_CHECKLOBBY: a check of the lobby's process; its answer closes the shop when the lobby
    // is gone (a check still unanswered counts as there).
    void CheckLobby();
    void OnLobbyCheck(plat::HeldWindowCheck::Answer answer);
    bool LoadShopDialog();
    void ParseLogin(const char* text, std::uintptr_t kind);
    // The UM_CONNECTSERVER check of the server's address and port, then Connect.
    bool ConnectServer();
    void Connect(const std::string& address, int port);

    // Queues bytes as one packet, sent at the next update.
    void Send(const void* bytes, int length);
    // After every click that reached an enabled element: 101009 sends the purchase.
    void OnCommand(int dialogId, int controlId, int x, int y);

    // The protocol (payloads of received packets).
    void OnPacket(const char* payload, int length);
    void OnFillCasteBuy(char* rest);

    // Mouse input over the dialogs.
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);

    // Composes what changed on the screen and shows it; false when there was nothing to show
    // it on.
    bool Draw();

    Screen* GetScreen() const { return m_pScreen.get(); }
    CShopDlg* ShopDialog() const { return m_pShopDlg.get(); }
    qnvshare::Socket* GetSocket() const { return m_pSocket.get(); }
    const LoginInfo& Login() const { return m_LoginInfo; }
    const std::string& ServerAddress() const { return m_ServerAddress; }
    int ServerPort() const { return m_ServerPort; }
    std::int64_t Money() const { return m_Money; }
    int StartupStep() const { return m_StartupStep; }
    Element* HoveredElement() const { return m_pHoverElement; }
    const MoneyFormatSettings& MoneySettings() const { return m_MoneySettings; }
    ToolTip& GetToolTip() { return m_ToolTip; }
    // The dialogs that take input, bottom first.
    std::vector<DialogRecord>& Dialogs() { return m_Dialogs; }

private:
    void Post(std::uint32_t id);
    void ShowBox(const char* text, const char* caption, unsigned flags);
    void SendText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LeaveHover();
    // Keeps the loop watching the connected socket (for sending too while output waits), and
    // stops watching it once it is lost.
    void WatchSocket();
    void OnRefusal(int reason);
    void OnAfterFillCasteBuy(char* rest);
    void OnNotice(char* rest);
    void OnKickOut(char* rest);

    std::unique_ptr<qnvshare::ConnectOp> m_pConnectOp;
    std::unique_ptr<qnvshare::Socket> m_pSocket;
    char m_MessageBuffer[kMessageBuffer + 1] = {};
    CMoneyFormat m_MoneyFormat;
    MoneyFormatSettings m_MoneySettings;
    int m_StartupStep = 0;
    std::unique_ptr<Screen> m_pScreen;
    plat::WindowId m_hLobby = 0;
    std::unique_ptr<plat::HeldWindowCheck> m_pLobbyCheck;
    std::uint32_t m_Now = 0;
    std::uint32_t m_LastDrawn = 0;
    // Something may have changed what the screen shows since it was last drawn.
    bool m_ScreenStale = true;
    bool m_TipShown = false;
    int m_Watch = 0;
    int m_WatchedFd = -1;
    short m_WatchedEvents = 0;
    LoginInfo m_LoginInfo;
    std::string m_ServerAddress = "0.0.0.0";
    int m_ServerPort = 0;
    std::int64_t m_Money = 0;
    plat::WindowId m_ToolTipParent = 0;
    ToolTip m_ToolTip;
    std::vector<DialogRecord> m_Dialogs;
    Element* m_pHoverElement = nullptr;
    DialogBase* m_pHoverDialog = nullptr;
    // Declared before the dialog, whose sprites leave it when they go.
    SpriteList m_Sprites;
    std::unique_ptr<CShopDlg> m_pShopDlg;
};

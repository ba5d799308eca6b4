// The shop game in one process: its frame, a lobby window answering the request for the shop
// server, a listener on 127.0.0.1 in place of the server, and the mouse over the dialog.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "ShopGame.h"
#include "picture/bmp.h"
#include "plat/clock.h"
#include "plat/codec.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/lobbylink.h"
#include "plat/loop.h"
#include "plat/net.h"
#include "plat/process.h"
#include "shop_testing.h"
#include "shoplayout.h"
#include "support.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;
namespace layout = mkres::shop;

TEST(Layout, ClientAreaCentred) {
    struct Case {
        int desktopW, desktopH, frameW, frameH, clientW, clientH;
        FrameLayout expected;
    };
    const Case cases[] = {
        // A desktop exactly as high as the game: no caption, the game's area centred.
        {1024, 600, 300, 200, 290, 170, {false, 112, 0, 800, 600}},
        // Otherwise the window grows by its frame (6 wide, 25 high): the client area is
        // 800 x 600 with its top at (desktop height - 600) / 2.
        {1024, 768, 300, 200, 294, 175, {true, 112, 84 - 25 + 3, 806, 625}},
        {1920, 1080, 100, 100, 100, 100, {true, 560, 240, 800, 600}},
        // A desktop smaller than the game: halves truncate toward zero.
        {799, 501, 10, 30, 8, 10, {true, 0, -49 - 20 + 1, 802, 620}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desktopW << "x" << c.desktopH);
        const FrameLayout l =
            LayoutFrame(c.desktopW, c.desktopH, c.frameW, c.frameH, c.clientW, c.clientH, 800, 600);
        EXPECT_EQ(l.caption, c.expected.caption);
        EXPECT_EQ(l.x, c.expected.x);
        EXPECT_EQ(l.y, c.expected.y);
        EXPECT_EQ(l.width, c.expected.width);
        EXPECT_EQ(l.height, c.expected.height);
    }
}

// A scrambled frame as the server sends it.
std::string Frame(const std::string& text) {
    qnvshare::Packet p(text.c_str(), static_cast<int>(text.size() + 1));
    p.Scramble();
    return std::string(reinterpret_cast<const char*>(p.GetFrame()),
                       static_cast<std::size_t>(p.GetFrameSize()));
}

class Game : public shoptest::ShopFolder {
protected:
    void SetUp() override {
        ShopFolder::SetUp();
        fs::create_directories(root_ / "link");
        fs::permissions(root_ / "link", fs::perms::owner_all);
        setenv("QNV_LINK_DIR", (root_ / "link").c_str(), 1);
        listener_ = plat::TcpSocket::Create();
        ASSERT_TRUE(listener_.Listen(qnvtest::kLoopback, 0));
        reply_ = "127.0.0.1 " + std::to_string(listener_.LocalPort()) +
                 " R1 member01 10001 玩家一 secret";
    }
    void TearDown() override {
        plat::SetClock(nullptr);
        frame_.reset();
        if (lobby_) plat::DestroyWindow(lobby_);
        Pump();
        ShopFolder::TearDown();
    }

    // A lobby window of this process: it answers 1214 with reply_, inside the request or, with
    // later_, after it.
    void OpenLobby(bool later = false) {
        later_ = later;
        lobby_ = plat::CreateWindow({kLobbyClass, kLobbyTitle, 0}, [this](const plat::Message& m) {
            if (m.id == plat::msg::kCopyData) {
                const auto* cd = reinterpret_cast<const plat::CopyData*>(m.lparam);
                requests_.push_back(std::string(static_cast<const char*>(cd->bytes), cd->size));
                shop_ = static_cast<plat::WindowId>(m.wparam);
                if (later_)
                    plat::PostMessage(lobby_, plat::msg::kUser);
                else
                    Reply();
            } else if (m.id == plat::msg::kUser) {
                Reply();
            }
            return plat::LResult{0};
        });
    }
    void Reply() {
        const std::string text = reply_ + '\0';
        plat::SendCopyData(
            shop_, lobby_,
            plat::CopyData{replyKind_, text.data(), static_cast<std::uint32_t>(text.size())});
    }
    // Makes the frame and runs its start-up messages.
    void Start() {
        frame_ = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame_->Create());
        frame_->SetDisplay(plat::CreateNullDisplay({frame_->GetSafeHwnd(), 800, 600}));
        game_ = static_cast<CShopGame*>(frame_->Game());
        Pump();
    }
    void Pump() {
        plat::Message m;
        while (plat::PeekMessage(&m))
            plat::DispatchMessage(m);
    }
    // Ticks the game until the server side has accepted and read the login frame.
    std::string Login() {
        std::string bytes;
        qnvtest::PollUntil(
            [&] {
                if (!server_.valid()) server_ = listener_.Accept();
                if (server_.valid()) {
                    char buffer[4096];
                    const long n = server_.Recv(buffer, sizeof buffer);
                    if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
                }
                const qnvshare::Packet p =
                    qnvshare::Packet::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            static_cast<int>(bytes.size()), true);
                return !p.IsEmpty();
            },
            [&] { frame_->Tick(); });
        const qnvshare::Packet p =
            qnvshare::Packet::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    static_cast<int>(bytes.size()), true);
        return std::string(
            reinterpret_cast<const char*>(p.GetFrame()) + qnvshare::PACKET_PARSED_PAYLOAD_OFFSET,
            static_cast<std::size_t>(p.GetSize()));
    }
    void ServerSends(const std::string& text) {
        const std::string bytes = Frame(text);
        ASSERT_EQ(server_.Send(bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
    }
    // Ticks until cond holds.
    bool TickUntil(const std::function<bool()>& cond) {
        return qnvtest::PollUntil(cond, [&] { frame_->Tick(); });
    }
    // From here on the shop runs on a clock of the test's, which only TickAfter moves.
    void UseTestClock() {
        clock_.emplace(plat::NowMs());
        plat::SetClock(&*clock_);
    }
    // Moves the test's clock on by ms and ticks the frame; how many frames the display has shown.
    std::uint64_t TickAfter(std::uint32_t ms) {
        clock_->Advance(ms);
        frame_->Tick();
        return frame_->GetDisplay()->FrameCount();
    }

    plat::TcpSocket listener_, server_;
    std::string reply_;
    std::uintptr_t replyKind_ = REPLY_SHOPSERVER;
    plat::WindowId lobby_ = 0, shop_ = 0;
    bool later_ = false;
    std::vector<std::string> requests_;
    std::unique_ptr<CMainFrame> frame_;
    CShopGame* game_ = nullptr;
    std::optional<plat::FakeClock> clock_;
};

TEST_F(Game, StartsConnectsAndLogsIn) {
    for (bool later : {false, true}) {
        SCOPED_TRACE(later ? "reply after the request" : "reply inside the request");
        server_.Close();
        requests_.clear();
        OpenLobby(later);
        Start();
        ASSERT_EQ(requests_.size(), 1u);
        EXPECT_EQ(requests_[0], std::string("BJ_SHOPSERVER") + '\0');
        EXPECT_EQ(plat::GetWindowTitle(frame_->GetSafeHwnd()), "21rada");
        ASSERT_NE(game_->ShopDialog(), nullptr);
        // Both hooks saw the reply: the address and port, then the login.
        EXPECT_EQ(game_->ServerAddress(), "127.0.0.1");
        EXPECT_EQ(game_->ServerPort(), listener_.LocalPort());
        EXPECT_EQ(game_->Login().ID, "member01");
        EXPECT_EQ(game_->Login().Number, "10001");
        EXPECT_EQ(game_->Login().NickName, "玩家一");
        EXPECT_EQ(game_->Login().PassWord, "secret");

        EXPECT_EQ(Login(), std::string("101 member01 secret 10001 玩家一") + '\0');
        ServerSends(
            "109 0 0 0 0 500 2 40 0 0 r0 0 0 100 a r1 1 2 100 b r2 3 4 80 c r3 5 6 80 d "
            "Nick M");
        ASSERT_TRUE(TickUntil([&] { return game_->ShopDialog()->CurrentCaste() == 2; }));
        EXPECT_EQ(game_->ShopDialog()->SummaryText(2), " 500 ");

        // A purchase confirmed with the mouse goes out as the buy message.
        CShopDlg* dlg = game_->ShopDialog();
        auto click = [&](const layout::Box& b) {
            game_->OnMouseMove(b.CentreX(), b.CentreY());
            game_->OnLButtonUp(b.CentreX(), b.CentreY());
        };
        click(layout::kCasteChoice);
        click(layout::kCasteButton[2]);
        click(layout::kPeriodChoice);
        click(layout::kSeasonButton);
        click(layout::kBuy);
        EXPECT_TRUE(dlg->ConfirmPicture()->IsVisible());
        click(layout::kConfirmYes);
        EXPECT_FALSE(dlg->ConfirmPicture()->IsVisible());
        std::string bytes;
        ASSERT_TRUE(TickUntil([&] {
            char buffer[256];
            const long n = server_.Recv(buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
            return !qnvshare::Packet::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            static_cast<int>(bytes.size()), true)
                        .IsEmpty();
        }));
        EXPECT_EQ(bytes, Frame("103 3 1"));

        frame_.reset();
        plat::DestroyWindow(lobby_);
        lobby_ = 0;
        Pump();
    }
}

TEST_F(Game, NoLobby) {
    Start();
    // One box, the frame gone, and no dialog: the close came before the second step.
    EXPECT_EQ(Boxes(), "QNVClient\tPlz Run QNVNEW.exe\t1\n");
    EXPECT_FALSE(plat::IsWindow(frame_->GetSafeHwnd()));
    EXPECT_EQ(frame_->GetSafeHwnd(), 0u);
}

TEST_F(Game, ServerAddressChecks) {
    struct Case {
        std::string reply;
        bool connects;
    };
    const Case cases[] = {
        {"127.0.0.1 15962 R1 a b c d", true},
        {"10.0.0.5 15962 R1 a b c d", true},  // a part of 0 is a real address
        {"  127.0.0.1   80   R1 a b c d", true},
        {"0.0.0.0 15962 R1 a b c d", false},
        {"127.0.0 15962 R1 a b c d", false},
        {"256.1.1.1 15962 R1 a b c d", false},
        {"localhost 15962 R1 a b c d", false},
        {"127.0.0.1 0 R1 a b c d", false},
        {"127.0.0.1 65536 R1 a b c d", false},
        {"127.0.0.1 12ab R1 a b c d", false},
        {"127.0.0.1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        CShopGame game;
        const plat::CopyData reply{REPLY_SHOPSERVER, c.reply.data(),
                                   static_cast<std::uint32_t>(c.reply.size())};
        game.OnCopyData(reply);
        EXPECT_EQ(game.ConnectServer(), c.connects);
    }
    // A reply of another kind changes nothing.
    CShopGame game;
    const std::string text = "127.0.0.1 15962 R1 a b c d";
    game.OnCopyData(plat::CopyData{1216, text.data(), static_cast<std::uint32_t>(text.size())});
    game.ParseLogin(text.c_str(), 1216);
    EXPECT_EQ(game.ServerAddress(), "0.0.0.0");
    EXPECT_EQ(game.Login().ID, "");
    EXPECT_FALSE(game.ConnectServer());
}

TEST_F(Game, LoginFieldsAreCut) {
    CShopGame game;
    const std::string id(30, 'i'), number = "1234567890123456", nick = std::string(23, 'n') + "玩",
                                   pass(20, 'p');
    game.ParseLogin(("1.2.3.4 5 R " + id + " " + number + " " + nick + " " + pass).c_str(),
                    REPLY_SHOPSERVER);
    EXPECT_EQ(game.Login().ID, std::string(24, 'i'));
    EXPECT_EQ(game.Login().Number, "12345678901234");
    EXPECT_EQ(game.Login().NickName, std::string(23, 'n'));  // not half a character
    EXPECT_EQ(game.Login().PassWord, std::string(14, 'p'));
    // Only the first 255 bytes of a reply are read, and a reply needs no NUL.
    const std::string longReply = "127.0.0.1 " + std::string(300, '9');
    game.OnCopyData(plat::CopyData{REPLY_SHOPSERVER, longReply.data(),
                                   static_cast<std::uint32_t>(longReply.size())});
    EXPECT_EQ(game.ServerPort(), 0);
    EXPECT_FALSE(game.ConnectServer());
}

TEST_F(Game, MouseOverTheDialog) {
    OpenLobby();
    Start();
    ASSERT_EQ(Login().substr(0, 4), "101 ");
    ServerSends("109 0 0 0 0 500 1 10 0 0 r0 0 0 100 a r1 1 2 100 b r2 3 4 80 c r3 5 6 80 d N M");
    ASSERT_TRUE(TickUntil([&] { return game_->ShopDialog()->CurrentCaste() == 1; }));
    CShopDlg* dlg = game_->ShopDialog();
    auto* buy = static_cast<Button*>(dlg->Control(IDC_BUY));

    // Over the buy button: hovered; then over empty space of the dialog: left, once.
    game_->OnMouseMove(layout::kBuy.CentreX(), layout::kBuy.CentreY());
    EXPECT_EQ(game_->HoveredElement(), buy);
    EXPECT_EQ(buy->GetState(), Button::kHover);
    game_->OnMouseMove(5, 590);
    EXPECT_EQ(game_->HoveredElement(), nullptr);
    EXPECT_EQ(buy->GetState(), Button::kNormal);

    // A disabled button takes no click: the explanation page is up, the buy button under it
    // is disabled, and a click there reaches the page (control 0) and does nothing.
    game_->OnMouseMove(layout::kExplainOpen.CentreX(), layout::kExplainOpen.CentreY());
    game_->OnLButtonUp(layout::kExplainOpen.CentreX(), layout::kExplainOpen.CentreY());
    ASSERT_TRUE(dlg->ExplainPicture()->IsVisible());
    EXPECT_EQ(buy->GetState(), Button::kDisabled);
    // Where the page covers the top of the buy button.
    const int x = layout::kBuy.CentreX(), underPage = layout::kBuy.y + 3;
    ASSERT_LT(underPage, layout::kExplainPage.y + layout::kExplainPage.h);
    game_->OnMouseMove(x, underPage);
    EXPECT_EQ(game_->HoveredElement(), dlg->ExplainPicture());
    EXPECT_EQ(buy->GetState(), Button::kDisabled);  // a leave shows no enabled frame
    game_->OnLButtonUp(x, underPage);
    EXPECT_FALSE(dlg->ConfirmPicture()->IsVisible());
    // Outside the page, the disabled buy button is not hit at all.
    game_->OnMouseMove(x, layout::kBuy.CentreY());
    EXPECT_EQ(game_->HoveredElement(), nullptr);
    game_->OnLButtonUp(x, layout::kBuy.CentreY());
    EXPECT_FALSE(dlg->ConfirmPicture()->IsVisible());
    game_->OnLButtonUp(layout::kExplainClose.CentreX(), layout::kExplainClose.CentreY());
    EXPECT_FALSE(dlg->ExplainPicture()->IsVisible());
    game_->OnLButtonUp(layout::kBuy.CentreX(), layout::kBuy.CentreY());
    EXPECT_TRUE(dlg->ConfirmPicture()->IsVisible());
}

TEST_F(Game, DrawsWhatChangedAtMostEvery40MsAndRestsOtherwise) {
    OpenLobby();
    Start();
    ASSERT_EQ(Login().substr(0, 4), "101 ");
    ServerSends("109 0 0 0 0 500 1 10 0 0 r0 0 0 100 a r1 1 2 100 b r2 3 4 80 c r3 5 6 80 d N M");
    ASSERT_TRUE(TickUntil([&] { return game_->ShopDialog()->CurrentCaste() == 1; }));
    UseTestClock();
    const plat::Display* display = frame_->GetDisplay();
    const plat::WindowId frame = frame_->GetSafeHwnd();
    auto move = [&](int x, int y) {
        plat::SendMessage(frame, plat::msg::kMouseMove, 0, plat::MakePointParam(x, y));
    };
    auto inside = [](const plat::FrameRect& r, const Rect& box) {
        return r.x >= box.left && r.y >= box.top && r.x + r.w <= box.right &&
               r.y + r.h <= box.bottom;
    };

    // What arrived is drawn; then, with nothing new, nothing is composed or shown and the loop
    // may sleep until a message or the socket wakes it.
    std::uint64_t frames = TickAfter(CShopGame::kFrameGap);
    ASSERT_GT(frames, 0u);
    EXPECT_EQ(TickAfter(CShopGame::kFrameGap), frames);
    EXPECT_EQ(TickAfter(1000), frames);
    EXPECT_EQ(game_->IdleWait(), plat::kIdleUntilMessage);

    // The pointer over the buy button: one frame 40 ms after the last, never two within 40 ms,
    // showing only the button's new face.
    move(layout::kBuy.CentreX(), layout::kBuy.CentreY());
    EXPECT_EQ(game_->IdleWait(), 0);
    EXPECT_EQ(TickAfter(0), ++frames);
    const Rect buy = Rect::FromSize(layout::kBuy.x, layout::kBuy.y, layout::kBuy.w, layout::kBuy.h);
    ASSERT_FALSE(display->LastChanges().empty());
    for (const plat::FrameRect& r : display->LastChanges())
        EXPECT_TRUE(inside(r, buy)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    move(5, 590);
    EXPECT_EQ(game_->IdleWait(), static_cast<long>(CShopGame::kFrameGap));
    EXPECT_EQ(TickAfter(39), frames);
    EXPECT_EQ(TickAfter(1), ++frames);

    // Resting on the leave button brings its tool tip after the delay: the loop wakes for it.
    move(layout::kLeave.CentreX(), layout::kLeave.CentreY());
    EXPECT_EQ(TickAfter(CShopGame::kFrameGap), ++frames);
    const long due = game_->IdleWait();
    EXPECT_GT(due, 0);
    EXPECT_LE(due, 100 - static_cast<long>(CShopGame::kFrameGap));
    EXPECT_EQ(TickAfter(static_cast<std::uint32_t>(due)), ++frames);
    ASSERT_NE(game_->GetToolTip().Showing(plat::NowMs()), nullptr);
    // The pointer leaves: the tip's place is composed again, as a whole new frame shows it.
    move(5, 590);
    EXPECT_EQ(TickAfter(CShopGame::kFrameGap), ++frames);
    const std::vector<std::uint16_t> shown = display->LastFrame();
    Screen* screen = game_->GetScreen();
    screen->Invalidate();
    screen->Render();
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), screen->Pixels()));
    EXPECT_EQ(game_->IdleWait(), plat::kIdleUntilMessage);
}

// Once the lobby is found, its process is checked on the frame's timer: a lobby that is there
// keeps the shop, and the check does not make the shop at rest draw; a lobby that has gone closes
// the shop without a question.
TEST_F(Game, ACheckOfTheLobbyClosesTheShopOnceTheLobbyHasGone) {
    OpenLobby();
    Start();
    ASSERT_EQ(game_->LobbyProcess(), plat::ProcessId());
    ASSERT_EQ(Login().substr(0, 4), "101 ");
    UseTestClock();
    const plat::WindowId frame = frame_->GetSafeHwnd();
    const std::uint64_t frames = TickAfter(CShopGame::kFrameGap);
    ASSERT_EQ(game_->IdleWait(), plat::kIdleUntilMessage);

    plat::SendMessage(frame, plat::msg::kTimer, TIMER_CHECKLOBBY);
    Pump();
    EXPECT_TRUE(plat::IsWindow(frame));
    EXPECT_EQ(game_->IdleWait(), plat::kIdleUntilMessage);
    EXPECT_EQ(TickAfter(CShopGame::kFrameGap), frames);

    plat::DestroyWindow(lobby_);
    lobby_ = 0;
    plat::SendMessage(frame, plat::msg::kTimer, TIMER_CHECKLOBBY);
    Pump();
    EXPECT_FALSE(plat::IsWindow(frame));
    EXPECT_EQ(Boxes(), "");
}

// One update cuts at most the packet limit (128); the rest of a burst is already in the socket's
// buffer, where no socket event will come for it. The loop must not sleep on it, whether or not
// the pass before has drawn the screen: the idle passes alone handle the whole burst.
TEST_F(Game, ABurstInOneWriteIsHandledByIdlePassesAlone) {
    const struct {
        const char* name;
        std::uint32_t step;  // the clock's advance before each pass
    } cases[] = {
        {"the clock standing still", 0},
        // Each pass then draws what it handled, and leaves nothing stale to wake up for.
        {"a frame drawn by every pass", CShopGame::kFrameGap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame_.reset();
        if (lobby_) plat::DestroyWindow(lobby_);
        server_.Close();
        OpenLobby();
        Start();
        ASSERT_EQ(Login().substr(0, 4), "101 ");
        constexpr int kBurst = 300;
        std::string burst;
        for (int i = 1; i <= kBurst; ++i)
            burst += Frame("110 0 0 0 0 " + std::to_string(i) + " 1 0");
        ASSERT_EQ(server_.Send(burst.data(), burst.size()), static_cast<long>(burst.size()));
        // Everything has arrived before the loop's one wake-up for the socket.
        const int fd = game_->GetSocket()->Descriptor();
        ASSERT_TRUE(qnvtest::PollUntil(
            [&] {
                int waiting = 0;
                return ioctl(fd, FIONREAD, &waiting) == 0 &&
                       waiting == static_cast<int>(burst.size());
            },
            [] {}));

        const plat::Display* display = frame_->GetDisplay();
        const std::uint64_t framesBefore = display->FrameCount();
        plat::FakeClock clock(plat::NowMs());
        plat::SetClock(&clock);
        int passes = 0;
        long wait = 0;
        do {
            clock.Advance(c.step);
            wait = frame_->Tick();
            ++passes;
        } while (wait == 0 && passes < 10);
        plat::SetClock(nullptr);
        // The messages are handled in order: the last one's money stands.
        EXPECT_EQ(game_->Money(), kBurst);
        EXPECT_EQ(game_->GetSocket()->GetInputLength(), 0);
        EXPECT_EQ(passes, 3);
        EXPECT_NE(wait, 0);
        if (c.step > 0) {
            EXPECT_EQ(display->FrameCount() - framesBefore, 3u);
        }
    }
}

TEST_F(Game, AServerCloseIsToldOnceAndShowsNothing) {
    qnvtest::LogCapture log;
    OpenLobby();
    Start();
    Login();
    server_.Close();
    for (int i = 0; i < 200; ++i) {
        frame_->Tick();
        plat::SleepMs(1);
    }
    EXPECT_EQ(log.Count("Aborted connection!"), 1);
    EXPECT_EQ(game_->GetSocket()->GetState(), qnvshare::NETOP_ABORTED);
    EXPECT_EQ(Boxes(), "");
    EXPECT_TRUE(plat::IsWindow(frame_->GetSafeHwnd()));
    // No server at all: the same, and the dialog stays as built.
    frame_.reset();
    listener_.Close();
    Start();
    qnvtest::PollUntil([&] { return game_->GetSocket() && game_->GetSocket()->GetState() == 4; },
                       [&] { frame_->Tick(); });
    ASSERT_NE(game_->GetSocket(), nullptr);
    EXPECT_EQ(game_->GetSocket()->GetState(), qnvshare::NETOP_ABORTED);
    EXPECT_EQ(log.Count("Connect failed!"), 1);
    EXPECT_FALSE(game_->ShopDialog()->Control(IDC_BUY)->enabled);
    EXPECT_EQ(Boxes(), "");
}

TEST_F(Game, ABackgroundThatFailsToLoadLeavesABlankOne) {
    const std::vector<std::uint32_t> small(400 * 300, 0x336699);
    const std::vector<std::uint8_t> smallBmp = BmpEncode24(400, 300, small.data());
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // none: the file is missing
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"damaged", std::string("BM\x10 not a picture")},
        {"too small", std::string(smallBmp.begin(), smallBmp.end())},
    };
    // The money shown first with many digits, then with few: the frame shows the few alone,
    // as a shop that drew only the last state shows them.
    auto show = [](CShopGame& game, std::int64_t money) {
        game.ShopDialog()->ShowSummary("Alice", 1, money);
        game.GetScreen()->Render();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes)
            shoptest::WriteText(Resource("dlgshop_bg.bmp"), *c.bytes);
        else
            fs::remove(Resource("dlgshop_bg.bmp"));
        CShopGame game, fresh;
        for (CShopGame* g : {&game, &fresh}) {
            ASSERT_TRUE(g->InitScreen());
            ASSERT_TRUE(g->LoadShopDialog());
            ASSERT_NE(g->GetScreen()->background->Picture(), nullptr);
            EXPECT_EQ(g->GetScreen()->background->Width(), 800);
            EXPECT_EQ(g->GetScreen()->background->Height(), 600);
        }
        show(game, 1234567890123LL);
        show(game, 100000);
        show(fresh, 100000);
        const std::uint16_t* a = game.GetScreen()->Pixels();
        const std::uint16_t* b = fresh.GetScreen()->Pixels();
        EXPECT_TRUE(std::equal(a, a + 800 * 600, b));
    }
}

TEST_F(Game, DamagedResourcesCloseWithTheBox) {
    fs::remove(Resource("shopitem.txt"));
    OpenLobby();
    Start();
    EXPECT_EQ(game_->ShopDialog(), nullptr);
    EXPECT_EQ(Boxes(), plat::Cp950ToUtf8(kShopCaption) + "\tFailed to load option dialog !!\t1\n");
    EXPECT_FALSE(plat::IsWindow(frame_->GetSafeHwnd()));
}

}  // namespace

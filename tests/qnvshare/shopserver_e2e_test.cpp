// The library against the shop-server stand-in, a separate Python process with its own frame
// codec, over loopback: what the shop program will do with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

using testing_support::kHangMs;

// The stand-in, started with a free port and driven through its standard input.
class ShopServer {
public:
    // Port 0 lets the server script choose a free port, which it announces on a line starting with
    // port; if anything fails, port_ stays 0, and the tests assert against that.
    explicit ShopServer(const std::vector<std::string>& extra = {}) {
        // Ignored so that writing to a server that has exited fails with an error instead of
        // killing the test process.
        signal(SIGPIPE, SIG_IGN);
        std::vector<std::string> args{"python3",
                                      QNV_SHOPSERVER,
                                      "--port",
                                      "0",
                                      "--link-constant-file",
                                      QNV_LINK_CONSTANT_FILE,
                                      "--control-encoding",
                                      "cp950"};
        args.insert(args.end(), extra.begin(), extra.end());
        int to_server[2], from_server[2];
        // O_CLOEXEC closes the original pipe ends at exec, but the dup2 copies on 0 and 1 do not
        // carry the flag, so the server keeps only its stdin and stdout; closing control_ then
        // gives it end of input.
        if (pipe2(to_server, O_CLOEXEC) != 0 || pipe2(from_server, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_server[0], 0);
            dup2(from_server[1], 1);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            // Reached only when execvp fails; _exit leaves the parent's copied stdio buffers and
            // atexit handlers unrun in the child.
            _exit(127);
        }
        close(to_server[0]);
        close(from_server[1]);
        control_ = to_server[1];
        events_ = from_server[0];
        // Waits up to kHangMs for the announcement; a child that exited gives end of file here and
        // leaves the port at 0.
        const std::string line = WaitLine("port ");
        if (!line.empty()) port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
    }

    ~ShopServer() {
        if (control_ >= 0) close(control_);  // the stand-in ends with its input
        if (pid_ > 0) {
            int status = 0;
            // Polls for the child's exit within kHangMs; a server still running is then killed and
            // reaped with a blocking wait, so it does not linger.
            if (!testing_support::Within(
                    kHangMs, [&] { return waitpid(pid_, &status, WNOHANG) != 0; }, 5)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        if (events_ >= 0) close(events_);
    }

    std::uint16_t port() const { return port_; }

    void Command(const std::string& line) {
        const std::string text = line + "\n";
        // A short or failed write fails the test; with SIGPIPE ignored, a dead server shows up
        // here as -1.
        ASSERT_EQ(write(control_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The next event line that starts with prefix (earlier lines are kept in seen); "" when
    // none came in time.
    std::string WaitLine(const std::string& prefix) {
        const std::uint32_t start = plat::NowMs();
        for (;;) {
            // Each whole line moves from pending_ into seen; lines before the match are consumed,
            // so a later call cannot return them.
            for (std::size_t cut; (cut = pending_.find('\n')) != std::string::npos;) {
                std::string line = pending_.substr(0, cut);
                pending_.erase(0, cut + 1);
                seen.push_back(line);
                if (line.compare(0, prefix.size(), prefix) == 0) return line;
            }
            // Unsigned subtraction keeps elapsed correct even if the millisecond clock wraps
            // between the two reads.
            const std::uint32_t elapsed = plat::NowMs() - start;
            if (elapsed > kHangMs) return "";
            pollfd p{events_, POLLIN, 0};
            // A timeout or an interrupted poll loops back to the deadline check instead of
            // reading.
            if (poll(&p, 1, static_cast<int>(kHangMs - elapsed)) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(events_, chunk, sizeof chunk);
            // End of file or a read error means no further line can come.
            if (n <= 0) return "";
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Public so tests can scan every line the server printed, matched or not.
    std::vector<std::string> seen;

private:
    pid_t pid_ = -1;
    int control_ = -1;
    int events_ = -1;
    std::uint16_t port_ = 0;
    std::string pending_;
};

// Splits on whitespace, so table fields index from 0 with the reply code first.
std::vector<std::string> Fields(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> fields;
    for (std::string f; in >> f;)
        fields.push_back(f);
    return fields;
}

// The shop's side in miniature: one ConnectOp, one Socket, the login sent on connection.
class ShopClient : public qnvtest::RecordingHandler {
public:
    // The ConnectOp reports back through OnConnected on this object; it only advances when Tick
    // updates it.
    void Connect(std::uint16_t port) {
        op_ = std::make_unique<qnvshare::ConnectOp>(
            this, qnvshare::NetAddress(qnvtest::kLoopback, port), -1);
    }
    void OnConnected(qnvshare::Socket* socket) override {
        RecordingHandler::OnConnected(socket);
        socket_ = socket;
        // Both directions are scrambled before the login is queued, so the login goes out
        // scrambled.
        socket->SetScramble(true, true);
        // Code 101 with the user, the password, an id and the display name; the first text that
        // comes back is the caste table.
        Send("101 alice pw123 1000123 Alice");
    }
    void Send(const std::string& text) {
        // Sent with its NUL, as every protocol text is.
        socket_->PutPacket(
            std::make_unique<qnvshare::Packet>(text.c_str(), static_cast<int>(text.size()) + 1));
    }
    // The connect op is updated first so a socket it hands over is serviced in the same tick; each
    // payload is cut at its first NUL, dropping the terminator and the zero padding.
    void Tick() {
        if (op_) op_->Update();
        if (!socket_) return;
        socket_->Update();
        while (auto packet = socket_->GetPacket()) {
            const std::string payload = qnvtest::Payload(*packet);
            texts.push_back(payload.substr(0, payload.find('\0')));
        }
    }
    // Ticks until count texts have come; returns the last one.
    std::string WaitTexts(std::size_t count) {
        qnvtest::PollUntil([&] { return texts.size() >= count; }, [&] { Tick(); });
        // An empty string means the count was not reached before PollUntil gave up.
        return texts.size() >= count ? texts[count - 1] : std::string();
    }
    // Connects and logs in; returns the caste table.
    std::vector<std::string> LogIn(std::uint16_t port) {
        Connect(port);
        return Fields(WaitTexts(1));
    }

    std::vector<std::string> texts;

private:
    std::unique_ptr<qnvshare::ConnectOp> op_;
    qnvshare::Socket* socket_ = nullptr;
};

TEST(ShopServerE2e, LoginIsAnsweredWithTheCasteTable) {
    qnvtest::LogCapture log;
    ShopServer server;
    ASSERT_NE(server.port(), 0);
    ShopClient shop;
    const auto table = shop.LogIn(server.port());
    ASSERT_EQ(table.size(), 32u) << "the code and 31 fields";
    EXPECT_EQ(table[0], "109");
    EXPECT_EQ(table[5], "100000");  // money
    EXPECT_EQ(table[6], "0");       // caste
    EXPECT_EQ(table[7], "0");       // days left
    // Rows 0..3 of five fields from field 10: unread, month, season, percentage, label.
    EXPECT_EQ(std::vector<std::string>(table.begin() + 20, table.begin() + 25),
              (std::vector<std::string>{"r2", "3000", "8000", "80", "特價"}));
    EXPECT_EQ(table[30], "Alice");
    EXPECT_EQ(table[31], "M");
    // The server's event line names only the user; the loops below scan every line seen and every
    // captured log text for the password.
    EXPECT_EQ(server.WaitLine("login"), "login alice");
    for (const auto& line : server.seen)
        EXPECT_EQ(line.find("pw123"), std::string::npos) << "the password is never shown";
    for (const auto& text : log.Texts())
        EXPECT_EQ(text.find("pw123"), std::string::npos) << "the password is never logged";
}

TEST(ShopServerE2e, PurchaseIsAnsweredWithTheNewCasteAndAFreshTable) {
    ShopServer server;
    ShopClient shop;
    ASSERT_EQ(shop.LogIn(server.port()).size(), 32u);
    shop.Send("103 2 1");
    const auto bought = Fields(shop.WaitTexts(2));
    // A purchase brings two texts, the 110 result and then a fresh 109 table: 100000 less 6400
    // leaves 93600.
    const auto table = Fields(shop.WaitTexts(3));
    // A season of caste 2 at 80%: 8000 * 80 / 100.
    EXPECT_EQ(bought, (std::vector<std::string>{"110", "0", "0", "0", "0", "93600", "2", "93"}));
    ASSERT_EQ(table.size(), 32u);
    EXPECT_EQ(table[5], "93600");
    EXPECT_EQ(table[6], "2");
    EXPECT_EQ(table[7], "93");
}

TEST(ShopServerE2e, AChangeOfCasteCostsThePriceLessTheCreditOfTheDaysLeft) {
    // Caste 1 with 10 days left buys caste 2 for a month: 3000 at 80%, less 1000 * 10 / 31.
    ShopServer server({"--caste", "1", "--days", "10"});
    ShopClient shop;
    ASSERT_EQ(shop.LogIn(server.port()).size(), 32u);
    shop.Send("103 2 0");
    // 3000 * 80 / 100 is 2400, and 1000 * 10 / 31 truncates to 322, so 100000 - (2400 - 322) =
    // 97922, with 31 days for the month.
    EXPECT_EQ(Fields(shop.WaitTexts(2)),
              (std::vector<std::string>{"110", "0", "0", "0", "0", "97922", "2", "31"}));
    EXPECT_EQ(server.WaitLine("bought"), "bought 2 money 97922");
}

TEST(ShopServerE2e, RefusalsCarryTheirReason) {
    struct Case {
        std::vector<std::string> member;
        const char* buy;
        const char* answer;
    };
    // Each case starts its own server with that member state, so the refusals do not affect one
    // another.
    const Case cases[] = {
        {{"--money", "100"}, "103 1 0", "107 118"},                 // not enough money
        {{"--caste", "2", "--days", "10"}, "103 1 0", "107 117"},   // below the current caste
        {{"--caste", "1", "--days", "180"}, "103 1 0", "107 108"},  // renewed too far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ShopServer server(c.member);
        ShopClient shop;
        ASSERT_EQ(shop.LogIn(server.port()).size(), 32u);
        shop.Send(c.buy);
        EXPECT_EQ(shop.WaitTexts(2), c.answer);
    }
}

TEST(ShopServerE2e, NoticeAndKickOutComeOnCue) {
    ShopServer server;
    ShopClient shop;
    ASSERT_EQ(shop.LogIn(server.port()).size(), 32u);
    // Commands on the server's stdin push texts unprompted; the client sees them as its next
    // texts, in order.
    server.Command("notice 1 維修中");
    EXPECT_EQ(shop.WaitTexts(2), "114 1 維修中");
    server.Command("kick Alice");
    EXPECT_EQ(shop.WaitTexts(3), "115 Alice");
}

TEST(ShopServerE2e, GarbageBeforeAFrameIsSkipped) {
    ShopServer server;
    ShopClient shop;
    ASSERT_EQ(shop.LogIn(server.port()).size(), 32u);
    // Raw bytes are written ahead of the next frame; the socket must skip them so that frame still
    // arrives.
    server.Command("raw 6162632d00000000");
    server.Command("send 114 0 after");
    EXPECT_EQ(shop.WaitTexts(2), "114 0 after");
}

TEST(ShopServerE2e, ServerClosingTheLinkIsToldAndLoggedOnce) {
    qnvtest::LogCapture log;
    ShopServer server;
    ShopClient shop;
    ASSERT_EQ(shop.LogIn(server.port()).size(), 32u);
    server.Command("close");
    // Ticks until the handler hears of the loss, then 100 more to show neither the notice nor the
    // log line repeats.
    qnvtest::PollUntil([&] { return !shop.disconnected.empty(); }, [&] { shop.Tick(); });
    for (int i = 0; i < 100; ++i)
        shop.Tick();
    EXPECT_EQ(shop.disconnected.size(), 1u);
    EXPECT_EQ(log.Count("Aborted connection!"), 1);
}

}  // namespace

// The hall and the member shop side by side in one zone, started in either order by their
// commands (zone/start, zone/shop) under the X server. Each command starts a lobby of its own in
// the member's one link folder, both owning the lobby's window of the same class and title; each
// program asks the lobby that started it: the table (with its zone library) is seated at the
// house's table while the shop logs in to its own server and sells a caste, and each lobby hears
// from its own program alone. Either program then ends without ending the other.
//
// The shop server takes any free port, never the one the zone's lobby.ini names: a shop told the
// file's port (by the hall's lobby) would reach no server, as a table told the file's game port
// (by the shop's lobby) reaches no house.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_run.h"
#include "layout.h"
#include "plat/codec.h"
#include "program_logs.h"
#include "shoplayout.h"
#include "started_process.h"

namespace {

namespace fs = std::filesystem;
namespace layout = mkres::shop;
using testing_support::ChildProcess;
using testing_support::HasLine;
using testing_support::kHangMs;
using testing_support::Shell;
using testing_support::StartedProcess;
using testing_support::Within;

struct Order {
    const char* name;
    bool shop_first;
};

const Order kOrders[] = {
    {"ShopFirst", true},
    {"HallFirst", false},
};

void PrintTo(const Order& o, std::ostream* out) {
    *out << o.name;
}

class HallAndShop : public testing_support::ZoneCommandTest,
                    public ::testing::WithParamInterface<Order> {
protected:
    // Both commands run here; the fixture's own runs are the hall's.
    HallAndShop() : ZoneCommandTest("start") {}

    void SetUp() override {
        ZoneCommandTest::SetUp();
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
        // Both programs in windows of the X server: the shop is clicked.
        unsetenv("QNV_DISPLAY");
        setenv("QNV_TRACE", "1", 1);
        setenv("QNV_SHOPSERVER_ARGS", "--port 0", 1);
        NewZone();
        const fs::path root = temp_->path();
        logs_.AddFile("hall command", root / "hall.txt", 200);
        logs_.AddFile("hall lobby log", zone_ / "start-lobby.log", 40);
        logs_.AddFile("house", zone_ / "gameserver.log", 60);
        logs_.AddFile("shop command", root / "shop.txt", 150);
        logs_.AddFile("shop lobby log", zone_ / "shop-lobby.log", 40);
        logs_.AddFile("shop server", zone_ / "shopserver.log", 40);
        logs_.AddFile("box log", root / "boxes.log", 20);
    }
    void TearDown() override {
        if (HasFailure()) logs_.Show();
        unsetenv("QNV_SHOPSERVER_ARGS");
        ZoneCommandTest::TearDown();
    }

    // A command of the zone with the lobby's log of its own (both lobbies read the zone's
    // lobby.ini); its standard error, with its program's trace, to a file named after it.
    std::unique_ptr<ChildProcess> Run(const std::string& command) {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{
                "/bin/sh", "-c", "exec ./" + command + " --log " + command + "-lobby.log 2>\"$0\"",
                Said(command == "start" ? "hall" : "shop")},
            zone_.string());
    }
    std::string Said(const std::string& who) const { return temp_->path() + "/" + who + ".txt"; }
    std::string Read(const std::string& path) const {
        return plat::ReadWholeFile(path).value_or("");
    }

    // Whether the command's program comes to hold this line in its trace, or the command ends
    // first (*ended).
    bool Says(ChildProcess& command, const std::string& who, const std::string& words,
              std::optional<int>* ended) {
        return Within(kHangMs, [&] {
            return Read(Said(who)).find(words) != std::string::npos ||
                   (*ended = command.Wait(0)).has_value();
        });
    }

    // The hall: the member seated at the house's table.
    void StartHall() {
        hall_ = Run("start");
        std::optional<int> ended;
        ASSERT_TRUE(Says(*hall_, "hall", "seats: own type 4", &ended)) << "never seated";
        ASSERT_FALSE(ended) << "the hall ended unseated: " << *ended;
    }
    // The shop: logged in to its server, its caste table shown.
    void StartShop() {
        shop_ = Run("shop");
        std::optional<int> ended;
        ASSERT_TRUE(Within(kHangMs, [&] {
            return HasLine(ZoneFile("shopserver.log"), "login member01") ||
                   (ended = shop_->Wait(0)).has_value();
        })) << "no login";
        ASSERT_FALSE(ended) << "the shop ended without a login: " << *ended;
        ASSERT_TRUE(Says(*shop_, "shop", "server message 109", &ended));
        ASSERT_FALSE(ended);
    }

    // The program that a command's lobby started, by the lobby's log.
    std::optional<StartedProcess> Program(const ChildProcess& command, const std::string& log,
                                          const fs::path& program) const {
        return StartedProcess::ChildOf(command.pid(), testing_support::StartedPid(ZoneFile(log)),
                                       zone_ / program);
    }
    std::optional<StartedProcess> Table() const {
        return Program(*hall_, "start-lobby.log", "vxk40217/vxk40217");
    }
    std::optional<StartedProcess> Shop() const {
        return Program(*shop_, "shop-lobby.log", "QNVClient/QNVClient");
    }

    // The program's window (title part), raised over the other's: the two lie over each other.
    std::string RaisedWindow(const StartedProcess& program, const char* title) {
        std::string found;
        EXPECT_TRUE(Shell("timeout " + std::to_string(kHangMs / 1000) +
                              " xdotool search --sync --onlyvisible --pid " +
                              std::to_string(program.pid()) + " --name '" + title + "'",
                          &found));
        const std::string id = found.substr(0, found.find('\n'));
        EXPECT_TRUE(Shell("xdotool windowraise " + id));
        return id;
    }
    void Click(const std::string& window, int x, int y) {
        ASSERT_TRUE(Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                          std::to_string(y) +
                          " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1 sleep 0.15"));
    }
    void Click(const std::string& window, const layout::Box& b) {
        Click(window, b.CentreX(), b.CentreY());
    }
    // The shop's trace comes to name its box of this text (CP950 here, UTF-8 in the trace).
    bool ShopShows(const char* cp950) {
        const std::string line = "shop: message \"" + plat::Cp950ToUtf8(cp950) + "\"";
        return Within(kHangMs, [&] { return Read(Said("shop")).find(line) != std::string::npos; });
    }

    // Caste 1 for a month, bought and confirmed in the shop's window.
    void BuyCaste() {
        const auto shop = Shop();
        ASSERT_TRUE(shop);
        const std::string w = RaisedWindow(*shop, "21rada");
        Click(w, layout::kCasteChoice);
        Click(w, layout::kCasteButton[0]);
        Click(w, layout::kPeriodChoice);
        Click(w, layout::kMonthButton);
        Click(w, layout::kBuy);
        ASSERT_TRUE(ShopShows("您確定要購買了嗎?"));
        Click(w, layout::kConfirmYes);
        ASSERT_TRUE(Within(kHangMs, [&] {
            return ZoneFile("shopserver.log").find("\nbought 1 money ") != std::string::npos;
        }));
        Click(w, layout::kMessageOk);
    }

    // The program's exit button clicked: the program ends, its lobby and its server with it,
    // and so does its command, with success.
    void EndHall() {
        const auto table = Table();
        ASSERT_TRUE(table);
        const mkres::Box& group = mkres::kExitGroup;
        const mkres::Box& exit = mkres::kExitButton;
        Click(RaisedWindow(*table, "v0212"), group.x + exit.x + exit.w / 2,
              group.y + exit.y + exit.h / 2);
        const auto status = Ended(*hall_);
        ASSERT_TRUE(status) << "the hall runs on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
    void EndShop() {
        const auto shop = Shop();
        ASSERT_TRUE(shop);
        Click(RaisedWindow(*shop, "21rada"), layout::kLeave);
        const auto status = Ended(*shop_);
        ASSERT_TRUE(status) << "the shop runs on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }

    // Each process the lobby of this log heard from: only the program it started.
    void HeardOnlyFrom(const std::string& log) {
        const std::string text = ZoneFile(log);
        const pid_t started = testing_support::StartedPid(text);
        ASSERT_NE(started, 0) << log;
        const std::string own = "recv process=" + std::to_string(started) + " ";
        std::istringstream lines(text);
        int heard = 0;
        for (std::string line; std::getline(lines, line);) {
            const std::size_t at = line.find("recv process=");
            if (at == std::string::npos) continue;
            ++heard;
            EXPECT_EQ(line.compare(at, own.size(), own), 0) << log << ": " << line;
        }
        EXPECT_GT(heard, 0) << log;
    }

    testing_support::ProgramLogs logs_;
    std::unique_ptr<ChildProcess> hall_, shop_;
};

TEST_P(HallAndShop, EachProgramAsksTheLobbyThatStartedIt) {
    const testing_support::EndLeftRunning end;
    if (GetParam().shop_first) {
        ASSERT_NO_FATAL_FAILURE(StartShop());
        ASSERT_NO_FATAL_FAILURE(StartHall());
    } else {
        ASSERT_NO_FATAL_FAILURE(StartHall());
        ASSERT_NO_FATAL_FAILURE(StartShop());
    }
    // The shop sells while the member sits at the table.
    ASSERT_NO_FATAL_FAILURE(BuyCaste());
    const auto table = Table();
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->Running());
    HeardOnlyFrom("start-lobby.log");
    HeardOnlyFrom("shop-lobby.log");

    // The one started second ends first; the other runs on, and ends in turn.
    if (GetParam().shop_first) {
        ASSERT_NO_FATAL_FAILURE(EndHall());
        const auto shop = Shop();
        ASSERT_TRUE(shop && shop->Running());
        EXPECT_FALSE(shop_->Wait(0));
        ASSERT_NO_FATAL_FAILURE(EndShop());
    } else {
        ASSERT_NO_FATAL_FAILURE(EndShop());
        ASSERT_TRUE(table->Running());
        EXPECT_FALSE(hall_->Wait(0));
        ASSERT_NO_FATAL_FAILURE(EndHall());
    }
    EXPECT_EQ(Read(temp_->path() + "/boxes.log"), "");
}

INSTANTIATE_TEST_SUITE_P(Orders, HallAndShop, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<Order>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

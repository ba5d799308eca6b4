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
#include <sys/wait.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "child_process.h"
#include "command_run.h"
#include "commands_in_windows.h"
#include "layout.h"
#include "started_process.h"

namespace {

using testing_support::ChildProcess;
using testing_support::StartedProcess;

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

class HallAndShop : public testing_support::CommandsInWindows,
                    public ::testing::WithParamInterface<Order> {
protected:
    // Both commands run here; the fixture's own runs are the hall's.
    HallAndShop() : CommandsInWindows("start") {}

    // The hall: the member seated at the house's table.
    void StartHall() {
        hall_ = Run("start");
        std::optional<int> ended;
        ASSERT_TRUE(Says(*hall_, "hall", "seats: own type 4", &ended)) << "never seated";
        ASSERT_FALSE(ended) << "the hall ended unseated: " << *ended;
    }
    std::optional<StartedProcess> Table() const {
        return Program(*hall_, "start-lobby.log", "vxk40217/vxk40217");
    }

    // The table's exit button clicked: the table ends, its lobby and its server with it, and so
    // does its command, with success.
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

    std::unique_ptr<ChildProcess> hall_;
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

// A second member who sits down while the house shuffles, each member with a lobby and a window
// of its own under the X server. The second member's table plays no shuffle of its own; once the
// first member's shuffle has ended, its window shows the counter under the shoe as the first
// member's does, with the same cards left.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "house_window_test.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::Accepted;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Sent;
using testing_support::Shell;

class ShuffleSeat : public table_e2e::HouseWindowTest {
protected:
    void SetUp() override {
        HouseWindowTest::SetUp();
        if (IsSkipped()) return;
        second_ = root_ / "second";
        zone2_ = second_ / "zone";
        testing_support::CopyRuntimeTree(QNV_ZONE, zone2_);
        logs_.AddFile("second table trace", second_ / "trace.txt", 200);
        logs_.AddFile("second lobby log", zone2_ / "lobby.log", 40);
    }
    void TearDown() override {
        if (lobby2_) table_e2e::EndHall(*lobby2_, zone2_);
        HouseWindowTest::TearDown();
    }

    // The second member's lobby (free id 10002), which starts its table client at the house,
    // with a link folder, settings and box log of its own; the first member's are set again.
    void StartSecondLobby() {
        fs::create_directories(second_ / "link");
        fs::permissions(second_ / "link", fs::perms::owner_all);
        std::ofstream(zone2_ / "lobby.ini", std::ios::binary)
            << "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\nRoom=R1\nPassCommandLine=1\n"
               "ExitWithProgram=1\nLog=lobby.log\n[User]\nFreeId=10002\nNickName=玩家二\n"
               "ServerAddress=127.0.0.1\nServerPort="
            << port_ << "\nMode=JoinSession\n";
        const char* names[] = {"QNV_LINK_DIR", "XDG_CONFIG_HOME", "QNV_BOX_LOG"};
        const std::string own[] = {(second_ / "link").string(), (second_ / "config").string(),
                                   (second_ / "boxes.log").string()};
        std::string first[3];
        for (int i = 0; i < 3; ++i) {
            first[i] = std::getenv(names[i]);
            setenv(names[i], own[i].c_str(), 1);
        }
        lobby2_ = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec ./start 2>\"$0\"",
                                     (second_ / "trace.txt").string()},
            zone2_.string());
        for (int i = 0; i < 3; ++i)
            setenv(names[i], first[i].c_str(), 1);
    }

    // The second member's table window, beside the first member's; 0 when none shows before the
    // wait gives up against a hang.
    Window SecondWindow(Window first) {
        for (const std::uint32_t start = plat::NowMs();
             plat::NowMs() - start < table_e2e::kHangMs;) {
            std::string found;
            Shell("xdotool search --onlyvisible --name 'v0212'", &found);
            std::istringstream lines(found);
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && std::stoul(line) != first) return std::stoul(line);
            plat::SleepMs(200);
        }
        return 0;
    }

    // The windows lie over each other: the one to be read comes to the front, and has drawn
    // itself again once the next frames have passed.
    void Front(Window w) {
        XRaiseWindow(display_, w);
        XSync(display_, False);
        plat::SleepMs(400);
    }

    fs::path second_, zone2_;
    std::unique_ptr<testing_support::ChildProcess> lobby2_;
};

// A one-deck shoe is shuffled before every round. The first member sits out round 1 beside Bob
// and Carol; the house holds the table after it. The first member's table is then held still, so
// that round 2's shuffle waits for its answer while the second member sits down; let go, it ends
// its shuffle, and the house goes on. After round 2 both windows show the same counter.
TEST_F(ShuffleSeat, ASecondMemberWhoSitsDownDuringTheShuffleSeesTheShoeAsTheFirstDoes) {
    const Window first = OpenHouse(
        "", {"--bots", "2", "--seed", "3", "--decks", "1", "--action-time", "3", "--pause", "0.4",
             "--bot-delay", "0.2", "--special-rate", "0", "--rounds", "2", "--ack-timeout",
             std::to_string(2 * table_e2e::kHangMs / 1000), "--hold-between-rounds"});
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(AwaitServer("HELD 2")) << log_;
    const auto table = Table();
    ASSERT_TRUE(table && table->Signal(SIGSTOP));
    ASSERT_TRUE(server_->WriteLine("go"));
    const bool shuffled = AwaitServer(Sent(1, SC_SHUFFLECARD, ""));
    if (shuffled) StartSecondLobby();
    // Seated in the shuffle: told the round's shoe in the shuffling phase.
    const bool seated = shuffled && AwaitServer(Sent(2, SC_PLAYINFO, "1 1 "));
    ASSERT_TRUE(table->Signal(SIGCONT));
    ASSERT_TRUE(seated) << log_;
    ASSERT_TRUE(AwaitServer(Accepted(1, CS_SHUFFLE_DONE))) << log_;
    ASSERT_TRUE(AwaitServer("ROUND 2 END")) << log_;
    const Window second = SecondWindow(first);
    ASSERT_NE(second, 0u) << ReadFile(second_ / "trace.txt");

    // The counter's plate left of its number, and the whole counter as the first member's
    // window shows it.
    const mkres::Box& group = mkres::kExitGroup;
    const mkres::Box& shoe = mkres::kShoePicture;
    const std::vector<Pixel> plate = table_e2e::OpaquePixels(
        zone_ / "vxk40217" / "resource" / "exitdlg.wad", "exit_shoe.bmp", "exit_shoea.bmp", 0, 0,
        mkres::kShoeNumber.x - shoe.x, shoe.h, group.x + shoe.x, group.y + shoe.y);
    ASSERT_GT(plate.size(), 200u);
    std::string miss;
    Front(first);
    ASSERT_EQ(Shown(first, plate, &miss), plate.size()) << miss;
    table_e2e::Capture shot;
    ASSERT_TRUE(Grab(first, shot));
    std::vector<Pixel> counter;
    for (int y = shoe.y; y < shoe.y + shoe.h; ++y)
        for (int x = shoe.x; x < shoe.x + shoe.w; ++x)
            counter.push_back({group.x + x, group.y + y, shot.At(group.x + x, group.y + y)});
    Front(second);
    EXPECT_EQ(Shown(second, counter, &miss), counter.size()) << miss << "\n"
                                                             << ReadFile(second_ / "trace.txt");
    DrainServer();
    for (const char* word : {"REFUSED", "ERROR", "TIMEOUT 1 ack", "TIMEOUT 2 ack"})
        EXPECT_EQ(log_.find(word), std::string::npos) << word << "\n" << log_;
}

}  // namespace

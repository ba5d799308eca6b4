// A second member at the house's table beside the first, with a lobby and a table window of its
// own under the X server. Its lobby starts as the README tells a second member on the same
// machine: a lobby file of its own in the zone's folder (its own free id, nickname and log), the
// house's port given with --server-port, its own link folder and settings.
#pragma once
#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "house_window_test.h"
#include "layout.h"

namespace table_e2e {

class SecondMemberTest : public HouseWindowTest {
protected:
    void SetUp() override {
        HouseWindowTest::SetUp();
        if (IsSkipped()) return;
        second_ = root_ / "second";
        logs_.AddFile("second table trace", second_ / "trace.txt", 200);
        logs_.AddFile("second lobby log", zone_ / "member2.log", 40);
        logs_.AddFile("second box log", second_ / "boxes.log", 20);
    }
    void TearDown() override {
        // A table that a failed test left running ends, then its lobby.
        if (lobby2_) {
            if (auto table = SecondTable(); table && table->Running()) table->Signal(SIGKILL);
            lobby2_->Kill();
        }
        HouseWindowTest::TearDown();
    }

    // The second member's lobby, started as the README tells a second member: its file in the
    // zone's folder (free id 10002, its own nickname and log), the house's port (the PORT line
    // of the house's output) given to it, its own link folder and settings in a folder of its
    // own. Its box log is the test's for it. The first member's environment is set again after.
    void StartSecondLobby() {
        std::ofstream(zone_ / "member2.ini", std::ios::binary)
            << "[Lobby]\nStart=join\nExitWithProgram=1\nLog=member2.log\n[User]\nFreeId=10002\n"
               "NickName=Dave\n";
        std::filesystem::create_directories(second_);
        std::filesystem::permissions(second_, std::filesystem::perms::owner_all);
        const char* names[] = {"QNV_LINK_DIR", "XDG_CONFIG_HOME", "QNV_BOX_LOG"};
        const std::string own[] = {(second_ / "link").string(), (second_ / "config").string(),
                                   (second_ / "boxes.log").string()};
        std::string first[3];
        for (int i = 0; i < 3; ++i) {
            first[i] = std::getenv(names[i]);
            setenv(names[i], own[i].c_str(), 1);
        }
        lobby2_ = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{(zone_ / "lobby").string(), "--ini",
                                     (zone_ / "member2.ini").string(), "--server-port",
                                     std::to_string(port_)},
            root_.string(), (second_ / "trace.txt").string());
        for (int i = 0; i < 3; ++i)
            setenv(names[i], first[i].c_str(), 1);
    }

    // The second member's table, once its lobby's log names it.
    std::optional<testing_support::StartedProcess> SecondTable() const {
        return testing_support::StartedProcess::ChildOf(
            lobby2_->pid(), testing_support::StartedPid(ReadFile(zone_ / "member2.log")),
            zone_ / "vxk40217" / "vxk40217");
    }
    std::string SecondTrace() const { return ReadFile(second_ / "trace.txt"); }

    // The second member's table window, beside the first member's; 0 when none shows before the
    // wait gives up against a hang.
    Window SecondWindow(Window first) {
        Window second = 0;
        testing_support::Within(
            kHangMs,
            [&] {
                std::string found;
                testing_support::Shell("xdotool search --onlyvisible --name 'v0212'", &found);
                std::istringstream lines(found);
                for (std::string line; std::getline(lines, line);)
                    if (!line.empty() && std::stoul(line) != first) second = std::stoul(line);
                return second != 0;
            },
            200);
        return second;
    }

    // The two windows lie over each other: the one to be read or clicked comes to the front,
    // and has drawn itself again once the next frames have passed.
    void Front(Window w) {
        XRaiseWindow(display_, w);
        XSync(display_, False);
        plat::SleepMs(400);
    }

    // The counter under the shoe: its plate left of its number shows in the first member's
    // window, and the second member's shows the whole counter as the first member's does.
    void ExpectTheSecondShowsTheShoeAsTheFirst(Window first, Window second) {
        const mkres::Box& group = mkres::kExitGroup;
        const mkres::Box& shoe = mkres::kShoePicture;
        const std::vector<Pixel> plate = table_e2e::OpaquePixels(
            zone_ / "vxk40217" / "resource" / "exitdlg.wad", "exit_shoe.bmp", "exit_shoea.bmp", 0,
            0, mkres::kShoeNumber.x - shoe.x, shoe.h, group.x + shoe.x, group.y + shoe.y);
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
        EXPECT_EQ(Shown(second, counter, &miss), counter.size()) << miss << "\n" << SecondTrace();
    }

    std::filesystem::path second_;
    std::unique_ptr<testing_support::ChildProcess> lobby2_;
};

}  // namespace table_e2e

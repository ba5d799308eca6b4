// The zone's commands (zone/start, zone/shop) with their programs in windows of the X server of
// the test run, in one fresh zone: each command with a lobby's log of its own, its standard
// error (with its program's trace) in a file named after it; the program a command's lobby
// started, its window raised and clicked with xdotool; the shop logged in, selling a caste and
// left by its button. What the programs said is shown when a test fails.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_run.h"
#include "plat/codec.h"
#include "program_logs.h"
#include "shoplayout.h"
#include "started_process.h"

namespace testing_support {

class CommandsInWindows : public ZoneCommandTest {
protected:
    // command: the fixture's own (ZoneCommandTest's) command.
    explicit CommandsInWindows(const char* command) : ZoneCommandTest(command) {}

    void SetUp() override {
        ZoneCommandTest::SetUp();
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
        // The programs in windows of the X server: the shop is clicked.
        unsetenv("QNV_DISPLAY");
        setenv("QNV_TRACE", "1", 1);
        setenv("QNV_SHOPSERVER_ARGS", "--port 0", 1);
        NewZone();
        const std::filesystem::path root = temp_->path();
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
        unsetenv("QNV_TRACE");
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

    // Whether the shop command's server has logged the member in, or the command has ended first
    // (*ended).
    bool ShopLoggedIn(ChildProcess& shop, std::optional<int>* ended) {
        return Within(kHangMs, [&] {
            return HasLine(ZoneFile("shopserver.log"), "login member01") ||
                   (*ended = shop.Wait(0)).has_value();
        });
    }
    // The shop: logged in to its server, its caste table shown.
    void StartShop() {
        shop_ = Run("shop");
        std::optional<int> ended;
        ASSERT_TRUE(ShopLoggedIn(*shop_, &ended)) << "no login";
        ASSERT_FALSE(ended) << "the shop ended without a login: " << *ended;
        ASSERT_TRUE(Says(*shop_, "shop", "server message 109", &ended));
        ASSERT_FALSE(ended);
    }
    // The files a shop command's run wrote that the next run writes anew, gone, so that what is
    // read of them is the next run's.
    void ForgetTheShopsRun() {
        for (const auto& file : {zone_ / "shopserver.log", zone_ / "shop-lobby.log",
                                 std::filesystem::path(Said("shop"))})
            std::filesystem::remove(file);
    }

    // The program that a command's lobby started, by the lobby's log.
    std::optional<StartedProcess> Program(const ChildProcess& command, const std::string& log,
                                          const std::filesystem::path& program) const {
        return StartedProcess::ChildOf(command.pid(), StartedPid(ZoneFile(log)), zone_ / program);
    }
    std::optional<StartedProcess> Shop() const {
        return Program(*shop_, "shop-lobby.log", "QNVClient/QNVClient");
    }

    // The program's window (title part), raised over any other: windows lie over each other.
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
    void Click(const std::string& window, const mkres::shop::Box& b) {
        Click(window, b.CentreX(), b.CentreY());
    }
    // The shop's trace comes to name its box of this text (CP950 here, UTF-8 in the trace).
    bool ShopShows(const char* cp950) {
        const std::string line = "shop: message \"" + plat::Cp950ToUtf8(cp950) + "\"";
        return Within(kHangMs, [&] { return Read(Said("shop")).find(line) != std::string::npos; });
    }

    // Caste 1 for a month, bought and confirmed in the shop's window.
    void BuyCaste() {
        namespace layout = mkres::shop;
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

    // The shop's leave button clicked: the shop ends, its lobby and its server with it, and so
    // does its command, with success.
    void EndShop() {
        const auto shop = Shop();
        ASSERT_TRUE(shop);
        Click(RaisedWindow(*shop, "21rada"), mkres::shop::kLeave);
        const auto status = Ended(*shop_);
        ASSERT_TRUE(status) << "the shop runs on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }

    ProgramLogs logs_;
    std::unique_ptr<ChildProcess> shop_;
};

}  // namespace testing_support

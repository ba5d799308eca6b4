// The member shop started by its command (zone/shop) in a window of the X server does not outlive
// its lobby, however the lobby ends: the shop looks at its lobby every five seconds and closes
// once it has gone. The next shop in the zone and the member's link folder then logs in and
// sells; one started while the last shop is still ending waits for its end, or says why.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_run.h"
#include "commands_in_windows.h"
#include "started_process.h"

namespace {

using testing_support::AllThreadsStopped;
using testing_support::ChildProcess;
using testing_support::EndLeftRunning;
using testing_support::kHangMs;
using testing_support::LeftRunning;
using testing_support::NoneLeftRunning;
using testing_support::Within;

class ShopAndItsLobby : public testing_support::CommandsInWindows {
protected:
    ShopAndItsLobby() : CommandsInWindows("shop") {}
};

// The shop's lobby (the command) ended by a signal to it alone: a stop signal, or KILL as a
// crash would end it. Its server ends with it, and so does the shop. The next shop sells a caste,
// and its lobby is the one ended next.
TEST_F(ShopAndItsLobby, TheShopEndsWithItsLobbyAndTheNextSells) {
    const EndLeftRunning end;
    ASSERT_NO_FATAL_FAILURE(StartShop());
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGKILL}) {
        SCOPED_TRACE(sigabbrev_np(sig));
        const auto shop = Shop();
        ASSERT_TRUE(shop);
        ASSERT_EQ(kill(shop_->pid(), sig), 0);
        ASSERT_TRUE(Ended(*shop_)) << "the lobby runs on";
        EXPECT_TRUE(NoneLeftRunning(kHangMs)) << "the shop or its server runs on";
        EXPECT_FALSE(shop->Running());

        ForgetTheShopsRun();
        ASSERT_NO_FATAL_FAILURE(StartShop());
        ASSERT_NO_FATAL_FAILURE(BuyCaste());
    }
    ASSERT_NO_FATAL_FAILURE(EndShop());
}

// A shop started right after its lobby was killed, once the server has ended with it, meets the
// shop that is still ending: it logs the member in once that shop has ended, or says why with a
// failure; it never ends with success showing no shop, handing over to the ending one. Held
// stopped until the new shop waits for it, the ending shop surely meets it; let go, it sees its
// lobby gone and ends. Held past the new shop's wait, it makes the new shop say so and fail.
TEST_F(ShopAndItsLobby, AShopRightAfterItsLobbyWasKilledLogsInOrSaysWhy) {
    const struct {
        const char* what;
        bool held;       // the ending shop stopped until the new shop waits for it
        bool outlasted;  // the ending shop still stopped when the new shop's wait runs out
    } cases[] = {
        {"the ending shop held", true, false},
        {"the ending shop held past the new shop's wait", true, true},
        {"the ending shop as it ends", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EndLeftRunning end;
        ForgetTheShopsRun();
        ASSERT_NO_FATAL_FAILURE(StartShop());
        const auto first = Shop();
        ASSERT_TRUE(first);
        if (c.held) {
            ASSERT_TRUE(first->Signal(SIGSTOP));
            ASSERT_TRUE(Within(kHangMs, [&] { return AllThreadsStopped(first->pid()); }));
        }
        ASSERT_EQ(kill(shop_->pid(), SIGKILL), 0);
        ASSERT_TRUE(Ended(*shop_));
        // The server ends with its lobby, and the zone's lock with it.
        ASSERT_TRUE(Within(kHangMs, [&] {
            const std::vector<pid_t> left = LeftRunning();
            return left.empty() || left == std::vector<pid_t>{first->pid()};
        })) << "the server runs on";

        ForgetTheShopsRun();
        shop_ = Run("shop");
        std::optional<int> ended;
        if (c.held) {
            ASSERT_TRUE(Says(*shop_, "shop", "is ending: waiting for its end", &ended));
            ASSERT_FALSE(ended) << "the new shop did not wait: " << *ended;
            if (c.outlasted) {
                const auto status = Ended(*shop_);
                ASSERT_TRUE(status) << "the new shop waits on";
                EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
                EXPECT_NE(Read(Said("shop"))
                              .find("QNVClient: the shop of the link folder " + temp_->path() +
                                    "/link lost its lobby and has not ended in 30 "
                                    "s: this start ends\n"),
                          std::string::npos);
            }
            ASSERT_TRUE(first->Signal(SIGCONT));
            if (c.outlasted) continue;
        }
        ASSERT_TRUE(ShopLoggedIn(*shop_, &ended)) << "no login";
        if (ended) {
            // No shop: a failure, and why.
            EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 1) << *ended;
            EXPECT_FALSE(c.held) << "the ending shop was held, and its end waited for";
            EXPECT_NE(Read(Said("shop")).find("this start ends\n"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(Says(*shop_, "shop", "server message 109", &ended));
        ASSERT_FALSE(ended);
        ASSERT_NO_FATAL_FAILURE(EndShop());
    }
}

}  // namespace

// Work handed to the thread that owns a window (what the lobby link does with copy-data from
// other processes), and windows whose thread has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/loop_internal.h"
#include "plat/loop.h"
#include "plat/window.h"

namespace {

constexpr std::uint32_t kPing = plat::msg::kUser + 3;

TEST(SentWork, RunsOnTheOwningThreadBeforePostedMessages) {
    std::vector<std::string> order;
    plat::WindowId w = plat::CreateWindow({"SentWork", "w", 0}, [&](const plat::Message& m) {
        if (m.id == kPing) order.push_back("posted");
        return plat::LResult{0};
    });
    plat::PostMessage(w, kPing);
    const auto owner = std::this_thread::get_id();
    std::thread other([&] {
        EXPECT_TRUE(plat::QueueSentWork(w, [&] {
            EXPECT_EQ(std::this_thread::get_id(), owner);
            order.push_back("sent");
        }));
        EXPECT_FALSE(plat::QueueSentWork(w + 1, [] {}));
    });
    other.join();
    plat::Message m;
    while (plat::PeekMessage(&m))
        plat::DispatchMessage(m);
    EXPECT_EQ(order, (std::vector<std::string>{"sent", "posted"}));
    plat::DestroyWindow(w);
}

TEST(SentWork, RunSentWorkLeavesPostedMessagesQueued) {
    int sent = 0;
    plat::WindowId w = plat::CreateWindow({"SentWork", "w", 0},
                                          [](const plat::Message&) { return plat::LResult{0}; });
    plat::PostMessage(w, kPing);
    std::thread([&] { plat::QueueSentWork(w, [&] { ++sent; }); }).join();
    plat::RunSentWork();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(plat::PendingMessageCount(), 1u);
    plat::DestroyWindow(w);
}

// A window left behind by a thread that ended can no longer be posted or sent work to.
TEST(SentWork, WindowOfAnEndedThreadTakesNothing) {
    std::atomic<plat::WindowId> w{0};
    std::thread([&] {
        w = plat::CreateWindow({"Orphan", "w", 0},
                               [](const plat::Message&) { return plat::LResult{0}; });
    }).join();
    ASSERT_NE(w.load(), 0u);
    EXPECT_TRUE(plat::IsWindow(w));
    EXPECT_FALSE(plat::PostMessage(w, kPing));
    EXPECT_FALSE(plat::QueueSentWork(w, [] {}));
    EXPECT_FALSE(plat::SetTimer(w, 1, 10));
    EXPECT_TRUE(plat::DestroyWindow(w));
}

}  // namespace

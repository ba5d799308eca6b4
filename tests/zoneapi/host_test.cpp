// Hosting a peer table: places, kibitzers, refusals and the lobby's reports.
#include <gtest/gtest.h>

#include <memory>

#include "apiobj.h"
#include "plat/msgbox.h"
#include "support.h"

namespace {

using zt::FakeLobby;
using zt::FramePeer;

class HostTest : public ::testing::Test {
protected:
    // Before Init, the fake lobby is set to answer the SendGameClassIDEx request with a user
    // record for id 500, nick host, sent to the API's hidden window; the SendTableID command
    // follows after Init.
    void SetUp() override {
        lobby.on_request = [this](const zt::LobbyRequest& r) {
            if (r.wparam == qnvapi::SendGameClassIDEx)
                FakeLobby::Command(api->hidden_window(), qnvapi::UserNameEX,
                                   zt::UserRecord("500", "host", 9, "", 0, "CreateSession"));
        };
        ASSERT_EQ(api->Init(1, "vxk40217", "TestLobby", "TestZone"), 0);
        FakeLobby::Command(api->hidden_window(), qnvapi::SendTableID,
                           zt::UserRecord("", "", 9, "", 0, ""));
    }
    // Opens the table and returns its port as the lobby heard it.
    std::uint16_t Open(int seats, int kibitzers) {
        // The lobby's first text must be the 105 open line, ending in the last word of the note.
        // Its port starts at character 13, right after "105 vxk40217 ", and stoi stops at the next
        // space.
        EXPECT_EQ(api->CreateSession(game.id, seats, kibitzers, "my table"), 0);
        const std::string text = lobby.Texts().at(0);
        EXPECT_EQ(text.rfind("105 vxk40217 ", 0), 0u) << text;
        EXPECT_EQ(text.substr(text.rfind(' ')), " table");
        return static_cast<std::uint16_t>(std::stoi(text.substr(13)));
    }
    // A player that connects and logs on; waits for the host's answer.
    std::unique_ptr<FramePeer> Player(std::uint16_t port, const std::string& id,
                                      const std::string& nick) {
        auto p = FramePeer::Connect(port);
        // Logs on with 104, the zone code, the player's id and nick, then pumps until the host
        // answers or closes the link.
        p->Send("104 vxk40217 " + id + " " + nick);
        EXPECT_TRUE(zt::Pump([&] { return p->Count() >= 1 || p->closed(); }));
        return p;
    }
    // The lobby texts without the leading 105 open line.
    std::vector<std::string> Texts() const {
        auto t = lobby.Texts();
        t.erase(t.begin());
        return t;
    }

    FakeLobby lobby;
    // Members are built in declaration order, and game is built from *api, so api must come first.
    std::unique_ptr<qnvapi::APIOBJ> api = std::make_unique<qnvapi::APIOBJ>();
    zt::GameWindow game{*api};
};

TEST_F(HostTest, SeatsThenKibitzersLogOn) {
    const std::uint16_t port = Open(2, 1);
    auto a = Player(port, "1", "alice");
    auto b = Player(port, "2", "bob");
    auto c = Player(port, "3", "carol");
    // Seated players get 107 and the kibitzer 207, each followed by the host's id and nick; the
    // game's first event is 104 for alice and its third is 204 for carol.
    EXPECT_EQ(a->Received()[0], "107 500 host");
    EXPECT_EQ(b->Received()[0], "107 500 host");
    EXPECT_EQ(c->Received()[0], "207 500 host");
    ASSERT_TRUE(zt::Pump([&] { return game.events.size() >= 3; }));
    EXPECT_EQ(game.events[0].code, 104);
    EXPECT_EQ(game.events[0].text, "1 alice");
    EXPECT_EQ(game.events[2].code, 204);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"107 vxk40217 9 6 alice", "107 vxk40217 9 6 bob",
                                                 "107 vxk40217 9 7 carol"}));

    // A fourth finds every place taken: refused and closed, the game hears nothing.
    auto d = FramePeer::Connect(port);
    ASSERT_TRUE(zt::Pump([&] { return d->closed(); }));
    // With both seats and the one kibitzer place taken, the fourth link gets only 102 before it is
    // closed.
    EXPECT_EQ(d->Received(), std::vector<std::string>{"102 "});
    EXPECT_EQ(game.events.size(), 3u);

    // Data to everybody, to one, to the kibitzers.
    EXPECT_EQ(api->SendDataToClient(0, "all", 3), 0);
    EXPECT_EQ(api->SendDataToClient1(0, 2, "bob", 3), 0);
    EXPECT_EQ(api->SendDataToKibtz(0, "kib", 3), 0);
    // An id with no logged-on player makes SendDataToClient1 return -1.
    EXPECT_EQ(api->SendDataToClient1(0, 77, "none", 4), -1);
    ASSERT_TRUE(zt::Pump([&] { return a->Count() >= 2 && b->Count() >= 3 && c->Count() >= 3; }));
    EXPECT_EQ(a->Received(), (std::vector<std::string>{"107 500 host", "103 all"}));
    EXPECT_EQ(b->Received(), (std::vector<std::string>{"107 500 host", "103 all", "103 bob"}));
    // Text sent to the kibitzers reaches carol only, and "bob" reaches bob only.
    EXPECT_EQ(c->Received(), (std::vector<std::string>{"207 500 host", "103 all", "103 kib"}));

    // The host closes the table: everybody gets 106, the lobby 108.
    EXPECT_EQ(api->ExitSession(0), 0);
    ASSERT_TRUE(zt::Pump([&] { return a->closed() && b->closed() && c->closed(); }));
    EXPECT_EQ(a->Received().back(), "106 ");
    EXPECT_EQ(Texts().back(), "108 vxk40217 9");
}

TEST_F(HostTest, DuplicateAndOwnIdsAreRefused) {
    const std::uint16_t port = Open(3, 0);
    auto a = Player(port, "1", "alice");
    // Id 1 is already seated and 500 is the host's own id, so both get 106 and are closed, and the
    // game hears only alice's logon.
    auto twin = Player(port, "1", "mallory");
    auto self = Player(port, "500", "host2");
    EXPECT_EQ(twin->Received(), std::vector<std::string>{"106 "});
    EXPECT_EQ(self->Received(), std::vector<std::string>{"106 "});
    ASSERT_TRUE(zt::Pump([&] { return twin->closed() && self->closed(); }));
    // Extra pumping gives any late event time to arrive before the count is checked.
    zt::PumpFor(50);
    ASSERT_EQ(game.events.size(), 1u);
    // The refused places are free again.
    auto b = Player(port, "2", "bob");
    EXPECT_EQ(b->Received()[0], "107 500 host");
}

TEST_F(HostTest, MalformedJoinFreesThePlace) {
    const std::uint16_t port = Open(1, 0);
    auto bad = FramePeer::Connect(port);
    // A 104 without id and nick makes the game hear 101 and the link close, which frees the only
    // seat.
    bad->Send("104 vxk40217");
    ASSERT_TRUE(zt::Pump([&] { return game.Has(101); }));
    ASSERT_TRUE(zt::Pump([&] { return bad->closed(); }));
    auto good = Player(port, "3", "ok");
    EXPECT_EQ(good->Received()[0], "107 500 host");
}

TEST_F(HostTest, DataOnlyFromLoggedOnPlacesAndLeaving) {
    const std::uint16_t port = Open(2, 0);
    auto early = FramePeer::Connect(port);
    // Data sent before logon must never reach the game.
    early->Send("103 too early");
    auto a = Player(port, "1", "alice");
    a->Send("103 hello");
    ASSERT_TRUE(zt::Pump([&] { return game.Has(103); }));
    for (auto& e : game.events)
        EXPECT_NE(e.text, "too early");
    // A 105 from a seated player is a leave: the game hears it with the player's id and nick, and
    // the lobby gets a 107 line for alice.
    a->Send("105 ");
    ASSERT_TRUE(zt::Pump([&] { return game.Has(105); }));
    EXPECT_EQ(game.events.back().text, "1 alice");
    EXPECT_EQ(Texts().back(), "107 vxk40217 9 8 alice");
}

TEST_F(HostTest, LostPlayerAndKick) {
    const std::uint16_t port = Open(2, 0);
    auto a = Player(port, "1", "alice");
    auto b = Player(port, "2", "bob");
    // A lost link reaches the game as 101 with the player's id and nick.
    a->Close();
    ASSERT_TRUE(zt::Pump([&] { return game.Has(101); }));
    EXPECT_EQ(game.events.back().text, "1 alice");

    // Kicking by id sends 106, closes the link and reports to the lobby; an unknown id returns -1.
    EXPECT_EQ(api->KickSession(0, 2), 0);
    ASSERT_TRUE(zt::Pump([&] { return b->closed(); }));
    EXPECT_EQ(b->Received().back(), "106 ");
    EXPECT_EQ(Texts().back(), "107 vxk40217 9 8 bob");
    EXPECT_EQ(api->KickSession(0, 99), -1);
}

TEST_F(HostTest, StrayErrorEventNamesNoPlace) {
    const std::uint16_t port = Open(1, 0);
    auto a = Player(port, "1", "alice");
    char buffer[4096];
    std::uint32_t length = 77;
    // Wide values whose low 32 bits are place 0 are not place 0.
    for (std::uintptr_t wparam : {std::uintptr_t{0xFFFFFFFF00000000u}, std::uintptr_t{1u} << 32})
        EXPECT_EQ(api->ReceiveSessionData(0, wparam, NetErrorEvent, buffer, &length), 0);
    // Both stray calls must have returned 0 and left the player linked, as this send to everybody
    // shows.
    EXPECT_EQ(api->SendDataToClient(0, "still here", 10), 0);
    EXPECT_TRUE(zt::Pump([&] { return a->Count() >= 2; }));
    EXPECT_EQ(a->Received().back(), "103 still here");
}

TEST_F(HostTest, OpeningIsChecked) {
    // No seats, a negative kibitzer count and 40 of each are refused, and send or kick before a
    // table exists return -1; none of these reach the lobby.
    EXPECT_EQ(api->CreateSession(game.id, 0, 0, "n"), -1);
    EXPECT_EQ(api->CreateSession(game.id, 2, -1, "n"), -1);
    EXPECT_EQ(api->CreateSession(game.id, 40, 40, "n"), -1);
    EXPECT_EQ(api->SendDataToClient(0, "x", 1), -1);
    EXPECT_EQ(api->KickSession(0, 1), -1);
    EXPECT_TRUE(lobby.Texts().empty());
    Open(1, 0);
    // A second table while one is open is refused.
    EXPECT_EQ(api->CreateSession(game.id, 1, 0, "again"), -1);
    EXPECT_EQ(api->ExitSession(0), 0);
    // Open again after closing.
    lobby.requests.clear();
    // The lobby requests were cleared just before, so Open reads the new 105 line at index 0.
    Open(1, 1);
}

}  // namespace

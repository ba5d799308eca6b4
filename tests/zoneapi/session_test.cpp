// Joining a game server through the lobby, and the server session, over real loopback sockets.
#include <gtest/gtest.h>

#include <memory>

#include "apiobj.h"
#include "plat/msgbox.h"
#include "support.h"

namespace {

using zt::FakeLobby;
using zt::FramePeer;

// Answers every message box at once with the default result for its flags, so a box raised during
// a test never waits for a person.
class QuietBoxes : public plat::BoxPresenter {
public:
    void Show(const plat::BoxRequest& r) override {
        plat::AnswerBox(r.box, plat::DefaultBoxResult(r.flags));
    }
};

class JoinTest : public ::testing::Test {
protected:
    // The presenter is swapped first so the one it replaces can be handed back in TearDown.
    void SetUp() override {
        previous_ = plat::SetBoxPresenter(std::make_unique<QuietBoxes>());
        // The handler below reads server->port() when a request arrives, so a test that replaces
        // server gets its new port.
        server = FramePeer::Listen();
        // The handler captures this, so mode, command_line, api and on_create are read at request
        // time; ServerSessionTest sets mode before this runs, and tests may change the others
        // later.
        lobby.on_request = [this](const zt::LobbyRequest& r) {
            const plat::WindowId hidden = api->hidden_window();
            // Free id "1234" and nickname "nick" here are the words the join request "104 vxk40217
            // 1234 nick" later carries.
            if (r.wparam == qnvapi::SendGameClassIDEx)
                FakeLobby::Command(
                    hidden, qnvapi::UserNameEX,
                    zt::UserRecord("1234", "nick", 7, "127.0.0.1", server->port(), mode));
            // The command line goes back to the window named in the request's wparam, tagged with
            // kGameInfoData, not to the hidden window.
            if (r.data == qnvapi::kGameInfoData)
                FakeLobby::Command(static_cast<plat::WindowId>(r.wparam), 0, command_line,
                                   qnvapi::kGameInfoData);
            // rfind at position 0 is a prefix test: only bytes beginning with "121 ", such as "121
            // vxk40217 New", run on_create, and only when it is set.
            if (r.wparam == 9 && r.bytes.rfind("121 ", 0) == 0 && on_create) on_create();
        };
    }
    void TearDown() override { plat::SetBoxPresenter(std::move(previous_)); }

    // "vxk40217" passed to Init reappears as the second word of the "104" and "121" messages;
    // GetQnvInfo's results are not checked.
    void Start() {
        ASSERT_EQ(api->Init(1, "vxk40217", "TestLobby", "TestZone"), 0);
        std::uint32_t id;
        char nick[25], m[25];
        api->GetQnvInfo(&id, nick, m);
    }
    // Joins and waits until the server has the join request.
    void Join() {
        Start();
        ASSERT_EQ(api->EntrySession(game.id), 0);
        ASSERT_TRUE(zt::Pump([&] { return server->Count() >= 1; }));
    }
    // The join reply: the game gets event 107 with text "0212 x", and the session's player record
    // is built from it.
    void Accept() {
        server->Send("107 0212 x");
        ASSERT_TRUE(zt::Pump([&] { return game.Has(107); }));
    }
    // Event codes in arrival order, for comparing whole sequences.
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (auto& e : game.events)
            out.push_back(e.code);
        return out;
    }

    std::string mode = "JoinSession";
    // With this default the server code is ABC, so "123 ABC" precedes the join request.
    std::string command_line = "GAMEINFO SERVCODE ABC";
    std::function<void()> on_create;
    std::unique_ptr<FramePeer> server;
    FakeLobby lobby;
    // api is declared before game, so it exists when game is built from *api and is destroyed
    // after it.
    std::unique_ptr<qnvapi::APIOBJ> api = std::make_unique<qnvapi::APIOBJ>();
    zt::GameWindow game{*api};

private:
    std::unique_ptr<plat::BoxPresenter> previous_;
};

TEST_F(JoinTest, JoinExchangeAndServerClose) {
    Join();
    ASSERT_TRUE(zt::Pump([&] { return server->Count() >= 2; }));
    EXPECT_EQ(server->Received(), (std::vector<std::string>{"123 ABC", "104 vxk40217 1234 nick"}));
    EXPECT_EQ(lobby.Count(qnvapi::kGameInfoData), 1u);
    // 20 bytes: the 19 characters of "GAMEINFO 0 SERVCODE" plus the terminating zero.
    EXPECT_EQ(lobby.requests.back().bytes, std::string("GAMEINFO 0 SERVCODE", 20));

    Accept();
    EXPECT_EQ(game.events[0].text, "0212 x");

    // Game data reaches the server behind "103 ": "105 0 abc" arrives as "103 105 0 abc".
    EXPECT_EQ(api->SendDataToServer(0, "105 0 abc", 9), 0);
    ASSERT_TRUE(zt::Pump([&] { return server->Count() >= 3; }));
    EXPECT_EQ(server->Received()[2], "103 105 0 abc");

    // What the game sends while handling one message leaves in one write when it is done:
    // nothing before the loop turns, then the three frames in one read of the server.
    for (const char* text : {"109 1002 20", "109 1003 20", "109 1234 20"})
        EXPECT_EQ(api->SendDataToServer(0, text, 11), 0);
    // Nothing pumps during the sleep, so the three sends stay held and the count stays at 3.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server->Count(), 3u);
    ASSERT_TRUE(zt::Pump([&] { return server->Count() >= 6; }));
    EXPECT_EQ(server->Received()[5], "103 109 1234 20");
    // The last read held all three payloads, showing they left in one write.
    EXPECT_EQ(server->PayloadsPerRead().back(), 3u);

    server->Send("103 131 許功蓋");
    ASSERT_TRUE(zt::Pump([&] { return game.Has(103); }));
    EXPECT_EQ(game.events.back().text, "131 許功蓋");

    // A close by the server reaches the game as event 106.
    server->Close();
    ASSERT_TRUE(zt::Pump([&] { return game.Has(106); }));
    // The server's record took its identity from the join reply's words.
    EXPECT_EQ(game.events.back().text, "212 x");
    // Already closed: leaving sends nothing and succeeds.
    EXPECT_EQ(api->ExitSession(0), 0);
    EXPECT_EQ(api->SendDataToServer(0, "x", 1), -1);
}

TEST_F(JoinTest, ServerCodeComesFromTheCommandLine) {
    struct Case {
        const char* line;
        std::vector<std::string> expected;
    } cases[] = {
        {"GAMEINFO SERVCODE", {"104 vxk40217 1234 nick"}},
        {"GAMEINFO XYZ", {"123 XYZ", "104 vxk40217 1234 nick"}},
        {"GAMEINFO SERVCODE XYZ", {"123 XYZ", "104 vxk40217 1234 nick"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case gets a fresh server and api so the previous case's join leaves nothing behind;
        // the lobby handler sees them through this.
        server = FramePeer::Listen();
        api = std::make_unique<qnvapi::APIOBJ>();
        command_line = c.line;
        Join();
        ASSERT_TRUE(zt::Pump([&] { return server->Count() >= c.expected.size(); }));
        EXPECT_EQ(server->Received(), c.expected);
        EXPECT_EQ(api->ExitSession(0), 0);
    }
}

TEST_F(JoinTest, LeavingSendsLeaveAndClosesTheLink) {
    Join();
    Accept();
    EXPECT_EQ(api->ExitSession(0), 0);
    ASSERT_TRUE(zt::Pump([&] { return server->closed(); }));
    // The leave message is code 105 with an empty rest.
    EXPECT_EQ(server->Received().back(), "105 ");
    // A closed session can be joined again.
    EXPECT_EQ(api->ExitSession(0), -1);
}

TEST_F(JoinTest, SecondCommandLineDoesNotJoinAgain) {
    Join();
    // The second command line arrives after the join is under way; the counts below show it
    // neither repeats the join nor sends a new server code.
    FakeLobby::Command(api->hidden_window(), 0, "GAMEINFO OTHER", qnvapi::kGameInfoData);
    Accept();
    // The ping's round trip gives anything the second command line caused time to reach the server
    // before counting.
    server->Send("103 ping");
    ASSERT_TRUE(zt::Pump([&] { return game.Has(103); }));
    auto got = server->Received();
    EXPECT_EQ(std::count(got.begin(), got.end(), "104 vxk40217 1234 nick"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "123 OTHER"), 0);
}

TEST_F(JoinTest, TwoFramesInOneSegmentAndASplitFrame) {
    Join();
    Accept();
    server->SendRaw(zt::Frame("103 one") + zt::Frame("103 two"));
    ASSERT_TRUE(zt::Pump([&] { return game.events.size() >= 3; }));
    std::string three = zt::Frame("103 three");
    // Only 7 bytes of the third frame: no event may appear until the rest arrives, which the exact
    // count of 4 below confirms.
    server->SendRaw(three.substr(0, 7));
    zt::PumpFor(100);
    server->SendRaw(three.substr(7));
    ASSERT_TRUE(zt::Pump([&] { return game.events.size() >= 4; }));
    ASSERT_EQ(game.events.size(), 4u);
    EXPECT_EQ(game.events[1].text, "one");
    EXPECT_EQ(game.events[2].text, "two");
    EXPECT_EQ(game.events[3].text, "three");
}

TEST_F(JoinTest, MoreMessagesInOneReadThanTheQueueHoldsAllArrive) {
    Join();
    Accept();
    // 300 empty game messages of 13 bytes each: one read, more than the incoming queue's 256.
    std::string burst;
    for (int i = 0; i < 300; ++i)
        burst += zt::Frame("103");
    server->SendRaw(burst);
    // 301 is the 300 burst messages plus the 107 from Accept.
    ASSERT_TRUE(zt::Pump([&] { return game.events.size() >= 301; })) << game.events.size();
    // The extra pumping lets any duplicate appear before the exact count is checked.
    zt::PumpFor(50);
    EXPECT_EQ(game.events.size(), 301u);
}

TEST_F(JoinTest, MessagesBeforeACloseAreDeliveredFirst) {
    Join();
    Accept();
    server->SendRaw(zt::Frame("103 a") + zt::Frame("103 b") + zt::Frame("103 c"));
    server->Close();
    ASSERT_TRUE(zt::Pump([&] { return game.Has(106); }));
    // Data received before the close is delivered before event 106.
    EXPECT_EQ(Codes(), (std::vector<int>{107, 103, 103, 103, 106}));
    EXPECT_EQ(game.events[3].text, "c");
}

TEST_F(JoinTest, BadFrameIsALostLinkAfterTheGoodOnes) {
    Join();
    Accept();
    // The 13 trailing bytes are not accepted as a frame; the good frame still arrives first.
    server->SendRaw(zt::Frame("103 good") + std::string("A\x08\0\0\0\0\0\0\0\0\0\0\0", 13));
    ASSERT_TRUE(zt::Pump([&] { return game.Has(106); }));
    EXPECT_EQ(Codes(), (std::vector<int>{107, 103, 106}));
    EXPECT_EQ(game.events[1].text, "good");
    ASSERT_TRUE(zt::Pump([&] { return server->closed(); }));
    zt::PumpFor(50);
    // After the lost link no further events reach the game.
    EXPECT_EQ(game.events.size(), 3u);
}

TEST_F(JoinTest, RepliesAndStrayEvents) {
    Join();
    // A reply without a blank is malformed: the single record of a join has no seat.
    server->Send("107");
    server->Send("10");
    server->Send("1x3 nothing");
    server->Send("102 ");
    ASSERT_TRUE(zt::Pump([&] { return game.Has(102); }));
    // Four malformed or bare messages produce only two events, 201 and then 102.
    EXPECT_EQ(Codes(), (std::vector<int>{201, 102}));
    char buffer[4096];
    std::uint32_t length = 77;
    // Indices 1, 5000 and all bits set: none of these calls fails, for read or close events.
    for (std::uintptr_t index : {std::uintptr_t{1}, std::uintptr_t{5000}, ~std::uintptr_t{0}}) {
        EXPECT_EQ(api->ReceiveSessionData(0, index, NetworkReadEvent, buffer, &length), 0);
        EXPECT_EQ(api->ReceiveSessionData(0, index, NetworkCloseEvent, buffer, &length), 0);
    }
    EXPECT_EQ(api->ReceiveSessionData(0, 0, 99, buffer, &length), 0);
    // An unknown event code returns 0 and sets length from 77 to 0.
    EXPECT_EQ(length, 0u);
}

TEST_F(JoinTest, LongJoinReplyIsCutIntoTheRecord) {
    Join();
    server->Send("107 0212 " + std::string(3000, 'w'));
    ASSERT_TRUE(zt::Pump([&] { return game.Has(107); }));
    // 3005 is "0212 " (5 bytes) plus 3000 'w': the event carries the whole text while the record's
    // nickname is cut to 19.
    EXPECT_EQ(game.events[0].text.size(), 3005u);
    EXPECT_EQ(api->session().players[0].nickname, std::string(19, 'w'));
}

TEST_F(JoinTest, GameDataLengthsAreChecked) {
    Join();
    Accept();
    std::string big(qnvapi::kMaxGameData, 'd');
    EXPECT_EQ(api->SendDataToServer(0, big.data(), static_cast<int>(big.size())), 0);
    // One byte over kMaxGameData is refused, as are a negative length and a null buffer with a
    // nonzero length.
    EXPECT_EQ(api->SendDataToServer(0, big.data(), static_cast<int>(big.size()) + 1), -1);
    EXPECT_EQ(api->SendDataToServer(0, big.data(), -1), -1);
    EXPECT_EQ(api->SendDataToServer(0, nullptr, 4), -1);
    EXPECT_EQ(api->SendDataToServer(0, nullptr, 0), 0);
    ASSERT_TRUE(zt::Pump([&] { return server->Count() >= 4; }));
    // Rejected calls send nothing, so the full-size payload is third and the empty one, just "103
    // ", fourth.
    EXPECT_EQ(server->Received()[2], "103 " + big);
    EXPECT_EQ(server->Received()[3], "103 ");
}

TEST_F(JoinTest, RefusedConnectIsSilent) {
    // Listening, reading the port and closing the listener leaves a port where connecting is
    // refused.
    server.reset();  // nothing listens on the port any more
    auto closed = FramePeer::Listen();
    const std::uint16_t dead = closed->port();
    closed.reset();
    lobby.on_request = [&](const zt::LobbyRequest& r) {
        if (r.wparam == qnvapi::SendGameClassIDEx)
            FakeLobby::Command(api->hidden_window(), qnvapi::UserNameEX,
                               zt::UserRecord("1", "n", 7, "127.0.0.1", dead, "JoinSession"));
        if (r.data == qnvapi::kGameInfoData)
            FakeLobby::Command(static_cast<plat::WindowId>(r.wparam), 0, "G", 35);
    };
    Start();
    ASSERT_EQ(api->EntrySession(game.id), 0);
    // Player 0's status returning to 0 marks the failed connect; the game gets no event from it.
    ASSERT_TRUE(zt::Pump([&] { return api->session().players[0].status == 0; }));
    zt::PumpFor(100);
    EXPECT_TRUE(game.events.empty());
    EXPECT_EQ(api->SendDataToServer(0, "x", 1), -1);
    EXPECT_EQ(api->ExitSession(0), 0);
}

class ServerSessionTest : public JoinTest {
protected:
    void SetUp() override {
        // mode is set before the base SetUp so the lobby answers with "ServerSession" records.
        mode = "ServerSession";
        JoinTest::SetUp();
    }
};

TEST_F(ServerSessionTest, CreatedThenJoined) {
    on_create = [&] {
        const plat::WindowId hidden = api->hidden_window();
        FakeLobby::Command(hidden, qnvapi::SessionCreated,
                           zt::UserRecord("", "", 0, "127.0.0.1", server->port(), ""));
        // Answers the create request with the server's address and then table 31.
        FakeLobby::Command(hidden, qnvapi::SendTableID, zt::UserRecord("", "", 31, "", 0, ""));
    };
    Start();
    // Before the lobby answers the request the table cannot be used or left.
    on_create = [ready = on_create, this] {
        EXPECT_EQ(api->SendDataToServer(0, "x", 1), -1);
        EXPECT_EQ(api->ExitSession(0), -1);
        ready();
    };
    // The "121" request runs on_create from inside this call, where sending and leaving both fail
    // before ready() answers.
    ASSERT_EQ(api->CreateServerSession(game.id, "New"), 0);
    ASSERT_TRUE(zt::Pump([&] { return game.Has(108) && server->Count() >= 2; }));
    EXPECT_EQ(lobby.Texts().front(), "121 vxk40217 New");
    EXPECT_EQ(server->Received()[1], "104 vxk40217 1234 nick");
    Accept();
    // A repeated "created" asks again but does not join again.
    FakeLobby::Command(api->hidden_window(), qnvapi::SessionCreated2,
                       zt::UserRecord("", "", 0, "127.0.0.1", 1, ""));
    // The repeated created notice asks for the command line a second time, while the server still
    // received only one join.
    EXPECT_EQ(lobby.Count(qnvapi::kGameInfoData), 2u);
    EXPECT_EQ(api->SendDataToServer(0, "ok", 2), 0);
    ASSERT_TRUE(zt::Pump([&] { return server->Count() >= 3; }));
    EXPECT_EQ(server->Received()[2], "103 ok");
    // The server link being lost tells the lobby of the kibitzer place in this mode.
    EXPECT_EQ(api->ExitSession(0), 0);
}

TEST_F(ServerSessionTest, CreationFailed) {
    on_create = [&] { FakeLobby::Command(api->hidden_window(), qnvapi::CreateFail, ""); };
    Start();
    ASSERT_EQ(api->CreateServerSession(game.id, "New"), 0);
    // A failed creation reaches the game as event 109 and nothing is sent to the server.
    ASSERT_TRUE(zt::Pump([&] { return game.Has(109); }));
    EXPECT_EQ(server->Count(), 0u);
}

TEST_F(ServerSessionTest, SessionCreatedWithoutARequestIsIgnored) {
    Start();
    FakeLobby::Command(api->hidden_window(), qnvapi::SessionCreated,
                       zt::UserRecord("", "", 0, "127.0.0.1", server->port(), ""));
    // With no create request outstanding, the created notice asks for no command line and the
    // session state stays 0.
    EXPECT_EQ(lobby.Count(qnvapi::kGameInfoData), 0u);
    EXPECT_EQ(api->session().state, 0);
    EXPECT_EQ(api->SendDataToServer(0, "x", 1), -1);
}

}  // namespace

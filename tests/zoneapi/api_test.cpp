// The library frame and its lobby link, against a lobby window in this process.
#include <gtest/gtest.h>

#include <memory>

#include "apiobj.h"
#include "plat/msgbox.h"
#include "support.h"

namespace {

using qnvapi::APIOBJ;
using zt::FakeLobby;

// Records every box and answers it at once.
class BoxRecorder : public plat::BoxPresenter {
public:
    // Keeps a borrowed pointer to the fixture's boxes vector. The fixture installs the recorder in
    // SetUp and puts the previous presenter back in TearDown, so the vector outlives every call to
    // Show.
    explicit BoxRecorder(std::vector<std::string>* log) : log_(log) {}
    void Show(const plat::BoxRequest& r) override {
        // Each box becomes one "caption|text" entry, the exact form the tests compare against, so
        // a test can check the caption, the message and how many boxes were shown.
        log_->push_back(r.caption + "|" + r.text);
        // Answering at once with the default result for the box's flags settles the box inside
        // Show, so no test waits on a person to close it.
        plat::AnswerBox(r.box, plat::DefaultBoxResult(r.flags));
    }

private:
    std::vector<std::string>* log_;
};

class ApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetBoxPresenter hands back the presenter it replaces, and TearDown restores it from
        // previous_. Installing the recorder before any Init means every box a test provokes lands
        // in boxes.
        previous_ = plat::SetBoxPresenter(std::make_unique<BoxRecorder>(&boxes));
        // Plays the lobby's side of the handshake. When the library's request carries
        // SendGameClassIDEx and the Init helper has set an identity, the lobby sends that identity
        // back as a UserNameEX command to the library's hidden window. Tests that call api->Init
        // directly leave identity_ empty, so their Init gets no answer.
        lobby.on_request = [this](const zt::LobbyRequest& r) {
            if (r.wparam == qnvapi::SendGameClassIDEx && identity_)
                FakeLobby::Command(api->hidden_window(), qnvapi::UserNameEX, *identity_);
        };
    }
    void TearDown() override { plat::SetBoxPresenter(std::move(previous_)); }

    // Init against the test lobby, which answers the announcement with this identity.
    int Init(std::string mode = "JoinSession", std::string code = "vxk40217") {
        // The identity is stored before Init because the hook above replies while Init's
        // announcement is being handled. The first test reads the identity back with GetQnvInfo
        // right after Init returns.
        identity_ = zt::UserRecord("1234", "nick", 77, "127.0.0.1", 9, mode);
        return api->Init(1, code.c_str(), "TestLobby", "TestZone");
    }
    std::size_t Announcements() const { return lobby.Count(0) - activations(); }
    // Counts requests whose wparam is 10, the command that ActivateZone and Exit each send once
    // Init has succeeded. Each matching comparison adds 1.
    std::size_t activations() const {
        std::size_t n = 0;
        for (auto& r : lobby.requests)
            n += r.wparam == 10;
        return n;
    }

    std::vector<std::string> boxes;
    FakeLobby lobby;
    // Each test gets a new fixture and so a new, uninitialised APIOBJ, so no test sees another
    // test's Init.
    std::unique_ptr<APIOBJ> api = std::make_unique<APIOBJ>();

private:
    // Empty until the Init helper runs; while it is empty, the lobby hook sends no identity.
    std::optional<std::string> identity_;
    std::unique_ptr<plat::BoxPresenter> previous_;
};

TEST_F(ApiTest, InitAnnouncesOnceAndTakesTheNestedIdentity) {
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(lobby.requests.size(), 1u);
    const auto& a = lobby.requests[0];
    // The announcement is command 16 with data 0 and three 20-byte fields: window class, window
    // title and game code at offsets 0, 20 and 40, 60 bytes in all.
    EXPECT_EQ(a.wparam, 16u);
    EXPECT_EQ(a.data, 0u);
    ASSERT_EQ(a.bytes.size(), 60u);
    EXPECT_STREQ(a.bytes.data(), "QNVFormClass");
    EXPECT_STREQ(a.bytes.data() + 20, "QNVForm");
    EXPECT_STREQ(a.bytes.data() + 40, "vxk40217");

    std::uint32_t id = 0;
    char nick[25], mode[25];
    // Each field is cut to 24 bytes, so the 25-byte buffers always have room for the terminator.
    api->GetQnvInfo(&id, nick, mode);
    EXPECT_EQ(id, 1234u);
    EXPECT_STREQ(nick, "nick");
    EXPECT_STREQ(mode, "JoinSession");

    // A second Init neither searches nor announces again.
    EXPECT_EQ(api->Init(1, "other", "Nowhere", "none"), 0);
    // There is still only the first announcement. Once the object is initialised, Init returns 0
    // at once, whatever lobby or code it is given, and shows no box.
    EXPECT_EQ(lobby.requests.size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ApiTest, GameCodeIsCheckedFirst) {
    struct Case {
        const char* code;
        int result;
    } cases[] = {{nullptr, -1}, {"", -1}, {"1234567890123456789012345", -1}};
    for (auto c : cases) {
        boxes.clear();
        EXPECT_EQ(api->Init(1, c.code, "TestLobby", "TestZone"), c.result);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Marvolt|API parameter format error!");
        EXPECT_TRUE(lobby.requests.empty());
    }
    // 24 characters fit; the announcement carries them cut to its 20-byte field.
    EXPECT_EQ(Init("JoinSession", "123456789012345678901234"), 0);
    // The 24-character code arrives as its first 19 characters plus the terminator, filling the
    // 20-byte field at offset 40.
    EXPECT_EQ(std::string(lobby.requests[0].bytes.data() + 40), "1234567890123456789");
}

TEST_F(ApiTest, NoLobbyFailsAndALaterInitReusesTheHiddenWindow) {
    EXPECT_EQ(api->Init(1, "vxk40217", "NoSuchLobby", "none"), -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Marvolt|Please run Kestrovane first"});
    // A failed lobby search leaves the object uninitialised but keeps the hidden window it made.
    // The next Init uses that window instead of creating another.
    EXPECT_FALSE(api->initialised());
    const plat::WindowId hidden = api->hidden_window();
    EXPECT_NE(hidden, 0u);
    // Neither class nor title would match any window: no lobby either.
    EXPECT_EQ(api->Init(1, "vxk40217", "", ""), -1);
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(api->hidden_window(), hidden);
}

TEST_F(ApiTest, ExitAndActivateSendCommandTenOnlyAfterInit) {
    // Before a successful Init, Exit returns 0 without sending anything to the lobby.
    EXPECT_EQ(api->Exit(), 0);
    EXPECT_TRUE(lobby.requests.empty());
    ASSERT_EQ(Init(), 0);
    lobby.reply = 42;
    // ActivateZone passes back the lobby's reply to its command 10, here 42.
    EXPECT_EQ(api->ActivateZone(), 42);
    EXPECT_EQ(api->Exit(), 0);
    // One command 10 comes from ActivateZone and one from Exit. The Exit one, last in the list,
    // carries data 0 and no bytes.
    EXPECT_EQ(activations(), 2u);
    const auto& last = lobby.requests.back();
    EXPECT_EQ(last.data, 0u);
    EXPECT_TRUE(last.bytes.empty());
}

TEST_F(ApiTest, SendDataToLobbyPassesTheRecordAsCommand14) {
    ASSERT_EQ(Init(), 0);
    QCOPYDATA record{0x66, 3, "abc"};
    // The record's first value becomes the request's data, and its length and pointer give the
    // bytes: {0x66, 3, "abc"} arrives as command 14 with data 0x66 and bytes "abc".
    EXPECT_EQ(api->SendDataToLobbyRecord(&record), 0);
    EXPECT_EQ(api->SendDataToLobbyRecord(nullptr), 0);
    QCOPYDATA broken{1, 5, nullptr};
    EXPECT_EQ(api->SendDataToLobbyRecord(&broken), 0);
    // Only two requests exist, the announcement and the first record. The null record and the one
    // with a length but no data pointer both return 0, yet neither sends anything.
    ASSERT_EQ(lobby.requests.size(), 2u);
    EXPECT_EQ(lobby.requests[1].wparam, 14u);
    EXPECT_EQ(lobby.requests[1].data, 0x66u);
    EXPECT_EQ(lobby.requests[1].bytes, "abc");
}

TEST_F(ApiTest, IdentityRulesOfTheLobbyRecords) {
    ASSERT_EQ(Init(), 0);
    const plat::WindowId hidden = api->hidden_window();
    struct Case {
        const char* mode;
        const char* kept;
    } cases[] = {{"CreateSession", "CreateSession"},
                 {"ServerSession", "ServerSession"},
                 {"JoinSession", "JoinSession"},
                 {"whatever", "JoinSession"},
                 {"", "JoinSession"}};
    for (auto c : cases) {
        FakeLobby::Command(hidden, qnvapi::UserName, zt::UserRecord("1", "n", 1, "h", 1, c.mode));
        // Only the three known modes are kept as given; any other text, including the empty one,
        // is stored as JoinSession.
        EXPECT_EQ(api->mode(), c.kept) << c.mode;
    }
    // Command 3 leaves the free id alone; 17 converts it.
    EXPECT_EQ(api->free_id(), 1234u);
    FakeLobby::Command(hidden, qnvapi::UserNameEX, zt::UserRecord("99", "n", 1, "h", 1, ""));
    // The five UserName records above carried free id "1", yet the id stayed 1234 from Init. A
    // UserNameEX record replaces it with 99.
    EXPECT_EQ(api->free_id(), 99u);

    // Short records are ignored; a long one is read for its first 152 bytes.
    std::string record = zt::UserRecord("5", "short", 1, "h", 1, "");
    // 151 bytes is one short of the 152 a record needs, so this record is dropped and the nickname
    // "n" from the record before remains.
    FakeLobby::Command(hidden, qnvapi::UserNameEX, record.substr(0, 151));
    EXPECT_EQ(api->nickname(), "n");
    // Bytes past the first 152 are not read, so the 100 extra 'x's do not touch any field.
    FakeLobby::Command(hidden, qnvapi::UserNameEX, record + std::string(100, 'x'));
    EXPECT_EQ(api->nickname(), "short");

    // Unterminated fields stay inside their field and are cut to 24 bytes.
    std::string full(152, 'A');
    FakeLobby::Command(hidden, qnvapi::UserNameEX, full);
    EXPECT_EQ(api->nickname(), std::string(24, 'A'));
    EXPECT_EQ(api->address(), std::string(20, 'A'));
    // The free-id field here is all 'A's, which has no digits, so it converts to 0.
    EXPECT_EQ(api->free_id(), 0u);
}

TEST_F(ApiTest, NicknameCutKeepsTwoByteCharactersWhole) {
    ASSERT_EQ(Init(), 0);
    // 23 single bytes and then a two-byte character: the cut at 24 leaves it out.
    std::string nick = std::string(23, 'a') + "許";
    FakeLobby::Command(api->hidden_window(), qnvapi::UserName,
                       zt::UserRecord("1", nick, 1, "h", 1, ""));
    // The result is 23 bytes, not 24. The character would start at byte 24 and end past the cut,
    // so it is dropped whole rather than split.
    EXPECT_EQ(api->nickname(), std::string(23, 'a'));
}

TEST_F(ApiTest, SetFreeIdChangesOnlyTheSessionRecord) {
    ASSERT_EQ(Init(), 0);
    // SetFreeId changes only the session record; GetFreeId still reports the 1234 taken from the
    // lobby identity.
    api->SetFreeId(555);
    std::uint32_t id = 0;
    api->GetFreeId(&id);
    EXPECT_EQ(id, 1234u);
    api->SetQnvInfo(8, "x", "JoinSession", "127.0.0.1", 70000);
    // The port is kept to 16 bits, so 70000 is stored as 70000 - 65536 = 4464.
    EXPECT_EQ(api->port(), 70000 & 0xFFFF);
    // SetQnvInfo's first argument becomes the session record's free id.
    EXPECT_EQ(api->session().free_id, 8u);
}

TEST_F(ApiTest, JoinSessionModeSendsNoRequestTexts) {
    ASSERT_EQ(Init("JoinSession"), 0);
    EXPECT_EQ(api->SetPenalty(5), 0);
    EXPECT_EQ(api->ReportPenalty("u", 5), 0);
    EXPECT_EQ(api->PrepareScore("u", 1, 2, 3, 4), 0);
    EXPECT_EQ(api->ReportScore(), 0);
    EXPECT_EQ(api->UpdateSessionNote(0, "n"), 0);
    FakeLobby::Command(api->hidden_window(), qnvapi::CheckAlive,
                       zt::UserRecord("", "", 77, "", 0, ""));
    // In JoinSession mode every call above returns 0 and the CheckAlive command is taken in, but
    // no text request reaches the lobby.
    EXPECT_TRUE(lobby.Texts().empty());
}

TEST_F(ApiTest, RequestTextsInServerSessionMode) {
    ASSERT_EQ(Init("ServerSession"), 0);
    const plat::WindowId hidden = api->hidden_window();
    // SendTableID supplies the number 77 that appears in the penalty, note and score texts below.
    FakeLobby::Command(hidden, qnvapi::SendTableID, zt::UserRecord("", "", 77, "", 0, ""));
    api->SetPenalty(-5);
    api->ReportPenalty("許多", 30);
    api->UpdateSessionNote(3, "note");
    // These two records differ only in their number. 77, the one SendTableID gave, yields text 116
    // and 12 yields 117, each followed by that number.
    FakeLobby::Command(hidden, qnvapi::CheckAlive, zt::UserRecord("", "", 77, "", 0, ""));
    FakeLobby::Command(hidden, qnvapi::CheckAlive, zt::UserRecord("", "", 12, "", 0, ""));
    // With no prepared score lines, the report is just the prefix with its trailing space.
    api->ReportScore();
    EXPECT_EQ(lobby.Texts(),
              (std::vector<std::string>{"vxk40217 77 3 -5", "109 vxk40217 77 許多 30",
                                        "107 vxk40217 77 10 note", "116 77", "117 12",
                                        "110 vxk40217 77 "}));
}

TEST_F(ApiTest, ScoreLinesAreCheckedAndSentTogether) {
    ASSERT_EQ(Init("ServerSession"), 0);
    EXPECT_EQ(api->PrepareScore("alice", 1, -2, 3, 4), 0);
    EXPECT_EQ(api->PrepareScore("bob", 0, 0, 0, 0), 0);
    // A line of exactly 39 characters fits, 40 do not.
    EXPECT_EQ(api->PrepareScore("abcdefghijklmnopqrs", 1000000, 1000, 100, 1), 0);    // 39
    EXPECT_EQ(api->PrepareScore("abcdefghijklmnopqrst", 1000000, 1000, 100, 1), -1);  // 40
    api->ReportScore();
    // There was no SendTableID here, so the number after the game code is 0. The three accepted
    // lines follow in the order they were prepared.
    EXPECT_EQ(lobby.Texts().back(),
              "110 vxk40217 0 alice 1@-2@3@4 bob 0@0@0@0 abcdefghijklmnopqrs 1000000@1000@100@1 ");
    // Empty after a report.
    api->ReportScore();
    // ReportScore empties the prepared lines, so a second report has only the prefix.
    EXPECT_EQ(lobby.Texts().back(), "110 vxk40217 0 ");
}

TEST_F(ApiTest, BadUserNameEmptiesThePreparedLines) {
    ASSERT_EQ(Init("ServerSession"), 0);
    EXPECT_EQ(api->PrepareScore("alice", 1, 2, 3, 4), 0);
    // A name over 20 characters, an empty name and a null name are all refused. Unlike an
    // over-long line, each of these refusals also throws away every line prepared so far,
    // including alice's.
    EXPECT_EQ(api->PrepareScore("123456789012345678901", 1, 2, 3, 4), -1);
    EXPECT_EQ(api->PrepareScore("", 1, 2, 3, 4), -1);
    EXPECT_EQ(api->PrepareScore(nullptr, 1, 2, 3, 4), -1);
    api->ReportScore();
    EXPECT_EQ(lobby.Texts().back(), "110 vxk40217 0 ");
}

TEST_F(ApiTest, ScoreLinesNeverOverflowTheReport) {
    ASSERT_EQ(Init("ServerSession"), 0);
    int accepted = 0;
    // The loop stops at the first refusal, which comes once another line would no longer fit in
    // the report.
    while (api->PrepareScore("abcdefghijklmnopqrst", 1, 2, 3, 4) == 0)
        ++accepted;
    EXPECT_GT(accepted, 20);
    api->ReportScore();
    const std::string text = lobby.Texts().back();
    EXPECT_LE(text.size(), 1023u);
    // Every line arrives whole.
    EXPECT_EQ(text.size(), std::string("110 vxk40217 0 ").size() + accepted * 29u);
}

TEST_F(ApiTest, AdvertisementResultIsKeptWholeOrNotAtAll) {
    ASSERT_EQ(Init(), 0);
    zt::GameWindow game(*api);
    unsigned char block[1104];
    std::fill(std::begin(block), std::end(block), 0xEE);
    // Before any result has arrived, GetADResult fills all 1104 bytes with zeros, overwriting the
    // 0xEE fill.
    api->GetADResult(block);
    EXPECT_EQ(std::count(std::begin(block), std::end(block), 0), 1104);

    const plat::WindowId hidden = api->hidden_window();
    // A result one byte short of 1104 is ignored; the full-size one after it is copied whole.
    FakeLobby::Command(hidden, qnvapi::GETAD_OK, std::string(1103, 'x'));
    FakeLobby::Command(hidden, qnvapi::GETAD_OK, std::string(1104, 'y'));
    api->GetADResult(block);
    EXPECT_EQ(std::count(std::begin(block), std::end(block), 'y'), 1104);
    // Without a current session the game is not told.
    zt::PumpFor(50);
    EXPECT_EQ(game.ad_results, 0);
}

TEST_F(ApiTest, LobbyResultsReachTheGameOnlyWhileASessionIsCurrent) {
    ASSERT_EQ(Init("ServerSession"), 0);
    zt::GameWindow game(*api);
    const plat::WindowId hidden = api->hidden_window();
    // Sent before any session exists, this failure reaches no game window.
    FakeLobby::Command(hidden, qnvapi::CreateFail, "");
    ASSERT_EQ(api->CreateServerSession(game.id, "New"), 0);
    EXPECT_EQ(lobby.Texts(), std::vector<std::string>{"121 vxk40217 New"});
    FakeLobby::Command(hidden, qnvapi::SendTableID, zt::UserRecord("", "", 5, "", 0, ""));
    FakeLobby::Command(hidden, qnvapi::CreateFail, "");
    FakeLobby::Command(hidden, qnvapi::GETAD_OK, std::string(1104, 'z'));
    FakeLobby::Command(hidden, qnvapi::CopyDataToClient, "forward me", 0x21);
    // Results reach the game window as posted messages, so the test pumps until both events and
    // the advertisement result have arrived.
    ASSERT_TRUE(zt::Pump([&] { return game.events.size() >= 2 && game.ad_results == 1; }));
    // 108 follows the SendTableID record, and 109 the CreateFail sent after the session was
    // created.
    EXPECT_EQ(game.events[0].code, 108);
    EXPECT_EQ(game.events[1].code, 109);
    EXPECT_EQ(game.forwarded, std::vector<std::string>{"forward me"});
    EXPECT_EQ(api->table_id(), 5);
    // ReceiveSessionData for session 0 with QNVEvent and null buffers returns the code it was
    // given.
    EXPECT_EQ(api->ReceiveSessionData(0, 110, QNVEvent, nullptr, nullptr), 110);
}

TEST_F(ApiTest, SessionIdsOtherThanZeroHaveNoRecord) {
    ASSERT_EQ(Init(), 0);
    char buffer[4096];
    std::uint32_t length = 0;
    EXPECT_EQ(api->ReceiveSessionData(0, 0, NetworkReadEvent, buffer, &length), -1);
    EXPECT_EQ(api->ReceiveSessionData(1, 0, QNVEvent, buffer, &length), -1);
    EXPECT_EQ(api->SendDataToServer(1, "x", 1), -1);
    EXPECT_EQ(api->KickSession(2, 1), -1);
    EXPECT_EQ(api->ExitSession(1), -1);
    // All five calls fail with -1, yet only one box is shown across them.
    EXPECT_EQ(boxes, std::vector<std::string>{"Marvolt|API using error"});
}

TEST_F(ApiTest, EntrySessionNeedsJoinMode) {
    ASSERT_EQ(Init("ServerSession"), 0);
    zt::GameWindow game(*api);
    // EntrySession is refused with -1 and a box while the mode is ServerSession.
    EXPECT_EQ(api->EntrySession(game.id), -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Marvolt|非桌員"});
}

}  // namespace

// A table in session through a zone library of the test's own (fake_qnvapi): the test queues
// the library's events and reads what the table sent.
#pragma once
#include <algorithm>

#include "AllWidgets.h"
#include "QNVCore.h"
#include "frame_testing.h"
#include "plat/dynlib.h"

namespace frame_testing {

using Strings = std::vector<std::string>;

// The room, seat and auto-play records are the program's globals: the next test starts clean.
inline void ResetTableRecords() {
    g_ServerInfo = ServerInfo{};
    g_SeatCtrl = SeatCtrl{};
    g_PinchSetting = PinchSetting{};
}

// The controls of the test library beside the test program.
struct FakeZone {
    std::unique_ptr<plat::DynLib> lib = plat::DynLib::Load("QNVAPI.DLL");
    void (*Reset)(const char*, int) = lib->Find<void (*)(const char*, int)>("FakeQnv_Reset");
    void (*Push)(int, const char*) = lib->Find<void (*)(int, const char*)>("FakeQnv_Push");
    int (*SentCount)() = lib->Find<int (*)()>("FakeQnv_SentCount");
    const char* (*SentAt)(int) = lib->Find<const char* (*)(int)>("FakeQnv_Sent");
    int (*Exits)() = lib->Find<int (*)()>("FakeQnv_Exits");

    Strings Sent() const {
        Strings all;
        for (int i = 0; i < SentCount(); ++i)
            all.push_back(SentAt(i));
        return all;
    }
};

class SessionTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_NE(zone_.lib, nullptr);
        plat::SetClock(&clock_);
        zone_.Reset("JoinSession", 0);
    }
    void TearDown() override {
        frame_.reset();
        lobby_.reset();
        plat::SetClock(nullptr);
        FrameTest::TearDown();
    }
    // Called before the frame starts: a test may change the game folder's pack here.
    virtual void PreparePack() {}
    // The game folder's resource/ as a folder of its own, each file linked to the build's but
    // the ones left out.
    void OwnResourceFolder(const std::vector<std::string>& leftOut) {
        const fs::path res = root_ / "game" / "resource";
        fs::remove(res);
        fs::create_directory(res);
        for (const auto& e : fs::directory_iterator(fs::path(QNV_GAME_PACK) / "resource"))
            if (std::find(leftOut.begin(), leftOut.end(), e.path().filename()) == leftOut.end())
                fs::create_symlink(e.path(), res / e.path().filename());
    }
    // Runs the start-up to its last step.
    void Start() {
        PreparePack();
        lobby_ = std::make_unique<FakeLobby>();
        lobby_->answers[REQUEST_PARAMETER] = "0 0 0";
        lobby_->answers[REQUEST_ENCODEIDNICK] = "10001 玩家一";
        frame_ = std::make_unique<CMainFrame>();
        frame_->SetStartCommand(true, false, "R1");
        frame_->UseProfile(plat::MakeMemoryProfile());
        ASSERT_TRUE(frame_->CreateFrame());
        Pump([&] { return frame_->StartupStep() == USERLIST; });
        Pump();
    }
    void Event(int code, const std::string& text) {
        zone_.Push(code, text.c_str());
        Pump();
    }
    // A game message as the server sends it (code 103).
    void Server(const std::string& text) { Event(103, text); }
    bool Open() const { return plat::IsWindow(frame_->GetSafeHwnd()); }
    // The texts without the table's keep-alives.
    static Strings WithoutKeepAlives(const Strings& sent) {
        Strings out;
        for (const std::string& m : sent)
            if (m != "127") out.push_back(m);
        return out;
    }
    // ms on the clock, the frame's timers and actions running every step of it.
    void Pass(std::uint32_t ms, std::uint32_t step = 20) {
        for (std::uint32_t t = 0; t < ms; t += step) {
            clock_.Advance(step);
            Pump();
        }
    }
    // Lets the cards the deal control holds land (at most 30 s on the clock).
    void LetCardsLand() {
        const DealCtrl2* deal = frame_->Widgets().m_pDealCtrl.Get();
        for (int t = 0; deal && t < 30000 && (!deal->Items().empty() || deal->IsRunning()); t += 20)
            Pass(20);
    }
    void Joined() {
        Start();
        Event(107, "0212 x");
    }
    // Joined and typed as a gamer at a table of tableSize seats (1 or 4) with the players of
    // the list (SC_PLAYERLIST's fields); the member's record is complete, with 1000.
    void JoinedAtTable(int tableSize, const std::string& players) {
        g_SeatCtrl = SeatCtrl{};
        g_ServerInfo = ServerInfo{};
        Joined();
        Server("142 0 0");
        Server("131 0 100 5000 20 T R 0 0 0 0 " + std::to_string(tableSize) + " 0 0");
        Server("139 " + players);
        Server("144 10001 1 5 me 3 0 10001 0");
        Server("145 10001 0 18 1000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    }
    // A seat panel as a built one would be (the panels' scripts are not in the test's pack).
    InfoDialog& Panel(int seat) {
        frame_->Widgets().m_pInfoDialog[seat].Assign(
            new InfoDialog(frame_->Widgets().m_pScreen.Get(), 4 + seat));
        return *frame_->Widgets().m_pInfoDialog[seat];
    }

    FakeZone zone_;
    plat::FakeClock clock_{5000};
    std::unique_ptr<FakeLobby> lobby_;
    std::unique_ptr<CMainFrame> frame_;
};

// A table already in session, with the member typed and seated at seat 1 next to Bob at 2.
class SeatedTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        JoinedAtTable(4, "2 10001 me 0 1002 Bob 0");
        Server("144 1002 1 5 Bob 25 -3 1002 2");
        Server("145 1002 0 18 500 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
        Server("205 0 0 4 0 0 1 10001 1 1002 0 0");
        sentBefore_ = zone_.Sent().size();
        frame_->ObserveBoard([this](std::string_view text, std::uint32_t colour) {
            board_.emplace_back(text, colour);
        });
    }
    Strings SentSince() const {
        Strings all = zone_.Sent();
        return Strings(all.begin() + static_cast<long>(sentBefore_), all.end());
    }
    // What the table sent since it was seated, without its keep-alives.
    Strings Sends() const { return WithoutKeepAlives(SentSince()); }
    // How often the file was played.
    int Played(const std::string& file) const {
        int n = 0;
        for (std::size_t i = 0; i + 1 < sounds_.calls.size(); ++i)
            if (sounds_.calls[i].ends_with(" " + file) && sounds_.calls[i + 1].starts_with("play"))
                ++n;
        return n;
    }

    using Board = std::vector<std::pair<std::string, std::uint32_t>>;
    std::size_t sentBefore_ = 0;
    Board board_;
};

// A one-player table: the member sits at seat 2 with 100000 and plays the four boxes.
class OnePlayerSeatedTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        JoinedAtTable(1, "1 10001 me 0");
        Server("145 10001 0 18 100000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
        Server("205 0 0 1 0 0 0 0 1 10001 0 0");
    }
    void TearDown() override {
        SessionTest::TearDown();
        ResetTableRecords();
    }
};

}  // namespace frame_testing

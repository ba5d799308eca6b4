#include <algorithm>
#include <fstream>

#include "AllWidgets.h"
#include "Screenshot.h"
#include "frame_testing.h"
#include "picture/bmp.h"
#include "plat/input.h"
#include "ui/screen.h"

namespace {

using namespace frame_testing;

TEST(RoomBackground, ChosenByTheRoomNamesPrefix) {
    const struct {
        const char* room;
        const char* picture;
    } cases[] = {
        {"高手區一號桌", "resource//bg_expert.bmp"},
        {"情人區", "resource//bg_contest.bmp"},
        {"切磋區2", "resource//bg_contest.bmp"},
        {"試玩區", "resource//bg_try.bmp"},
        {"超人區x", "resource//bg_superman.bmp"},
        {"R1", "resource//bg_event.bmp"},
        {"一號高手區", "resource//bg_event.bmp"},  // the zone's name further inside
        {"", "resource//bg_event.bmp"},
        {"高手", "resource//bg_event.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(BackgroundForRoom(c.room), c.picture) << c.room;
    EXPECT_EQ(RoomBackgrounds().size(), 12u);
}

TEST(WindowPlace, CentredAndKeptOnTheDesktop) {
    WindowPlace p = PlaceFrameWindow(1024, 768, 806, 625);
    EXPECT_EQ(p.left, 112);
    EXPECT_EQ(p.top, 42);
    p = PlaceFrameWindow(800, 600, 806, 625);  // the formula's top would be -42
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, 0);
    p = PlaceFrameWindow(1920, 1080, 806, 625);
    EXPECT_EQ(p.left, 560);
    EXPECT_EQ(p.top, 198);
}

class LoadingOverlay : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(screen_.Create(800, 600));
    }
    Screen screen_;
};

TEST_F(LoadingOverlay, FramesTurnOneToSevenThenZero) {
    LoadingCtrl loading(&screen_, IDD_LOADING);
    EXPECT_EQ(screen_.Count(), 1);  // listed by its constructor
    ASSERT_TRUE(loading.Create("resource//loading.scp"));
    EXPECT_FALSE(loading.m_pLoading->IsVisible());
    EXPECT_TRUE(loading.m_pBack->IsVisible());
    EXPECT_TRUE(loading.m_pShadow->IsVisible());
    EXPECT_TRUE(loading.m_pWord->IsVisible());
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 0, 1};
    for (int f : expected) {
        loading.NextFrame();
        EXPECT_EQ(loading.FrameIndex(), f);
        EXPECT_EQ(loading.m_pLoading->image, loading.m_pFrame[f].Get());
        EXPECT_TRUE(loading.m_pLoading->IsVisible());
    }
    // The panel's children are drawn in the order back, frame, shadow, word.
    const auto& children = loading.panel->Children();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0].element, loading.m_pBack.Get());
    EXPECT_EQ(children[1].element, loading.m_pLoading.Get());
    EXPECT_EQ(children[3].element, loading.m_pWord.Get());
}

void WriteBmp(const fs::path& p, int w, int h, std::uint8_t index) {
    std::uint32_t palette[256];
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = i * 0x010101u;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h, index);
    auto bytes = BmpEncode8(w, h, palette, pixels.data());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

TEST_F(LoadingOverlay, LooseScriptWithAMissingFrameLineFails) {
    fs::create_directories("loose");
    WriteBmp("loose/p.bmp", 8, 8, 200);
    WriteBmp("loose/pa.bmp", 8, 8, 255);
    std::string script =
        "GROUP = 0 0 800 600\nBACK_IMG = loose/p.bmp loose/pa.bmp\nLOADING_PIC = 0\n";
    for (int i = 0; i < 8; ++i)
        script += "+ = loose/p.bmp loose/pa.bmp\n";
    script +=
        "LOADING_IMG = 10 10 8 8\nSHADOW_IMG = 10 20 8 8 loose/p.bmp loose/pa.bmp\n"
        "WORD_IMG = 10 30 8 8 loose/p.bmp loose/pa.bmp\n";
    std::ofstream("loose/whole.scp", std::ios::binary) << script;
    LoadingCtrl whole(&screen_, IDD_LOADING);
    EXPECT_TRUE(whole.Create("loose//whole.scp"));

    // The background lies on the GROUP values themselves, counted from the panel's corner, as
    // every other picture does.
    std::string moved = script;
    moved.replace(moved.find("GROUP = 0 0"), 11, "GROUP = 5 7");
    std::ofstream("loose/moved.scp", std::ios::binary) << moved;
    LoadingCtrl shifted(&screen_, IDD_LOADING);
    ASSERT_TRUE(shifted.Create("loose/moved.scp"));
    EXPECT_EQ(shifted.m_pBack->screenX, 10);
    EXPECT_EQ(shifted.m_pBack->screenY, 14);
    EXPECT_EQ(shifted.m_pShadow->screenX, 15);
    EXPECT_EQ(shifted.m_pShadow->screenY, 27);

    // Seven frame lines: the eighth frame takes the next line's values as its names.
    std::string seven = script;
    seven.erase(seven.find("+ = "), std::string("+ = loose/p.bmp loose/pa.bmp\n").size());
    std::ofstream("loose/seven.scp", std::ios::binary) << seven;
    LoadingCtrl broken(&screen_, IDD_LOADING);
    EXPECT_FALSE(broken.Create("loose\\seven.scp"));
    broken.NextFrame();  // the missing picture is no reason to fail here
    EXPECT_FALSE(broken.Create("loose/none.scp"));
}

// The frame after its start-up, on a clock the test moves.
class StartedFrame : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        plat::SetClock(&clock_);
        lobby_ = std::make_unique<FakeLobby>();
        lobby_->answers[REQUEST_PARAMETER] = "0 0 0";
        frame_ = std::make_unique<CMainFrame>();
        frame_->SetStartCommand(true, false, "公會區");
        frame_->UseProfile(plat::MakeMemoryProfile());
        ASSERT_TRUE(frame_->CreateFrame());
        Pump([&] { return frame_->StartupStep() == USERLIST; });
        Pump();
        auto keys = std::make_unique<plat::FakeInput>();
        keys_ = keys.get();
        frame_->UseInput(std::move(keys));
        clock_.Advance(1000);
    }
    void TearDown() override {
        frame_.reset();
        lobby_.reset();
        plat::SetClock(nullptr);
        FrameTest::TearDown();
    }
    void Key(int code) {
        keys_->Press(code);
        keys_->Release(code);
    }
    // Runs the message loop, with the application's idle handler, through ms of the clock.
    void RunLoopFor(std::uint32_t ms) {
        plat::SetIdleWaitHandler([this](long) { return frame_->IdleTick(); });
        const std::uint32_t end = clock_.NowMs() + ms;
        plat::RunNestedLoop([&] { return static_cast<std::int32_t>(clock_.NowMs() - end) > 0; });
        plat::SetIdleWaitHandler({});
    }
    plat::SteppingClock clock_{5000};
    std::unique_ptr<FakeLobby> lobby_;
    std::unique_ptr<CMainFrame> frame_;
    plat::FakeInput* keys_ = nullptr;
};

TEST_F(StartedFrame, ScreenshotHotKeysWriteTheScreen) {
    Key(plat::key::kF1 + 11);  // F12
    frame_->PollKeyboard();
    fs::path first = root_ / "Picture" / "R70000.bmp";
    ASSERT_TRUE(fs::exists(first));
    EXPECT_EQ(fs::file_size(first), 1440054u);

    // A held key repeats no sooner than 280 ms later.
    keys_->Press(plat::key::kPrintScreen);
    clock_.Advance(270);
    frame_->PollKeyboard();
    EXPECT_FALSE(fs::exists(root_ / "Picture" / "R70001.bmp"));
    clock_.Advance(20);
    frame_->PollKeyboard();
    EXPECT_TRUE(fs::exists(root_ / "Picture" / "R70001.bmp"));
    keys_->Release(plat::key::kPrintScreen);

    // The file holds what the screen shows: bottom-up rows, blue-green-red.
    std::ifstream in(first, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint16_t* screen = frame_->Widgets().m_pScreen->Buffer();
    for (auto [x, y] : {std::pair{5, 5}, {400, 100}, {790, 590}}) {
        std::uint16_t p = screen[y * 800 + x];
        std::size_t at = 54 + static_cast<std::size_t>(599 - y) * 2400 + 3 * x;
        auto widen = [](int c) { return static_cast<unsigned char>(c << 3 | c >> 2); };
        EXPECT_EQ(static_cast<unsigned char>(bytes[at]), widen(p & 31));
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 1]), widen((p >> 5) & 31));
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 2]), widen((p >> 10) & 31));
    }
}

// A second start asks the first to come forward: its window is raised (restored first) and takes
// the focus, which the frame hands on to its view; the view's focus element hears of the
// window's focus coming and going.
TEST_F(StartedFrame, ActivationRaisesTheWindowAndFocusReachesTheFocusElement) {
    struct FocusElement : Element {
        std::vector<std::string> heard;
        void OnSetFocus() override { heard.push_back("set"); }
        void OnKillFocus() override { heard.push_back("kill"); }
    } element;
    frame_->Input().focus = &element;
    plat::SetFocusWindow(0);

    ASSERT_TRUE(plat::PostMessage(frame_->GetSafeHwnd(), plat::msg::kActivate, 1));
    Pump();
    EXPECT_EQ(frame_->Display()->RaiseCount(), 1u);
    EXPECT_EQ(plat::GetFocusWindow(), frame_->ViewWindow());
    EXPECT_EQ(element.heard, (std::vector<std::string>{"set"}));

    // The window system takes the focus away and gives it back.
    plat::SetFocusWindow(0);
    plat::SetFocusWindow(frame_->GetSafeHwnd());
    EXPECT_EQ(plat::GetFocusWindow(), frame_->ViewWindow());
    EXPECT_EQ(element.heard, (std::vector<std::string>{"set", "kill", "set"}));
    EXPECT_EQ(frame_->Display()->RaiseCount(), 1u);  // the focus alone raises nothing
    frame_->Input().focus = nullptr;
}

TEST_F(StartedFrame, FrameTickRunsAtMostEvery40Ms) {
    std::uint64_t frames = frame_->Display()->FrameCount();
    frame_->FrameTick();
    EXPECT_EQ(frame_->Display()->FrameCount(), frames + 1);
    clock_.Advance(39);
    frame_->FrameTick();
    EXPECT_EQ(frame_->Display()->FrameCount(), frames + 1);
    clock_.Advance(1);
    frame_->FrameTick();
    EXPECT_EQ(frame_->Display()->FrameCount(), frames + 2);
    // The loading overlay turns by its timed action, every 160 ms.
    int before = frame_->Widgets().m_pLoadingCtrl->FrameIndex();
    clock_.Advance(160);
    frame_->FrameTick();
    EXPECT_EQ(frame_->Widgets().m_pLoadingCtrl->FrameIndex(), (before + 1) % 8);
}

// A display that notes the clock at every present, and lets the test look at each frame.
class PresentTimes : public plat::Display {
public:
    explicit PresentTimes(plat::WindowId w) : plat::Display({w, 800, 600}) {}
    bool Present(const std::uint16_t* pixels, int pitch_bytes) override {
        times.push_back(plat::NowMs());
        if (onPresent) onPresent();
        return KeepFrame(pixels, pitch_bytes);
    }
    std::vector<std::uint32_t> times;
    std::function<void()> onPresent;
};

TEST_F(StartedFrame, TheLoopTicksEvery40MsAndSleepsBetween) {
    auto display = std::make_unique<PresentTimes>(frame_->ViewWindow());
    PresentTimes* presents = display.get();
    frame_->UseDisplay(std::move(display));
    // The frame timer out of step with the ticks, as at start-up, where it starts before the
    // first tick: it falls in step with them.
    frame_->FrameTick();
    clock_.Advance(13);
    plat::SetTimer(frame_->GetSafeHwnd(), TIMER_FRAME, 40);
    presents->times.clear();
    clock_.ClearWaits();
    RunLoopFor(1000);
    const auto& t = presents->times;
    ASSERT_GE(t.size(), 25u);
    for (std::size_t i = 1; i < t.size(); ++i)
        EXPECT_EQ(t[i] - t[i - 1], 40u) << i;
    // Each wait ends at a tick (the frame timer falls due with it) or at another timer of the
    // frame (one runs every 250 ms, and may fall due just before a tick): none of the 5 ms naps
    // of a loop that polls (two hundred of them in a second).
    const auto& waits = clock_.Waits();
    EXPECT_LE(waits.size(), t.size() + 5);
    EXPECT_LE(std::count_if(waits.begin(), waits.end(), [](int wait) { return wait <= 5; }), 5);
}

TEST_F(StartedFrame, TimedActionOf20MsRunsOnMouseTrafficAndOncePerTickWithout) {
    const struct {
        bool mouse;
        std::uint32_t gap;
    } cases[] = {{true, 20}, {false, 40}};
    for (const auto& c : cases) {
        // The loading overlay's frame turns at each run of its action, now every 20 ms. Timed
        // actions run in the tick (just before its present) and after each message of the
        // child view: the test looks at the overlay at both places.
        LoadingCtrl* loading = frame_->Widgets().m_pLoadingCtrl.Get();
        ASSERT_NE(loading, nullptr);
        std::vector<std::uint32_t> runs;
        int shown = loading->FrameIndex();
        auto look = [&] {
            if (loading->FrameIndex() != shown) runs.push_back(plat::NowMs());
            shown = loading->FrameIndex();
        };
        auto display = std::make_unique<PresentTimes>(frame_->ViewWindow());
        display->onPresent = look;
        frame_->UseDisplay(std::move(display));
        plat::WindowProc view;
        view = plat::SetWindowProc(frame_->ViewWindow(), [&](const plat::Message& m) {
            plat::LResult r = view(m);
            look();
            return r;
        });
        frame_->RemoveTimedAction(&CMainFrame::AnimaLoading);
        frame_->AddTimedAction(&CMainFrame::AnimaLoading, 20, 3);
        runs.clear();
        // Mouse moves over the table every 5 ms, when the case has them.
        if (c.mouse)
            plat::SetTimer(frame_->GetSafeHwnd(), 0x7001, 5, [&](plat::WindowId, std::uint32_t) {
                plat::PostMessage(frame_->ViewWindow(), plat::msg::kMouseMove, 0,
                                  plat::MakePointParam(400, 300));
            });
        RunLoopFor(400);
        plat::KillTimer(frame_->GetSafeHwnd(), 0x7001);
        plat::SetWindowProc(frame_->ViewWindow(), view);
        ASSERT_GE(runs.size(), 400 / c.gap - 1) << c.mouse;
        for (std::size_t i = 1; i < runs.size(); ++i)
            EXPECT_EQ(runs[i] - runs[i - 1], c.gap) << c.mouse << " " << i;
    }
}

}  // namespace

// The shop's sprites: frames from definition files and a shared cache, the five timed channels
// under a given clock, and the clipped drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Sprite.h"
#include "child_process.h"
#include "picture/bmp.h"
#include "plat/loop.h"
#include "shop_testing.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kStarted = 0x900, kEnded = 0x901;

// An 8-bit strip of ten frames of 10 x 10, frame i painted in palette index i + 1 (red i * 20).
std::vector<std::uint8_t> Strip(int frames = 10) {
    std::uint32_t palette[256] = {};
    for (int i = 0; i < 256; ++i)
        palette[i] = static_cast<std::uint32_t>((i * 20) & 0xFF) << 16;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(10 * 10 * frames));
    for (int y = 0; y < 10 * frames; ++y)
        for (int x = 0; x < 10; ++x)
            indices[static_cast<std::size_t>(y * 10 + x)] = static_cast<std::uint8_t>(y / 10 + 1);
    return BmpEncode8(10, 10 * frames, palette, indices.data());
}

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineForm(EngineForm::Shop);
        folder_ = fs::path(temp_.path());
        const std::vector<std::uint8_t> strip = Strip();
        shoptest::WriteText(folder_ / "strip.bmp", std::string(strip.begin(), strip.end()));
        window_ = plat::CreateWindow({"test", "sprites", 0}, [this](const plat::Message& m) {
            if (m.id == kStarted || m.id == kEnded)
                messages_.push_back({m.id, static_cast<int>(m.lparam)});
            return plat::LResult{0};
        });
    }
    void TearDown() override {
        plat::DestroyWindow(window_);
        SetEngineForm(EngineForm::Table);
    }

    // A sprite with the ten frames of the strip (one picture, a first rectangle and a step).
    std::unique_ptr<Sprite> Make() {
        auto s = std::make_unique<Sprite>();
        Define("ten.def", "0 1 2 10 strip.bmp 0 0 10 10 0 10");
        EXPECT_EQ(s->LoadDefinition((folder_ / "ten.def").c_str(), &cache_, 0), 1);
        s->id = 77;
        s->Attach(window_, &list_);
        return s;
    }
    void Define(const std::string& name, const std::string& rest) {
        shoptest::WriteText(folder_ / name, folder_.string() + "/ " + rest);
    }
    // Delivers what the sprites posted.
    std::vector<std::pair<std::uint32_t, int>> Posted() {
        plat::Message m;
        while (plat::PeekMessage(&m))
            plat::DispatchMessage(m);
        return std::exchange(messages_, {});
    }

    testing_support::TempFolder temp_;
    fs::path folder_;
    SpriteCache cache_;
    SpriteList list_;
    plat::WindowId window_ = 0;
    std::vector<std::pair<std::uint32_t, int>> messages_;
};

using Messages = std::vector<std::pair<std::uint32_t, int>>;

TEST_F(SpriteTest, DefinitionsShareTheirPictures) {
    auto a = Make();
    auto b = Make();
    EXPECT_EQ(a->FrameCount(), 10);
    EXPECT_EQ(cache_.size(), 1u);  // one picture, loaded once
    EXPECT_EQ(a->Frames()[3].picture, b->Frames()[3].picture);
    EXPECT_EQ(a->Frames()[3].source.top, 30);
    EXPECT_EQ(a->CurrentFrame(), 0);
    EXPECT_EQ(list_.size(), 2u);
    b.reset();
    EXPECT_EQ(list_.size(), 1u);  // a sprite leaves the list when it goes

    // Every frame its own picture and rectangle; the same picture named twice is loaded once.
    Sprite each;
    Define("each.def", "0 0 0 2 strip.bmp 0 0 10 10 strip.x 0 10 10 20");
    ASSERT_EQ(each.LoadDefinition((folder_ / "each.def").c_str(), &cache_, 1), 1);
    EXPECT_EQ(cache_.size(), 1u);
    EXPECT_EQ(each.CurrentFrame(), 1);
    Sprite copy;
    EXPECT_EQ(copy.CopyFrames(each, 0), 1);
    EXPECT_EQ(copy.Frames()[1].picture, each.Frames()[1].picture);

    // Files that do not load, or do not parse.
    Sprite bad;
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {{"missing.def", "0 1 1 2 nothere.bmp 0 0 10 10"},
                          {"short.def", "0 1 1 4 strip.bmp 0 0"},
                          {"mode.def", "0 3 1 1 strip.bmp"},
                          {"count.def", "0 1 1 99999 strip.bmp 0 0 10 10"},
                          {"word.def", "0 1 1 x strip.bmp"}};
    for (const Case& c : cases) {
        Define(c.name, c.text);
        EXPECT_EQ(bad.LoadDefinition((folder_ / c.name).c_str(), &cache_, 0), 0) << c.name;
    }
    EXPECT_EQ(bad.LoadDefinition((folder_ / "none.def").c_str(), &cache_, 0), 0);
    Define("empty.def", "0 1 1 0 strip.bmp 0 0 10 10");
    EXPECT_EQ(bad.LoadDefinition((folder_ / "empty.def").c_str(), &cache_, 0), 1);
    EXPECT_EQ(bad.FrameCount(), 0);
    EXPECT_EQ(bad.CurrentFrame(), -1);
}

TEST_F(SpriteTest, PlayFrames) {
    auto s = Make();
    s->PlayFrames(0, 9, 0, 1000, kEnded, 5);
    s->Tick(450);
    EXPECT_EQ(s->CurrentFrame(), 4);
    EXPECT_TRUE(Posted().empty());
    s->Tick(1000);
    EXPECT_EQ(s->CurrentFrame(), 9);
    s->Tick(1100);
    EXPECT_EQ(Posted(), (Messages{{kEnded, 5}}));  // once
    EXPECT_TRUE(s->ChannelOf(Sprite::kFrames).stopped);

    // Three runs with a limit of 3; with reverse the second goes back.
    s->PlayFrames(0, 9, 0, 1000, kEnded, 6);
    s->SetFramesOptions(false, true, 3, true, Sprite::kNoChannel);
    s->Tick(1000);
    s->Tick(1450);
    EXPECT_EQ(s->CurrentFrame(), 5);
    s->Tick(2000);
    EXPECT_EQ(s->CurrentFrame(), 0);
    EXPECT_TRUE(Posted().empty());
    s->Tick(3000);
    EXPECT_EQ(s->CurrentFrame(), 9);
    EXPECT_EQ(Posted(), (Messages{{kEnded, 6}}));

    // Changing frames on a hidden sprite leaves it hidden; hide-at-end hides a shown one.
    s->Hide();
    s->PlayFrames(0, 9, 0, 100, 0, 0);
    s->Tick(50);
    EXPECT_FALSE(s->IsVisible());
    s->Show();
    s->PlayFrames(0, 9, 0, 100, 0, 0);
    s->SetFramesOptions(true, false, 0, false, Sprite::kNoChannel);
    s->Tick(100);
    EXPECT_FALSE(s->IsVisible());
}

TEST_F(SpriteTest, CycleAndLinkedFrames) {
    auto s = Make();
    s->CycleFrames(8, 0, 100, 0, 0);
    EXPECT_EQ(s->CurrentFrame(), 8);
    s->Tick(50);
    EXPECT_EQ(s->CurrentFrame(), 8);
    s->Tick(100);
    EXPECT_EQ(s->CurrentFrame(), 9);
    s->Tick(200);
    EXPECT_EQ(s->CurrentFrame(), 0);  // round again
    // Linked to the fade: the frames stop (without a message) once the fade has.
    s->Fade(0, 255, 0, 300, 0, 0);
    s->SetFramesOptions(false, false, 0, false, Sprite::kFade);
    s->Tick(300);  // the fade ends in this tick, after the frames looked
    s->Tick(400);
    EXPECT_TRUE(s->ChannelOf(Sprite::kFrames).stopped);
    const int frame = s->CurrentFrame();
    s->Tick(1000);
    EXPECT_EQ(s->CurrentFrame(), frame);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(SpriteTest, ScrollToATarget) {
    auto s = Make();
    s->ShowFrame(0);
    s->ScrollFrames(2, 0, 5, 10, kEnded, 1);
    const std::pair<int, bool> steps[] = {{10, false}, {20, false}, {30, false}, {40, true}};
    for (auto [now, done] : steps) {
        s->Tick(static_cast<std::uint32_t>(now));
        EXPECT_EQ(s->ChannelOf(Sprite::kFrames).stopped, done) << now;
    }
    EXPECT_EQ(s->CurrentFrame(), 2);
    EXPECT_EQ(s->srcRect.top, 20);
    EXPECT_EQ(Posted(), (Messages{{kEnded, 1}}));
    // The strip goes round: past the last frame's edge it goes on from the first.
    s->ShowFrame(8);
    s->ScrollFrames(0, 0, 20, 0, 0, 0);
    s->Tick(1);  // 80 -> 100: wraps to 10, and the target is frame 0
    EXPECT_TRUE(s->ChannelOf(Sprite::kFrames).stopped);
    EXPECT_EQ(s->CurrentFrame(), 0);
}

TEST_F(SpriteTest, MovesHopsAndFades) {
    auto s = Make();
    s->Move({0, 0}, {100, 50}, 0, 1000, kEnded, 2);
    s->Tick(500);
    EXPECT_EQ(s->Position().x, 50);
    EXPECT_EQ(s->Position().y, 25);
    EXPECT_EQ(s->screenX, 50);
    s->Tick(1000);
    EXPECT_EQ(s->Position().x, 100);
    EXPECT_EQ(Posted(), (Messages{{kEnded, 2}}));

    // A delayed move waits at its start point, shown only when due.
    s->Hide();
    s->MoveDelayed({10, 10}, {20, 10}, 0, 100, 500, kStarted, 3, 0, 0);
    s->Tick(100);
    EXPECT_FALSE(s->IsVisible());
    EXPECT_EQ(s->Position().x, 10);
    EXPECT_TRUE(Posted().empty());
    s->Tick(500);
    EXPECT_TRUE(s->IsVisible());
    EXPECT_EQ(Posted(), (Messages{{kStarted, 3}}));
    s->Tick(600);
    EXPECT_EQ(s->Position().x, 20);

    // A hop rises by its height half-way through each period and ends on the target.
    s->Hop({0, 100}, {80, 100}, {0, -40}, 0, 800, 400, 0, 0);
    s->Tick(200);
    EXPECT_EQ(s->Position().x, 20);
    EXPECT_EQ(s->Position().y, 60);
    s->Tick(400);
    EXPECT_EQ(s->Position().y, 100);
    s->Tick(800);
    EXPECT_EQ(s->Position().x, 80);
    EXPECT_EQ(s->Position().y, 100);
    // A period too short to halve makes no hop (and divides by nothing).
    s->Hop({0, 0}, {10, 0}, {0, -40}, 0, 100, 1, 0, 0);
    s->Tick(50);
    EXPECT_EQ(s->Position().y, 0);

    // A fade steps the alpha; a level above 255 leaves it as it was.
    s->Fade(0, 255, 0, 1000, 0, 0);
    s->Tick(500);
    EXPECT_EQ(s->alpha, 127);
    s->Fade(200, 300, 0, 100, 0, 0);
    s->Tick(100);
    EXPECT_EQ(s->alpha, 200);

    // A channel of no length ends at once, wherever the clock stands.
    s->Move({0, 0}, {7, 7}, 1000, 0, kEnded, 4);
    s->Tick(0);
    EXPECT_EQ(s->Position().x, 7);
    EXPECT_EQ(Posted(), (Messages{{kEnded, 4}}));
}

TEST_F(SpriteTest, ShowForAWhile) {
    auto s = Make();
    s->Hide();
    s->ShowFor(1000, 2000, kEnded, 8);
    EXPECT_TRUE(s->IsVisible());
    s->Tick(2999);
    EXPECT_TRUE(s->IsVisible());
    s->Tick(3000);
    EXPECT_FALSE(s->IsVisible());
    EXPECT_EQ(Posted(), (Messages{{kEnded, 8}}));

    s->ShowForDelayed(0, 100, kStarted, 1, kEnded, 2);
    s->SetHideAtEnd(false);
    EXPECT_FALSE(s->IsVisible());
    s->Tick(0);
    EXPECT_TRUE(s->IsVisible());
    s->Tick(100);
    EXPECT_TRUE(s->IsVisible());
    EXPECT_EQ(Posted(), (Messages{{kStarted, 1}, {kEnded, 2}}));
}

TEST_F(SpriteTest, ClippedDrawing) {
    Screen screen;
    ASSERT_TRUE(screen.Create(40, 20));
    auto s = Make();
    s->ShowFrame(3);  // frame 3: palette index 4
    s->SetClipSize(30, 20);
    const std::uint16_t colour = screen.Buffer()[0];  // the blank background
    auto drawn = [&](int x) { return screen.Buffer()[x] != colour; };
    // At x = -4 the picture is drawn from 4 pixels into its source: columns 0..5.
    s->MoveTo(-4, 0);
    s->Draw(screen.Target());
    EXPECT_TRUE(drawn(0));
    EXPECT_TRUE(drawn(5));
    EXPECT_FALSE(drawn(6));
    // Past the clip width it is cut there.
    s->MoveTo(25, 0);
    s->Draw(screen.Target());
    EXPECT_TRUE(drawn(29));
    EXPECT_FALSE(drawn(30));
    EXPECT_FALSE(drawn(34));
    // Nothing at all without a picture or a buffer.
    ClippedPicture empty;
    EXPECT_FALSE(empty.Draw(screen.Target()));
    EXPECT_FALSE(s->Draw(DrawTarget{}));
}

}  // namespace

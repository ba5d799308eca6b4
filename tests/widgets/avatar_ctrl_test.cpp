#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AvatarCtrl.h"
#include "avatar_testing.h"
#include "ui/picture_elements.h"

namespace {

using widget_testing::FakeAvatars;
using Codes = std::vector<int>;

class Avatar : public ::testing::Test {
protected:
    void SetUp() override {
        const Rect face = Rect::FromSize(10, 20, 56, 76);
        face_.Create(0, &face, nullptr, nullptr);
        face_.SetItemRect(80, 2, 76, 76);
        avatar_.SetOwner(&face_);
        avatar_.SetLibrary(&library_);
        avatar_.random = [this] { return random_; };
        const Point bust{80, 2};
        library_.layers[10230] = FakeAvatars::Solid(76, 76, 0x112233, bust);
        library_.layers[20041] =
            FakeAvatars::Solid(76, 76, 0x445566, bust, 3, "0,100,1,50,2,9000,");
        library_.layers[620000] = FakeAvatars::Solid(76, 20, 0x1A2A4A, {80, 78});
        library_.layers[629999] = FakeAvatars::Solid(76, 20, 0x1A2A4A, {80, 98}, 1);
        library_.layers[610000] = FakeAvatars::Solid(8, 8, 0x777777, bust);
        library_.layers[630000] = FakeAvatars::Solid(8, 8, 0x888888, bust);
        library_.layers[900010] = FakeAvatars::Solid(20, 10, 0xFFFFFF, {90, 10});
    }
    // The face's pictures, in drawing order.
    Codes Drawn() const {
        Codes out;
        for (const auto& item : face_.Items())
            out.push_back(item->itemId);
        return out;
    }
    const SpriteSet::Item* Item(int code) const {
        for (const auto& item : face_.Items())
            if (item->itemId == code) return item.get();
        return nullptr;
    }

    SpriteSet face_;
    FakeAvatars library_;
    AvatarCtrl avatar_;
    unsigned random_ = 0;
};

TEST_F(Avatar, TokensBecomeLayersInTextOrderStillOrStrip) {
    ASSERT_TRUE(avatar_.LoadAvatarString("010230 020041"));
    EXPECT_EQ(Drawn(), (Codes{10230, 20041}));  // the first token at the back
    EXPECT_EQ(library_.calls,
              (std::vector<std::string>{"orig 10230 0", "orig 10230 1", "set 20041 0",
                                        "set 20041 1", "script 20041"}));
    EXPECT_EQ(avatar_.LayerSize(), 2);
    EXPECT_EQ(avatar_.Layer(10230)->kind, 1);
    EXPECT_EQ(avatar_.Layer(10230)->animated, 0);
    EXPECT_EQ(avatar_.Layer(20041)->kind, 2);
    EXPECT_EQ(avatar_.Layer(20041)->animated, 1);
    EXPECT_TRUE(avatar_.IsAnimated());
    EXPECT_EQ(Item(20041)->frameCount, 3);
    EXPECT_EQ(Item(20041)->width, 76);
    // The face's view starts at the avatar's (80, 2): both lie at the face's corner.
    EXPECT_EQ(Item(10230)->destX, 10);
    EXPECT_EQ(Item(10230)->destY, 20);

    EXPECT_FALSE(avatar_.LoadAvatarString(nullptr));
    AvatarCtrl none;
    none.SetOwner(&face_);
    none.SetLibrary(&library_);
    EXPECT_TRUE(none.LoadAvatarString(""));
    EXPECT_EQ(none.LayerSize(), 0);
    EXPECT_FALSE(none.SetOwner(nullptr));
}

// Tokens are read by their character places: only six digits make a layer; the others are
// skipped without asking the library anything.
TEST_F(Avatar, OnlyTokensOfSixDigitsAreTaken) {
    const struct {
        const char* text;
        Codes layers;
    } cases[] = {
        {"01023", {}},
        {"0102300", {}},
        {"01a230", {}},
        {"-10230", {}},
        {"+01023", {}},
        {"0", {}},
        {"   \t ", {}},
        {"01023 010230 1", {10230}},
        {"  010230\t020041  ", {10230, 20041}},
        {"010230x020041", {}},
        {"999999 010230", {10230}},  // a layer the library does not have is left out
    };
    for (const auto& c : cases) {
        avatar_.Clear();
        library_.calls.clear();
        avatar_.LoadAvatarString(c.text);
        EXPECT_EQ(Drawn(), c.layers) << c.text;
        for (const std::string& call : library_.calls)
            EXPECT_TRUE(call.find("10230") != std::string::npos ||
                        call.find("20041") != std::string::npos ||
                        call.find("999999") != std::string::npos)
                << c.text << ": " << call;
    }
    // The text is read up to the library's 1023 characters: a token beyond them is not read.
    std::string longText(1017, ' ');
    longText += "010230 020041";
    avatar_.Clear();
    avatar_.LoadAvatarString(longText.c_str());
    EXPECT_EQ(Drawn(), (Codes{10230}));
}

// A code given twice is one layer: its second token must not leave a picture that removing the
// kind cannot take away.
TEST_F(Avatar, ACodeTwiceIsOneLayerThatGoesWithItsKind) {
    avatar_.LoadAvatarString("620000 010230 620000");
    EXPECT_EQ(Drawn(), (Codes{620000, 10230}));
    EXPECT_EQ(library_.calls.size(), 4u);  // the second 620000 asks nothing
    avatar_.AddLayer(620000, 62, 0, 0);
    EXPECT_EQ(Drawn(), (Codes{620000, 10230}));
    avatar_.RemoveKind(62);
    EXPECT_EQ(Drawn(), (Codes{10230}));
    EXPECT_EQ(avatar_.LayerSize(), 1);
}

TEST_F(Avatar, KindsAreRemovedAndMovedByTheirBand) {
    avatar_.LoadAvatarString("610000 620000 629999 630000 900010");
    avatar_.RemoveKind(62);  // 620000 .. 629999 and nothing else
    EXPECT_EQ(Drawn(), (Codes{610000, 630000, 900010}));
    avatar_.RemoveKind(-1);
    avatar_.RemoveKind(2147483647);
    EXPECT_EQ(avatar_.LayerSize(), 3);

    const SpriteSet::Item* glasses = Item(900010);
    const int x = glasses->destX, y = glasses->destY;
    avatar_.MoveKind(90, 0, 30);
    EXPECT_EQ(glasses->destX, x);
    EXPECT_EQ(glasses->destY, y + 30);
    EXPECT_EQ(Item(610000)->destY, 20);  // other kinds stay
    // The move lasts when the face is placed again (its panel moves).
    face_.SetRect(110, 20, 56, 76);
    EXPECT_EQ(glasses->destX, x + 100);
    EXPECT_EQ(glasses->destY, y + 30);
}

// A new description replaces the layers of the last one, pictures and records alike.
TEST_F(Avatar, ClearReplacesEveryLayer) {
    avatar_.LoadAvatarString("010230 020041 900010");
    avatar_.Clear();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(avatar_.LayerSize(), 0);
    EXPECT_FALSE(avatar_.IsAnimated());
    avatar_.LoadAvatarString("630000 010230");
    EXPECT_EQ(Drawn(), (Codes{630000, 10230}));
    EXPECT_FALSE(avatar_.IsAnimated());
}

TEST_F(Avatar, LayersTheLibraryCannotSupplyAreLeftOut) {
    const Point bust{80, 2};
    FakeAvatars::Layer noMask = FakeAvatars::Solid(8, 8, 0x101010, bust);
    noMask.noMask = true;
    library_.layers[30000] = noMask;
    library_.layers[30011] = FakeAvatars::Solid(8, 8, 0x101010, {-1, 2}, 2, "0,10,");
    library_.layers[30021] = FakeAvatars::Solid(8, 8, 0x101010, {2, -1}, 2, "0,10,");
    library_.layers[30031] = FakeAvatars::Solid(8, 8, 0x101010, bust, 2, "0,10,");
    library_.layers[30031].frames = 0;
    FakeAvatars::Layer stripNoMask = FakeAvatars::Solid(8, 8, 0x101010, bust, 2, "0,10,");
    stripNoMask.noMask = true;
    library_.layers[30041] = stripNoMask;
    // A strip without a frame script is drawn but never stepped.
    library_.layers[30051] = FakeAvatars::Solid(8, 8, 0x202020, bust, 2, "");
    avatar_.LoadAvatarString("030000 030011 030021 030031 030041 030051");
    EXPECT_EQ(Drawn(), (Codes{30051}));
    EXPECT_EQ(avatar_.Layer(30051)->animated, 0);
    EXPECT_FALSE(avatar_.IsAnimated());
    // Without an owner or a library nothing is added.
    AvatarCtrl bare;
    bare.LoadAvatarString("010230");
    EXPECT_EQ(bare.LayerSize(), 0);
}

// A frame script that fills the whole buffer is ended by the avatar, not read past it.
TEST_F(Avatar, AFrameScriptIsReadWithinItsBuffer) {
    library_.overfill = true;
    library_.layers[20041].script = "";
    avatar_.LoadAvatarString("020041");
    ASSERT_NE(avatar_.Layer(20041), nullptr);
    EXPECT_EQ(avatar_.Layer(20041)->animated, 1);  // 1023 nines: no pair closed, but a text
    EXPECT_EQ(avatar_.Layer(20041)->frames.Count(), 0u);
}

// Frames change when more than their delay has passed; the script's pause of up to ten
// seconds is cut to one to eight.
TEST_F(Avatar, TickStepsAnimatedLayersOnTheClock) {
    avatar_.LoadAvatarString("010230 020041");
    const SpriteSet::Item* eyes = Item(20041);
    random_ = 9;  // the script's pause: (9 % 10 + 1) s = 10 s; cut to (9 % 8 + 1) s = 2 s
    const struct {
        std::uint32_t now;
        int frame;
        std::uint32_t delay;
    } steps[] = {
        {1, 0, 100},      // a new layer changes at the first tick
        {101, 0, 100},    // 100 ms are not more than 100
        {102, 1, 50},     //
        {152, 1, 50},     //
        {153, 2, 2000},   // 9000 ms is above 8000: 2 s instead
        {2154, 0, 2000},  // the pause step (frame 0): 10 s, cut to 2 s
        {4155, 0, 100},   // round again
        {4256, 1, 50},   {4306, 1, 50}, {4307, 2, 2000},
    };
    for (const auto& s : steps) {
        avatar_.Tick(s.now);
        EXPECT_EQ(eyes->frame, s.frame) << s.now;
        EXPECT_EQ(avatar_.Layer(20041)->delay, s.delay) << s.now;
    }
    EXPECT_EQ(avatar_.Layer(10230)->lastChange, 0u);  // still layers are never stepped
}

}  // namespace

// Two seats whose players wear the same part show one picture, made when it is first drawn; each
// draws it at its own place, the same pixels a picture of its own gives there, whether the seat
// moved before the first draw or after it.
TEST(AvatarShared, OnePictureForEverySeatDrawnAtEachSeatsPlace) {
    FakeAvatars library;
    FakeAvatars::Layer patterned = FakeAvatars::Solid(30, 24, 0, {80, 2});
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 30 + x;
            patterned.picture.pixels[i] = 0x010203u * static_cast<unsigned>(x * 7 + y * 3);
            patterned.mask.pixels[i] = static_cast<unsigned>((x * 9 + y * 5) % 256);
        }
    library.layers[10230] = patterned;

    constexpr int kW = 200, kH = 120;
    struct Seat {
        SpriteSet face;
        AvatarCtrl avatar;
        std::vector<std::uint16_t> pixels = std::vector<std::uint16_t>(kW * kH, 0x1234);
        DrawTarget Target() { return DrawTarget{pixels.data(), kW * 2, kW, kH, nullptr}; }
    };
    const auto makeSeat = [&](Seat& seat, int x, int y) {
        const Rect rect = Rect::FromSize(x, y, 56, 76);
        seat.face.Create(0, &rect, nullptr, nullptr);
        seat.face.SetItemRect(80, 2, 76, 76);
        seat.avatar.SetOwner(&seat.face);
        seat.avatar.SetLibrary(&library);
    };
    // What the seat's face shows when it holds its own picture of the layer.
    const auto expected = [&](const Seat& seat) {
        SpriteSet own;
        own.Create(0, &seat.face.rect, nullptr, nullptr);
        own.SetItemRect(80, 2, 76, 76);
        const auto& item = *seat.face.Items().at(0);
        const Point at{item.itemX, item.itemY};
        EXPECT_TRUE(own.AddItem(10230, &patterned.picture, &patterned.mask, &at));
        own.MoveItem(10230, item.moveX, item.moveY);
        std::vector<std::uint16_t> pixels(kW * kH, 0x1234);
        own.Draw(DrawTarget{pixels.data(), kW * 2, kW, kH, nullptr});
        return pixels;
    };

    Seat first, second;
    makeSeat(first, 10, 20);
    makeSeat(second, 120, 30);
    first.avatar.LoadAvatarString("010230");
    second.avatar.LoadAvatarString("010230");
    EXPECT_EQ(library.calls.size(), 2u);  // the second seat asks nothing
    ASSERT_EQ(second.face.Items().size(), 1u);
    EXPECT_EQ(first.face.Items()[0]->image, second.face.Items()[0]->image);

    second.avatar.MoveKind(1, 7, -3);  // moved before the picture is made
    for (Seat* seat : {&second, &first}) {
        seat->face.Draw(seat->Target());
        EXPECT_EQ(seat->pixels, expected(*seat));
        EXPECT_NE(seat->pixels, std::vector<std::uint16_t>(kW * kH, 0x1234));
    }
    first.avatar.MoveKind(1, -4, 5);  // and after
    first.pixels.assign(kW * kH, 0x1234);
    first.face.Draw(first.Target());
    EXPECT_EQ(first.pixels, expected(first));

    // Once no seat shows it the layer is let go: the next avatar asks the library again.
    first.avatar.Clear();
    second.avatar.Clear();
    library.calls.clear();
    first.avatar.LoadAvatarString("010230");
    EXPECT_EQ(library.calls.size(), 2u);
}

// The Screen composes only what changed: after any run of scene changes its frame equals a whole
// composition pixel for pixel, and the areas it reports hold every pixel that changed.
#include <gtest/gtest.h>

#include <random>

#include "ui/dialog_base.h"
#include "ui/picture_elements.h"
#include "ui/screen.h"
#include "ui_testing.h"

namespace {

constexpr int kW = 96;
constexpr int kH = 64;

// Fills a w by h picture with random 15-bit pixel values (the mask keeps the top bit clear) and
// hands it to a new Image; since the generator is shared, the pixels depend on every earlier draw.
std::unique_ptr<Image> Noise(int w, int h, std::mt19937& rng) {
    SPic16_* pic = PicNew16_(w, h);
    for (int i = 0; i < w * h; ++i)
        PicPixels16_(pic)[i] = static_cast<std::uint16_t>(rng() & 0x7FFF);
    auto img = std::make_unique<Image>();
    img->TakePicture(pic, static_cast<int>(PicBlockSize_(pic)), -1, 0);
    return img;
}

// A dialog of three pictures.
struct Dialog : DialogBase {
    // The three pictures are 20 by 14 at (0,0), (8,6) and (16,12), so they overlap, and all show
    // one image; dialog 2, for example, gets picture ids 20, 21 and 22.
    Dialog(Screen* s, int dialogId, Image* image) : DialogBase(s) {
        InitWidget(dialogId, true, false);
        for (int i = 0; i < 3; ++i) {
            Rect r = Rect::FromSize(8 * i, 6 * i, 20, 14);
            pictures[i].Create(dialogId * 10 + i, &r, nullptr, image, nullptr, true);
            panel->AddChild(&pictures[i], 0);
        }
    }
    Picture pictures[3];
};

class ChangedAreasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Create(kW, kH));
        // The order matters: dialog d shows images[d], and images[3] is the noise image whose
        // pixels case 5 replaces.
        images.push_back(uitest::Solid(24, 16, uitest::kRed));
        images.push_back(uitest::Solid(10, 30, uitest::kGreen));
        images.push_back(
            uitest::Painted({"..rr..", ".rwwr.", "rwbbwr", ".rwwr.", "..rr.."}, uitest::kPalette));
        images.push_back(Noise(40, 20, rng));
        NewBackground();
        for (int d = 0; d < 4; ++d)
            dialogs.push_back(std::make_unique<Dialog>(&screen, d + 1, images[d].get()));
    }

    void NewBackground() {
        // The noise image is destroyed on return, so its pixels are copied into a picture that the
        // background takes over.
        auto bg = Noise(kW, kH, rng);
        SPic16_* pic = PicNew16_(kW, kH);
        std::copy_n(PicPixels16_(bg->Picture()), kW * kH, PicPixels16_(pic));
        screen.background->TakePicture(pic, static_cast<int>(PicBlockSize_(pic)), -1, 0);
    }

    // Gives a value in [0, n); n must be positive. Every call advances the shared generator, so
    // the order of calls fixes the whole run.
    int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    Dialog& AnyDialog() { return *dialogs[Pick(static_cast<int>(dialogs.size()))]; }
    Picture& AnyPicture() { return AnyDialog().pictures[Pick(3)]; }

    // One change of the kinds a table goes through; answers whether it may change pixels.
    bool Change() {
        // Picks 0 to 9 return true even where nothing may end up different (case 8 renews the
        // background on only one pick in eight); only pick 10 reports no change.
        switch (Pick(11)) {
            case 0:
                // Places run from -20 to kW + 19 and from -15 to kH + 14, and sizes start at 0, so
                // pictures may lie partly or wholly off the screen, or be empty.
                AnyPicture().SetRect(Pick(kW + 40) - 20, Pick(kH + 30) - 15, Pick(30), Pick(20));
                return true;
            case 1: {
                Picture& p = AnyPicture();
                p.visible = !p.visible;
                return true;
            }
            case 2: {
                Panel& p = *AnyDialog().panel;
                p.visible = !p.visible;
                return true;
            }
            case 3:
                // Gives 0, 1, 127, 128, 254 or 255: both ends of the alpha range and its middle.
                AnyPicture().SetAlpha(Pick(3) * 127 + Pick(2));
                return true;
            case 4: {
                // The source may reach past the chosen image, such as the 6 by 5 painted one.
                Rect src = Rect::FromSize(Pick(8), Pick(8), 4 + Pick(30), 4 + Pick(20));
                AnyPicture().SetImage(images[Pick(static_cast<int>(images.size()))].get(), &src);
                return true;
            }
            case 5: {
                // New pixels in an image already shown.
                auto fresh = Noise(24, 16, rng);
                SPic16_* pic = PicNew16_(24, 16);
                std::copy_n(PicPixels16_(fresh->Picture()), 24 * 16, PicPixels16_(pic));
                // The new picture is 24 by 16 against the old 40 by 20, so the shown image changes
                // size as well as pixels.
                images[3]->TakePicture(pic, static_cast<int>(PicBlockSize_(pic)), -1, 0);
                return true;
            }
            case 6:
                if (Pick(2))
                    screen.MoveToEnd(AnyDialog().panel.Get());
                else
                    screen.MoveToFront(AnyDialog().panel.Get());
                return true;
            case 7:
                AnyDialog().panel->Move(Pick(kW) - 30, Pick(kH) - 20);
                return true;
            case 8:
                if (Pick(8) == 0) NewBackground();
                return true;
            // The poke is in the pixels taken as before, and the whole composition paints over it,
            // so the next frame must both undo it and report where it was.
            case 9:
                // Someone draws straight into the buffer.
                screen.Buffer()[Pick(kW * kH)] ^= 0x1234;
                return true;
            default:
                return false;
        }
    }

    // The frame as a whole composition draws it over the buffer as it stands.
    std::vector<std::uint16_t> WholeComposition() {
        // Because it starts from the current buffer, any place the background leaves uncovered
        // keeps what the last frame left there.
        std::vector<std::uint16_t> px(screen.Pixels(), screen.Pixels() + kW * kH);
        // The pitch is in bytes: two per 16-bit pixel.
        const DrawTarget t{px.data(), 2 * kW, kW, kH};
        if (screen.background->Picture())
            DrawPictureClipped(t, screen.background->Picture(), 0, 0, 0, 0, kW, kH, 255);
        for (const Screen::Entry& e : screen.Entries())
            if (e.element->visible) e.element->Draw(t);
        return px;
    }

    // A fixed seed makes each run take the same changes, so a step number reported on failure
    // repeats from run to run.
    std::mt19937 rng{1234};
    Screen screen;
    std::vector<std::unique_ptr<Image>> images;
    std::vector<std::unique_ptr<Dialog>> dialogs;
};

// Rectangles are half-open: the right column and bottom row lie outside.
bool Inside(const std::vector<Rect>& areas, int x, int y) {
    for (const Rect& r : areas)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

TEST_F(ChangedAreasTest, FramesEqualWholeCompositionAndChangesHoldEveryChangedPixel) {
    screen.Render();
    // The first frame reports the whole screen; taking those changes here starts the loop with
    // nothing reported.
    screen.TakeChanges();
    for (int step = 0; step < 600; ++step) {
        bool changed = false;
        // Change() comes first in the OR so that it still runs once changed is already true.
        for (int n = 1 + Pick(3); n > 0; --n)
            changed = Change() || changed;
        // Taken after the changes, so it holds the direct buffer poke but not the new frame.
        const std::vector<std::uint16_t> before(screen.Pixels(), screen.Pixels() + kW * kH);
        const std::vector<std::uint16_t> whole = WholeComposition();
        screen.Render();
        const std::vector<Rect> areas = screen.TakeChanges();
        // With no change at all, Render must report no areas.
        if (!changed) {
            EXPECT_TRUE(areas.empty()) << "step " << step;
        }
        for (std::size_t i = 1; i < areas.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                // Two areas are apart when, on either axis, one ends at or before the other
                // starts.
                EXPECT_TRUE(areas[i].right <= areas[j].left || areas[j].right <= areas[i].left ||
                            areas[i].bottom <= areas[j].top || areas[j].bottom <= areas[i].top)
                    << "areas overlap at step " << step;
            }
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kW + x;
                ASSERT_EQ(screen.Pixels()[i], whole[i])
                    << "step " << step << " at " << x << "," << y;
                // Reported areas may hold unchanged pixels; only a pixel that differs from before
                // has to lie inside one of them.
                if (before[i] != whole[i]) {
                    ASSERT_TRUE(Inside(areas, x, y))
                        << "step " << step << ": change at " << x << "," << y << " not reported";
                }
            }
    }
}

TEST_F(ChangedAreasTest, AnUnchangedSceneComposesNothing) {
    screen.Render();
    EXPECT_EQ(screen.TakeChanges().size(), 1u);  // the first frame is all new
    for (int i = 0; i < 3; ++i) {
        screen.Render();
        EXPECT_TRUE(screen.TakeChanges().empty());
    }
    // A picture moved by a few pixels: only around its old and new places.
    dialogs[0]->pictures[0].SetRect(3, 2, 20, 14);
    // The old place (0,0)-(20,14) and the new one (3,2)-(23,16) join into one area from (0,0) to
    // (23,16).
    screen.Render();
    const std::vector<Rect> areas = screen.TakeChanges();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].left, 0);
    EXPECT_EQ(areas[0].top, 0);
    EXPECT_EQ(areas[0].right, 23);
    EXPECT_EQ(areas[0].bottom, 16);
    // Invalidate repaints everything.
    screen.Invalidate();
    // Invalidate makes the next frame one area covering the whole screen.
    screen.Render();
    const std::vector<Rect> all = screen.TakeChanges();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Width(), kW);
    EXPECT_EQ(all[0].Height(), kH);
}

TEST_F(ChangedAreasTest, WithoutBackgroundEveryFrameIsDrawnWhole) {
    // The frame is drawn over the last one's pixels, so nothing can be left out.
    screen.background->FreePicture();
    // The half-transparent picture blends onto whatever the last frame left, and each of the three
    // frames must still come out as one area the screen's full width.
    dialogs[0]->pictures[0].SetAlpha(128);
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::uint16_t> whole = WholeComposition();
        screen.Render();
        ASSERT_EQ(std::vector<std::uint16_t>(screen.Pixels(), screen.Pixels() + kW * kH), whole);
        const std::vector<Rect> areas = screen.TakeChanges();
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0].Width(), kW);
    }
}

}  // namespace

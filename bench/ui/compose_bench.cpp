// The compositor on a busy table: an 800x600 background and 30 dialog panels of cards, chips,
// a plate and labels, some of them fading. Compared with a plain copy of an 800x600 frame.
//
//   build/bench/ui/bench_ui --benchmark_repetitions=20 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "picture/pic16.h"
#include "picture/rle.h"
#include "plat/font.h"
#include "ui/dialog_base.h"
#include "ui/picture_elements.h"
#include "ui/screen.h"
#include "ui/text_elements.h"

namespace {

// A sprite with alpha: an opaque body, corners cut round and a soft one-pixel edge, as the
// generated card, chip and plate pictures have.
std::unique_ptr<Image> Sprite(int w, int h, int radius, std::uint16_t colour565) {
    std::vector<std::uint8_t> indices(w * h), alpha(w * h);
    std::uint16_t palette[256] = {};
    for (int i = 0; i < 8; ++i)
        palette[1 + i] = static_cast<std::uint16_t>(colour565 + i * 0x0841);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x < radius ? radius - x : x >= w - radius ? x - (w - radius - 1) : 0;
            const int dy = y < radius ? radius - y : y >= h - radius ? y - (h - radius - 1) : 0;
            const int d2 = dx * dx + dy * dy, r2 = radius * radius;
            std::uint8_t a = d2 > r2 ? 0 : d2 > (radius - 1) * (radius - 1) ? 128 : 255;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) a = a ? 128 : 0;
            indices[y * w + x] = static_cast<std::uint8_t>(1 + (x / 9 + y / 7) % 8);
            alpha[y * w + x] = a;
        }
    int size = 0;
    SPic16_* pic = PicMake8RleAlpha_(indices.data(), alpha.data(), w, h, palette, &size);
    auto image = std::make_unique<Image>();
    image->TakePicture(pic, size, 31, 1);
    return image;
}

struct TableDialog : DialogBase {
    TableDialog(Screen* s, int dialogId, Image* plate, Image* card, Image* chip) : DialogBase(s) {
        InitWidget(dialogId, true, false);
        Rect r = Rect::FromSize(0, 0, plate->Width(), plate->Height());
        plate_.Create(0, &r, nullptr, plate, nullptr, true);
        panel->AddChild(&plate_, 0);
        for (int i = 0; i < 2; ++i) {
            Rect c = Rect::FromSize(8 + i * 24, 8, card->Width(), card->Height());
            cards_[i].Create(0, &c, nullptr, card, nullptr, true);
            panel->AddChild(&cards_[i], 0);
        }
        for (int i = 0; i < 3; ++i) {
            Rect c = Rect::FromSize(90, 10 + i * 30, chip->Width(), chip->Height());
            chips_[i].Create(0, &c, nullptr, chip, nullptr, true);
            panel->AddChild(&chips_[i], 0);
        }
        for (int i = 0; i < 2; ++i) {
            Rect l = Rect::FromSize(8, 108 + i * 14, 110, 12);
            labels_[i].Create(0, &l, nullptr, nullptr,
                              i ? "\xAE\x61\xA5\x44 1,250" : "Seat 3  \xB3\x5C",  // 莊家, 許
                              0xFFFFFF, 0, 12, 0, true, true, 0);
            panel->AddChild(&labels_[i], 0);
        }
        // One panel in five is fading.
        if (dialogId % 5 == 0)
            for (const auto& c : panel->Children())
                c.element->SetAlpha(160);
    }
    Picture plate_, cards_[2], chips_[3];
    Label labels_[2];
};

class BusyScene {
public:
    BusyScene() {
        plat::UseFontBackend(plat::FixedCellFontBackend());
        screen.Create(800, 600);
        SPic16_* bg = PicNew16_(800, 600);
        std::uint16_t* px = PicPixels16_(bg);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                px[y * 800 + x] = static_cast<std::uint16_t>((y / 20) << 5 | (x / 26));
        screen.background->TakePicture(bg, static_cast<int>(PicBlockSize_(bg)), -1, 0);
        plate = Sprite(130, 136, 8, 0x4208);
        card = Sprite(72, 96, 5, 0xFFDF);
        chip = Sprite(32, 32, 15, 0xF800);
        for (int i = 0; i < 30; ++i) {
            dialogs.push_back(
                std::make_unique<TableDialog>(&screen, i + 1, plate.get(), card.get(), chip.get()));
            dialogs.back()->panel->Move(8 + (i % 6) * 132, 8 + (i / 6) * 118);
        }
    }
    ~BusyScene() {
        dialogs.clear();
        plat::UseFontBackend(plat::RealFontBackend());
    }

    Screen screen;
    std::unique_ptr<Image> plate, card, chip;
    std::vector<std::unique_ptr<TableDialog>> dialogs;
};

void BM_ComposeBusyScene(benchmark::State& state) {
    BusyScene scene;
    for (auto _ : state) {
        scene.screen.Render();
        benchmark::DoNotOptimize(scene.screen.Buffer());
        benchmark::ClobberMemory();
    }
    // A checksum of the frame, so that a faster kernel that draws differently shows up.
    std::uint32_t sum = 0;
    for (int i = 0; i < 800 * 600; ++i)
        sum = sum * 31 + scene.screen.Buffer()[i];
    state.counters["checksum"] = static_cast<double>(sum % 1000000);
}
BENCHMARK(BM_ComposeBusyScene)->Unit(benchmark::kMicrosecond);

void BM_Memcpy800x600(benchmark::State& state) {
    std::vector<std::uint16_t> from(800 * 600, 0x1234), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy800x600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

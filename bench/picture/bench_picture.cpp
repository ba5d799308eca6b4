// Blit speed against memcpy, SDL_BlitSurface and pixman on the same X1R5G5B5 buffers. Each
// group draws the same sprite at the same places of an 800x600 screen; at the end the run
// prints the processor, the load and the median ratios of each group (see bench/README.md for
// the method).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "picture/blit.h"
#include "picture/rle.h"

namespace {

using u16 = std::uint16_t;
using u32 = std::uint32_t;

// The screen's row stride is kW * 2 = 1600 bytes in every call below, and pixman needs a stride
// that is a multiple of 4, which 1600 is.
constexpr int kW = 800, kH = 600;
// pal[0] and every transparent pixel of a sprite's colour take this value, so the keyed SDL
// surfaces and the 16-bit keyed picture agree on which pixels are skipped.
constexpr u16 kKey = 31;  // pure blue, the element engine's usual key

// Lets Pic release its picture through PicFree_ when the unique_ptr goes away.
struct FreePic {
    void operator()(SPic16_* p) const { PicFree_(p); }
};
using Pic = std::unique_ptr<SPic16_, FreePic>;

// The screen: one buffer that all three libraries draw into.
struct Screen {
    // The SDL surface and the pixman image below wrap this vector's memory rather than owning
    // pixels, so it must never be resized while they exist.
    std::vector<u16> px = std::vector<u16>(kW * kH);
    SDL_Surface* sdl = nullptr;
    pixman_image_t* pix = nullptr;
    Screen() {
        // A fixed seed gives the same starting screen on every run; masking with 0x7FFF leaves the
        // unused top bit clear.
        std::mt19937 r(1);
        for (u16& p : px)
            p = static_cast<u16>(r() & 0x7FFF);
        sdl = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kW, kH, 16, kW * 2,
                                                 SDL_PIXELFORMAT_RGB555);
        pix = pixman_image_create_bits(PIXMAN_x1r5g5b5, kW, kH,
                                       reinterpret_cast<uint32_t*>(px.data()), kW * 2);
    }
};
// Built on first use and shared by every benchmark, so each one draws over what the previous ones
// left; it is never freed.
Screen& TheScreen() {
    static Screen s;
    return s;
}

// A sprite in every form the contenders take: colour with a shape (keyed outside it) and a
// soft alpha edge two pixels wide.
struct Sprite {
    int w, h;
    std::vector<u16> colour;          // 5-5-5; key where transparent
    std::vector<std::uint8_t> alpha;  // 0..255
    // Each Pic is filled in the constructor from colour, idx, alpha or their 32-bit copies.
    Pic p16, p16key, p16alpha, p16rle, p8rle, p8rle_alpha;
    SDL_Surface* sdl_plain = nullptr;  // RGB555
    SDL_Surface* sdl_key = nullptr;    // RGB555 + colour key
    SDL_Surface* sdl_rle = nullptr;    // RGB555 + colour key + RLE
    SDL_Surface* sdl_argb = nullptr;   // ARGB8888, per-pixel alpha
    SDL_Surface* sdl_argb_rle = nullptr;
    // Colour with the top bit set on every pixel whose alpha is nonzero.
    std::vector<u16> a1_bits;  // a1r5g5b5 for pixman's keyed form
    std::vector<std::uint8_t> a8_bits;
    // These pixman images wrap colour, a1_bits and a8_bits without owning them, so those vectors
    // must keep their size after construction.
    pixman_image_t* pm_src = nullptr;
    pixman_image_t* pm_a1 = nullptr;
    pixman_image_t* pm_a8 = nullptr;

    // coverage(x, y) in 0..1 decides the shape.
    template <class Coverage>
    Sprite(int width, int height, Coverage coverage) : w(width), h(height) {
        std::mt19937 r(7);
        colour.resize(w * h);
        alpha.resize(w * h);
        // One palette index per pixel; 0 marks a transparent pixel and is never given to a covered
        // one.
        std::vector<std::uint8_t> idx(w * h);
        // argb feeds the 32-bit SDL surfaces; bgr feeds the 16-bit run-length builder, with
        // 0x0000F8 as its key.
        std::vector<u32> argb(w * h), bgr(w * h);
        u16 pal[256];
        for (u16& c : pal)
            c = static_cast<u16>(r() & 0x7FFF);
        // Index 0 must map to the key so that the 8-bit keyed form drops the same pixels as the
        // 16-bit ones.
        pal[0] = kKey;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int i = y * w + x;
                double c = coverage(x, y);
                // Coverage is rounded to 0..255; for example 0.5 gives lround(127.5) = 128.
                alpha[i] = static_cast<std::uint8_t>(std::lround(255 * c));
                // Indices cycle through 1..255 in 4x4 blocks, so runs of equal colour are short;
                // at x = 9, y = 5 the index is 1 + (2 + 1) % 255 = 4.
                idx[i] = alpha[i] ? static_cast<std::uint8_t>(1 + (x / 4 + y / 4) % 255) : 0;
                colour[i] = alpha[i] ? pal[idx[i]] : kKey;
                u16 p = colour[i];
                // Each 5-bit channel moves to the top of its 8-bit byte; the key 31 becomes 31 <<
                // 3 = 0xF8 in the blue byte, which is why transparent bgr pixels use 0x0000F8.
                u32 rgb = ((p >> 10) & 31) << 19 | ((p >> 5) & 31) << 11 | (p & 31) << 3;
                argb[i] = static_cast<u32>(alpha[i]) << 24 | rgb;
                bgr[i] = alpha[i] ? rgb : 0x0000F8;  // the key as 8-bit blue
            }
        p16.reset(PicNew16_(w, h));
        std::memcpy(PicPixels16_(p16.get()), colour.data(), colour.size() * 2);
        p16key.reset(PicNew16Key_(w, h, kKey));
        std::memcpy(PicPixels16_(p16key.get()), colour.data(), colour.size() * 2);
        p16alpha.reset(PicNew16Alpha_(w, h));
        std::memcpy(PicPixels16_(p16alpha.get()), colour.data(), colour.size() * 2);
        for (int i = 0; i < w * h; ++i)
            PicAlphaPlane_(p16alpha.get())[i] = static_cast<std::uint8_t>(alpha[i] >> 3);
        p16rle.reset(PicMake16RleKeyed_(bgr.data(), w, h, 0x0000F8, nullptr));
        PicConvertTo555_(p16rle.get());
        p8rle.reset(PicMake8RleKeyed_(idx.data(), w, h, 0, pal, nullptr));
        p8rle_alpha.reset(PicMake8RleAlpha_(idx.data(), alpha.data(), w, h, pal, nullptr));

        // Copies row by row because SDL may pad each row beyond w * 2 bytes, so s->pitch is used
        // rather than a packed copy.
        auto sdl16 = [&] {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB555);
            for (int y = 0; y < h; ++y)
                std::memcpy(static_cast<char*>(s->pixels) + y * s->pitch, &colour[y * w], w * 2);
            return s;
        };
        sdl_plain = sdl16();
        // Blending is switched on so the alpha modulation set by the alpha128 group takes effect.
        SDL_SetSurfaceBlendMode(sdl_plain, SDL_BLENDMODE_BLEND);
        sdl_key = sdl16();
        SDL_SetColorKey(sdl_key, SDL_TRUE, kKey);
        sdl_rle = sdl16();
        SDL_SetColorKey(sdl_rle, SDL_TRUE, kKey);
        SDL_SetSurfaceRLE(sdl_rle, 1);
        auto sdl32 = [&] {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            for (int y = 0; y < h; ++y)
                std::memcpy(static_cast<char*>(s->pixels) + y * s->pitch, &argb[y * w], w * 4);
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            return s;
        };
        sdl_argb = sdl32();
        sdl_argb_rle = sdl32();
        SDL_SetSurfaceRLE(sdl_argb_rle, 1);

        // Strides are w * 2 bytes (128 for the card, 80 for the chip), both multiples of 4 as
        // pixman requires.
        pm_src = pixman_image_create_bits(PIXMAN_x1r5g5b5, w, h,
                                          reinterpret_cast<uint32_t*>(colour.data()), w * 2);
        a1_bits.resize(w * h);
        for (int i = 0; i < w * h; ++i)
            a1_bits[i] = static_cast<u16>(colour[i] | (alpha[i] ? 0x8000 : 0));
        pm_a1 = pixman_image_create_bits(PIXMAN_a1r5g5b5, w, h,
                                         reinterpret_cast<uint32_t*>(a1_bits.data()), w * 2);
        a8_bits = alpha;
        // One byte per pixel, so the stride is w (64 or 40), again a multiple of 4.
        pm_a8 = pixman_image_create_bits(PIXMAN_a8, w, h,
                                         reinterpret_cast<uint32_t*>(a8_bits.data()), w);
    }
};

Sprite& Card() {
    // 64 x 96 with rounded corners of radius 6 and a soft rim.
    static Sprite s(64, 96, [](int x, int y) {
        // Coverage falls off with the distance from the inner rectangle 6..58 by 6..90. At pixel
        // (0, 48) the distance is 5.5, giving 0.5. At the corner pixel (0, 0) it is about 7.78,
        // giving 0.
        double cx = std::clamp(x + 0.5, 6.0, 58.0), cy = std::clamp(y + 0.5, 6.0, 90.0);
        double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        return std::clamp(6.0 - d, 0.0, 1.0);
    });
    return s;
}

Sprite& Chip() {
    // A 40 x 40 disc with a soft rim.
    static Sprite s(40, 40, [](int x, int y) {
        double d = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
        // Pixels within 18 of the centre are full, and the edge fades over the last two: a
        // distance of 19 gives 0.5.
        return std::clamp((20.0 - d) / 2.0, 0.0, 1.0);
    });
    return s;
}

// Eight places on the screen, visited in turn, so that no single alignment of source and
// destination decides a result.
constexpr int kPlaces = 8;
// With either sprite every place stays inside the screen (705 + 64 = 769, 480 + 96 = 576), so
// these draws never clip.
constexpr int kX[kPlaces] = {333, 101, 517, 250, 640, 12, 404, 705};
constexpr int kY[kPlaces] = {211, 37, 402, 123, 311, 480, 58, 260};

// Each contender draws once before the clock runs: the first draw builds what is kept (our
// blend table and decoded sprites, SDL's run-length form), and a first iteration that slow
// would make the benchmark time too few iterations.
void Ours(benchmark::State& st, const SPic16_* pic, int alpha) {
    Screen& s = TheScreen();
    int w = PicWidth_(pic), h = PicHeight_(pic);
    PicDrawClipped_(pic, s.px.data(), kW * 2, kW, kH, kX[0], kY[0], 0, 0, w, h, alpha, 0);
    // k steps through the eight places in turn, so every contender sees the same sequence of
    // destinations.
    int k = 0;
    for (auto _ : st) {
        PicDrawClipped_(pic, s.px.data(), kW * 2, kW, kH, kX[k], kY[k], 0, 0, w, h, alpha, 0);
        k = (k + 1) % kPlaces;
        // Makes the writes to the screen count as observable, so the draw cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Counts every pixel of the sprite's rectangle, transparent ones included, so items per second
    // compare across contenders.
    st.SetItemsProcessed(st.iterations() * w * h);
}

void Sdl(benchmark::State& st, SDL_Surface* src) {
    Screen& s = TheScreen();
    SDL_Rect first{kX[0], kY[0], src->w, src->h};
    SDL_BlitSurface(src, nullptr, s.sdl, &first);
    int k = 0;
    for (auto _ : st) {
        // SDL_BlitSurface writes the clipped rectangle back into its destination rectangle, so a
        // fresh one is built for each call.
        SDL_Rect r{kX[k], kY[k], src->w, src->h};
        SDL_BlitSurface(src, nullptr, s.sdl, &r);
        k = (k + 1) % kPlaces;
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * src->w * src->h);
}

void Pixman(benchmark::State& st, pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, int w,
            int h) {
    Screen& s = TheScreen();
    // Source and mask are both read from their origin; only the destination position moves.
    pixman_image_composite32(op, src, mask, s.pix, 0, 0, 0, 0, kX[0], kY[0], w, h);
    int k = 0;
    for (auto _ : st) {
        pixman_image_composite32(op, src, mask, s.pix, 0, 0, 0, 0, kX[k], kY[k], w, h);
        k = (k + 1) % kPlaces;
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * w * h);
}

pixman_image_t* HalfMask() {
    static pixman_image_t* m = [] {
        // pixman colours have 16-bit channels, so 0x8080 is an alpha of 0x80 / 0xFF, matching the
        // alpha of 128 given to the other contenders.
        pixman_color_t c{0, 0, 0, 0x8080};
        return pixman_image_create_solid_fill(&c);
    }();
    return m;
}

// Benchmark names take the form group/contender, and Finalize splits them at the slash. Each
// lambda calls get() only when it runs, so a sprite is built at its first benchmark rather than at
// registration.
void RegisterSprite(const std::string& name, Sprite& (*get)()) {
    using benchmark::RegisterBenchmark;
    RegisterBenchmark(("keyed_" + name + "/ours").c_str(),
                      [get](benchmark::State& st) { Ours(st, get().p16key.get(), 255); });
    RegisterBenchmark(("keyed_" + name + "/sdl").c_str(),
                      [get](benchmark::State& st) { Sdl(st, get().sdl_key); });
    RegisterBenchmark(("keyed_" + name + "/pixman").c_str(), [get](benchmark::State& st) {
        Pixman(st, PIXMAN_OP_OVER, get().pm_a1, nullptr, get().w, get().h);
    });
    RegisterBenchmark(("alpha128_" + name + "/ours").c_str(),
                      [get](benchmark::State& st) { Ours(st, get().p16.get(), 128); });
    RegisterBenchmark(("alpha128_" + name + "/sdl").c_str(), [get](benchmark::State& st) {
        // The modulation is set on each run. sdl_plain has no key, so every pixel of the rectangle
        // is blended at half weight.
        SDL_SetSurfaceAlphaMod(get().sdl_plain, 128);
        Sdl(st, get().sdl_plain);
    });
    RegisterBenchmark(("alpha128_" + name + "/pixman").c_str(), [get](benchmark::State& st) {
        // pm_src has no alpha channel, so the constant mask alone halves every pixel, as in the
        // other two alpha128 contenders.
        Pixman(st, PIXMAN_OP_OVER, get().pm_src, HalfMask(), get().w, get().h);
    });
    RegisterBenchmark(("pixelalpha_" + name + "/ours").c_str(),
                      [get](benchmark::State& st) { Ours(st, get().p16alpha.get(), 255); });
    RegisterBenchmark(("pixelalpha_" + name + "/sdl").c_str(),
                      [get](benchmark::State& st) { Sdl(st, get().sdl_argb); });
    RegisterBenchmark(("pixelalpha_" + name + "/pixman").c_str(), [get](benchmark::State& st) {
        Pixman(st, PIXMAN_OP_OVER, get().pm_src, get().pm_a8, get().w, get().h);
    });
    RegisterBenchmark(("rle_" + name + "/ours").c_str(),
                      [get](benchmark::State& st) { Ours(st, get().p16rle.get(), 255); });
    RegisterBenchmark(("rle_" + name + "/ours_8bit").c_str(),
                      [get](benchmark::State& st) { Ours(st, get().p8rle.get(), 255); });
    RegisterBenchmark(("rle_" + name + "/sdl").c_str(),
                      [get](benchmark::State& st) { Sdl(st, get().sdl_rle); });
    RegisterBenchmark(("rle_" + name + "/pixman").c_str(), [get](benchmark::State& st) {
        // pixman is given the same keyed image and operator as in the keyed group.
        Pixman(st, PIXMAN_OP_OVER, get().pm_a1, nullptr, get().w, get().h);
    });
    RegisterBenchmark(("rlealpha_" + name + "/ours").c_str(),
                      [get](benchmark::State& st) { Ours(st, get().p8rle_alpha.get(), 255); });
    RegisterBenchmark(("rlealpha_" + name + "/sdl").c_str(),
                      [get](benchmark::State& st) { Sdl(st, get().sdl_argb_rle); });
    RegisterBenchmark(("rlealpha_" + name + "/pixman").c_str(), [get](benchmark::State& st) {
        Pixman(st, PIXMAN_OP_OVER, get().pm_src, get().pm_a8, get().w, get().h);
    });
}

void RegisterAll() {
    using benchmark::RegisterBenchmark;
    // A random 800x600 picture drawn from seed 3, built once when RegisterAll runs and before any
    // benchmark starts.
    static Pic full = [] {
        Pic p(PicNew16_(kW, kH));
        std::mt19937 r(3);
        for (int i = 0; i < kW * kH; ++i)
            PicPixels16_(p.get())[i] = static_cast<u16>(r() & 0x7FFF);
        return p;
    }();
    RegisterBenchmark("opaque_800x600/memcpy", [](benchmark::State& st) {
        Screen& s = TheScreen();
        for (auto _ : st) {
            std::memcpy(s.px.data(), PicPixels16_(full.get()), kW * kH * 2);
            benchmark::ClobberMemory();
        }
        // Each iteration counts 800 * 600 * 2 = 960000 bytes, the same for both contenders in this
        // group.
        st.SetBytesProcessed(st.iterations() * kW * kH * 2);
    });
    RegisterBenchmark("opaque_800x600/ours", [](benchmark::State& st) {
        Screen& s = TheScreen();
        for (auto _ : st) {
            PicDrawClipped_(full.get(), s.px.data(), kW * 2, kW, kH, 0, 0, 0, 0, kW, kH, 255, 0);
            benchmark::ClobberMemory();
        }
        st.SetBytesProcessed(st.iterations() * kW * kH * 2);
    });
    RegisterSprite("card64x96", Card);
    RegisterSprite("chip40x40", Chip);
}

// The first line of /proc/cpuinfo that starts with key, without the key; empty when absent.
std::string CpuInfo(const char* key) {
    std::FILE* f = std::fopen("/proc/cpuinfo", "r");
    if (!f) return {};
    std::string value;
    char line[512];
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        // Matches on a prefix only, so "model" would also match "model name"; Processor passes
        // "model\t" for that reason.
        if (std::strncmp(line, key, n) != 0) continue;
        const char* colon = std::strchr(line, ':');
        if (!colon) continue;
        value = colon + 1;
        value.erase(0, value.find_first_not_of(" \t"));
        // If the value is nothing but whitespace, find_last_not_of returns npos, npos + 1 wraps to
        // 0, and the value becomes empty.
        value.erase(value.find_last_not_of(" \t\n") + 1);
        break;
    }
    std::fclose(f);
    return value;
}

// The processor as /proc/cpuinfo names it; the family and model numbers tell apart what a
// virtual machine's name alone does not.
std::string Processor() {
    std::string name = CpuInfo("model name");
    if (name.empty()) return "unknown processor";
    // The tab keeps the "model" key from matching the "model name" line.
    const std::string family = CpuInfo("cpu family"), model = CpuInfo("model\t");
    if (!family.empty() && !model.empty()) name += " (family " + family + ", model " + model + ")";
    return name;
}

std::string LoadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f) return "unknown";
    double one = 0, five = 0;
    // Reads the first two fields of /proc/loadavg, the one-minute and five-minute averages.
    const int got = std::fscanf(f, "%lf %lf", &one, &five);
    std::fclose(f);
    if (got != 2) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (1 min), %.2f (5 min)", one, five);
    return text;
}

// Prints each group's figures side by side once the run is over.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override {
        // Recorded before any benchmark runs, to compare with the load printed once the run is
        // over.
        load_before_ = LoadAverage();
        return ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        // Only single repetitions are kept, not aggregate rows such as mean or median. No
        // benchmark here sets a unit, so the times are in nanoseconds.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                ns_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // The median repetition: the fastest one flatters whichever contender happened to run
        // in a quiet moment, and a few disturbed ones do not move the median.
        std::map<std::string, std::map<std::string, double>> groups;
        std::size_t reps = 0;
        // For example "rle_chip40x40/ours_8bit" goes into group "rle_chip40x40" under "ours_8bit";
        // names without a slash are skipped.
        for (auto& [name, times] : ns_) {
            auto slash = name.find('/');
            if (slash == std::string::npos || times.empty()) continue;
            groups[name.substr(0, slash)][name.substr(slash + 1)] = Median(times);
            reps = std::max(reps, times.size());
        }
        std::printf("\nProcessor: %s\n", Processor().c_str());
        std::printf("Load average: %s before, %s after\n", load_before_.c_str(),
                    LoadAverage().c_str());
        std::printf("Median of %zu repetitions of each benchmark\n", reps);
        std::printf("\n%-22s %10s %10s %10s %10s  %s\n", "group", "ours ns", "sdl ns", "pixman ns",
                    "memcpy ns", "speed of ours against the best other");
        for (auto& entry : groups) {
            const std::string& group = entry.first;
            auto& g = entry.second;  // not a structured binding: the lambda captures it
            // A contender missing from the group reads as 0.
            auto get = [&](const char* k) { return g.count(k) ? g[k] : 0.0; };
            double ours = get("ours"), sdl = get("sdl"), pm = get("pixman"), mc = get("memcpy");
            // memcpy is the reference where present (the opaque group); otherwise it is the faster
            // of sdl and pixman, or whichever one exists. For example, with sdl 900 and pixman
            // 1200 the best is 900, and ours at 450 prints 2.00x.
            double best = mc > 0 ? mc : (sdl > 0 && pm > 0 ? std::min(sdl, pm) : std::max(sdl, pm));
            std::printf("%-22s %10.0f %10.0f %10.0f %10.0f  %.2fx", group.c_str(), ours, sdl, pm,
                        mc, ours > 0 ? best / ours : 0.0);
            if (g.count("ours_8bit"))
                std::printf("  (8-bit sprite: %.0f ns, %.2fx)", get("ours_8bit"),
                            best / get("ours_8bit"));
            std::printf("\n");
        }
    }

private:
    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        // {3, 1, 2} gives 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. Finalize never passes an empty
        // vector.
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // Keyed by full benchmark name, with one time per repetition.
    std::map<std::string, std::vector<double>> ns_;
    std::string load_before_;
};

}  // namespace

int main(int argc, char** argv) {
    // Flags are parsed before registration; filters are applied when the benchmarks run.
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

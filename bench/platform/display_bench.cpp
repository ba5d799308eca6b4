// The ways a window shows the 800x600 16-bit frame, under the X server of $DISPLAY: the window
// surface (frames converted straight into it), SDL's software renderer, and SDL's accelerated
// renderer (on a machine without a graphics processor: OpenGL on a software rasteriser).
// Opening the window, then presenting a frame that differs all over, one that differs in a
// 64x64 square, and one equal to the last.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/platform/bench_display
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "plat/display.h"
#include "plat/loop.h"
#include "plat/window.h"

namespace {

constexpr const char* kPaths[] = {"surface", "software", "gpu"};

double Seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A program window and a display on the given path.
struct Window {
    explicit Window(const char* path) {
        id = plat::CreateWindow({"BenchFrame", "bench", 0},
                                [](const plat::Message&) { return plat::LResult{0}; });
        setenv("QNV_DISPLAY", path, 1);
        display = plat::CreateDisplay({id, 800, 600});
        unsetenv("QNV_DISPLAY");
    }
    ~Window() {
        display.reset();
        plat::DestroyWindow(id);
    }
    // Lets the window system's events (the window showing) be handled.
    void Pump() {
        plat::Message m;
        while (plat::PeekMessage(&m))
            plat::DispatchMessage(m);
    }
    plat::WindowId id = 0;
    std::unique_ptr<plat::Display> display;
};

void BM_Open(benchmark::State& state) {
    const char* path = kPaths[state.range(0)];
    state.SetLabel(path);
    if (!getenv("DISPLAY")) return state.SkipWithError("no X server");
    for (auto _ : state) {
        const double start = Seconds();
        Window w(path);
        std::vector<std::uint16_t> frame(800 * 600, 0x1234);
        w.display->Present(frame.data(), 1600);
        state.SetIterationTime(Seconds() - start);
        w.Pump();
    }
}
BENCHMARK(BM_Open)->DenseRange(0, 2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// kind 0: the whole frame changes; 1: a 64x64 square; 2: nothing.
void BM_Present(benchmark::State& state) {
    const char* path = kPaths[state.range(0)];
    const int kind = static_cast<int>(state.range(1));
    state.SetLabel(std::string(path) + (kind == 0 ? " whole" : kind == 1 ? " square" : " equal"));
    if (!getenv("DISPLAY")) return state.SkipWithError("no X server");
    Window w(path);
    std::vector<std::uint16_t> a(800 * 600), b;
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<std::uint16_t>(i * 2654435761u >> 17);
    b = a;
    if (kind == 0)
        for (auto& p : b)
            p ^= 0x0421;
    if (kind == 1)
        for (int y = 268; y < 332; ++y)
            for (int x = 368; x < 432; ++x)
                b[y * 800 + x] ^= 0x7FFF;
    w.display->Present(a.data(), 1600);
    w.Pump();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        w.display->Present((flip ? b : a).data(), 1600);
    }
    w.Pump();
}
BENCHMARK(BM_Present)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->MinTime(0.5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

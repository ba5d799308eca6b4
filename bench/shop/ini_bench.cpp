// The shop's settings reader on a file of N key lines ("k<i>=v<i>"), from a few to what fits
// under its size limit: the time per line should not grow with the file.
//
//   build/bench/shop/bench_shop_ini --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "IniFile.h"
#include "plat/files.h"

namespace {

void BM_ReadKeyLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        text.append("k").append(n).append("=v").append(n).append("\n");
    }
    char path[] = "/tmp/qnvinibenchXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    if (!plat::WriteFileAtomic(path, text)) state.SkipWithError("file not written");
    IniFile ini;
    for (auto _ : state) {
        if (ini.Read(path) != 0) state.SkipWithError("file not read");
        benchmark::DoNotOptimize(ini.Count());
    }
    std::remove(path);
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadKeyLines)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(70000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

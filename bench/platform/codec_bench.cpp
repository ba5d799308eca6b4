// CP950 <-> UTF-8 on text that is 80% two-byte characters (common hanzi) and 20% ASCII, as
// chat lines, boards and labels are; against the C library's converter doing the whole text
// in one call, its best case. Throughput counts the bytes read.
//
//   build/bench/platform/bench_codec --benchmark_repetitions=15
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "plat/codec.h"

namespace {

constexpr std::size_t kTextBytes = 1 << 20;

// The machine is shared: the fastest repetition is the one least disturbed.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// A megabyte of CP950: four characters in five are pairs of the frequent hanzi (A440..C67E),
// the others ASCII letters, digits, spaces and punctuation.
const std::string& Big5Text() {
    static const std::string text = [] {
        std::mt19937 rng(950);
        const std::string ascii = "abcdefghijklmnopqrstuvwxyz0123456789 ,.!?:";
        std::string t;
        while (t.size() < kTextBytes) {
            if (rng() % 5 == 0) {
                t += ascii[rng() % ascii.size()];
                continue;
            }
            for (;;) {
                const unsigned lead = 0xA4 + rng() % (0xC6 - 0xA4 + 1);
                const unsigned trail = rng() % 2 ? 0x40 + rng() % 0x3F : 0xA1 + rng() % 0x5E;
                const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
                if (plat::Cp950ToUtf32(pair).size() == 1 && plat::Cp950ToUtf32(pair)[0] != 0xFFFD) {
                    t += pair;
                    break;
                }
            }
        }
        return t;
    }();
    return text;
}

const std::string& Utf8Text() {
    static const std::string text = plat::Cp950ToUtf8(Big5Text());
    return text;
}

// One of the codec's conversions on the whole text.
void Ours(benchmark::State& state, std::string (*convert)(std::string_view),
          const std::string& in) {
    for (auto _ : state)
        benchmark::DoNotOptimize(convert(in));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_Cp950ToUtf8(benchmark::State& state) {
    Ours(state, plat::Cp950ToUtf8, Big5Text());
}
BENCHMARK(BM_Cp950ToUtf8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_Utf8ToCp950(benchmark::State& state) {
    Ours(state, plat::Utf8ToCp950, Utf8Text());
}
BENCHMARK(BM_Utf8ToCp950)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// The converter on the whole text at once, into a string as the codec returns it.
void Whole(benchmark::State& state, const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no converter");
        return;
    }
    for (auto _ : state) {
        std::string out(in.size() * 2, '\0');
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char* dst = out.data();
        std::size_t room = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1)) {
            state.SkipWithError("the converter stopped");
            break;
        }
        out.resize(out.size() - room);
        benchmark::DoNotOptimize(out);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_IconvCp950ToUtf8(benchmark::State& state) {
    Whole(state, "UTF-8", "CP950", Big5Text());
}
BENCHMARK(BM_IconvCp950ToUtf8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_IconvUtf8ToCp950(benchmark::State& state) {
    Whole(state, "CP950", "UTF-8", Utf8Text());
}
BENCHMARK(BM_IconvUtf8ToCp950)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// A chat line: the short texts the table converts most often.
void BM_Cp950ToUtf8ChatLine(benchmark::State& state) {
    const std::string line = Big5Text().substr(0, 48);
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::Cp950ToUtf8(line));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_Cp950ToUtf8ChatLine)->ComputeStatistics("min", Fastest);

}  // namespace

BENCHMARK_MAIN();

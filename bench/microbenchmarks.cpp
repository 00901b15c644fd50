// Microbenchmarks of the hot pieces: short names, matching, grouped numbers, the sort, the
// renderers and local time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "directory_scan.h"
#include "entry_text.h"
#include "listing_order.h"
#include "local_zone.h"
#include "renderer.h"
#include "short_names.h"
#include "short_pattern.h"

namespace {

// Names in the styles of the benchmark trees, in an arbitrary order as a hash-ordered directory
// gives them: project (a third 8.3 names, the rest long), counter (half FILE%04d.TXT, which need
// aliases from FILE10000 on, half long names), camera (IMG_%06d.JPG) and varied (long names of
// random letters, nearly every one an alias key of its own).
enum Style { PROJECT, COUNTER, CAMERA, VARIED };

// Both generators have fixed seeds, so one build gets the same names in the same order on each run
// and timings can be compared.
std::vector<std::string> names(Style style, size_t n) {
  std::vector<std::string> out;
  std::mt19937 random(2);
  char name[64];
  for (size_t i = 0; i < n; ++i) {
    if (style == VARIED) {
      // Between 9 and 20 letters, so even the shortest is too long for the eight characters of a
      // short name.
      std::string letters(9 + random() % 12, 'a');
      for (char& c : letters) c = static_cast<char>('a' + random() % 26);
      out.push_back(letters + ".txt");
      continue;
    }
    if (style == PROJECT && i % 3 == 0)
      std::snprintf(name, sizeof name, "f%zu.dat", i);
    else if (style == PROJECT)
      std::snprintf(name, sizeof name, "A Long File Name %zu.text", i);
    else if (style == COUNTER && i % 2 == 0)
      std::snprintf(name, sizeof name, "FILE%04zu.TXT", i / 2);
    else if (style == COUNTER)
      std::snprintf(name, sizeof name, "some long name %06zu.markdown", i / 2);
    else
      std::snprintf(name, sizeof name, "IMG_%06zu.JPG", i);
    out.emplace_back(name);
  }
  std::shuffle(out.begin(), out.end(), std::mt19937(1));
  return out;
}

// The names are made and added to the block before timing starts, so the loop measures the
// assignment alone. The second argument is the number of names, which gives the names handled per
// second.
void BM_AssignShortNames(benchmark::State& state) {
  NameBlock block;
  auto style = static_cast<Style>(state.range(0));
  for (const std::string& name : names(style, static_cast<size_t>(state.range(1)))) block.add(name);
  for (auto _ : state) benchmark::DoNotOptimize(assign_short_names(block));
  state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_AssignShortNames)
    ->ArgNames({"style", "names"})
    ->ArgsProduct({{PROJECT, COUNTER, CAMERA, VARIED}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

void BM_Match(benchmark::State& state) {
  ShortPattern pattern = compile_pattern("*A*B.C*");
  for (auto _ : state) benchmark::DoNotOptimize(matches(pattern, "LONGFI~1.TEX"));
}
BENCHMARK(BM_Match);

void BM_FormatGrouped(benchmark::State& state) {
  uint64_t n = 1;
  // Each value comes from the last, so the input changes from pass to pass. n stays below
  // 5,000,000,000, so the product stays below about 1.33e19 and fits in 64 bits; it never reaches
  // 0, as multiplier and modulus share no factor.
  for (auto _ : state) benchmark::DoNotOptimize(format_grouped(n = n * 2654435761u % 5000000000u));
}
BENCHMARK(BM_FormatGrouped);

void BM_SortListing(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  entry_table.clear();
  for (uint32_t i = 0; i < n; ++i) {
    DirEntry e{};
    char name[32];
    std::snprintf(name, sizeof name, "F%07u.%s", (i * 7919u) % 10000000u, i % 2 ? "TXT" : "C  ");
    std::memcpy(e.name_text.data(), name, e.name_text.size() - 1);
    e.category = static_cast<uint8_t>(1 + i % 3);
    entry_table.push_back(e);
  }
  entry_count = n;
  for (auto _ : state) {
    order_table.resize(n);
    std::iota(order_table.begin(), order_table.end(), 0u);
    sort_order_table();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortListing)->Arg(100000)->Arg(1000000);

ScreenState full_screen() {
  ScreenState s;
  // Every seventh cell, from cell 0 on, has another attribute, so a row holds many attribute
  // changes, and neighbouring cells never hold the same letter.
  for (size_t i = 0; i < s.cells.size(); ++i)
    s.cells[i] =
        Cell{static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(i % 7 ? 0x0B : 0x1E)};
  return s;
}

void BM_RenderFullFrame(benchmark::State& state) {
  ScreenState s = full_screen();
  for (auto _ : state) {
    // A new renderer for each pass, so none keeps anything from a frame drawn before; making it is
    // timed too.
    TerminalRenderer renderer(Charset::utf8);
    std::string out;
    renderer.render(s, TerminalSize{25, 80}, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RenderFullFrame);

void BM_TextLines(benchmark::State& state) {
  ScreenState s = full_screen();
  for (auto _ : state) benchmark::DoNotOptimize(text_lines(s, Charset::utf8));
}
BENCHMARK(BM_TextLines);

// Distinct times a second apart in a zone with daylight time, converted on several threads at
// once, as the metadata readers convert them: the program's own conversion, and the C
// library's, which takes its process-wide lock for each.
constexpr const char* BENCH_ZONE = "Europe/Berlin";

void BM_ZoneLocalTime(benchmark::State& state) {
  static const TimeZone zone = read_time_zone(ZoneSettings{BENCH_ZONE, std::nullopt, false});
  int64_t t = 1'000'000'000 + state.thread_index() * 100'000'000LL;
  for (auto _ : state) benchmark::DoNotOptimize(zone.local(t++));
}
BENCHMARK(BM_ZoneLocalTime)->ThreadRange(1, 8)->UseRealTime();

void BM_LocaltimeR(benchmark::State& state) {
  static const bool zone_set = [] {
    setenv("TZ", BENCH_ZONE, 1);
    tzset();
    return true;
  }();
  benchmark::DoNotOptimize(zone_set);
  time_t t = 1'000'000'000 + state.thread_index() * 100'000'000LL;
  struct tm local;
  for (auto _ : state) {
    benchmark::DoNotOptimize(localtime_r(&t, &local));
    ++t;
  }
}
BENCHMARK(BM_LocaltimeR)->ThreadRange(1, 8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

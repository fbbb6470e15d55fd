// Times the host parser on domains that need domain-to-ASCII (mapping, normalization,
// validation, Punycode), one pass over a fixed set of hosts per iteration, and on ASCII hosts
// that take the fast path, so that two builds can be compared on exactly the same inputs.
//
//   idna_bench [benchmark flags]

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "utils/uri/host.h"

namespace {

// Scripts that take different paths: case mapping (Latin, Greek, Cyrillic), full-width forms,
// composition (a followed by a combining grave), right-to-left labels (bidi rules), a joiner
// after a virama, ideographs, emoji, and labels already in Punycode.
constexpr std::array<std::string_view, 16> kUnicodeHosts = {
    "Bücher.example",
    "straße.de",
    "ΑΒΓΔ.gr",
    "пример.испытание",
    "ｅｘａｍｐｌｅ．ｃｏｍ",
    "a\u0300b\u0301c.example",
    "مثال.إختبار",
    "דוגמה.טעסט",
    "क्\u200dष.भारत",
    "例子.测试",
    "例え.テスト",
    "☕.example",
    "xn--bcher-kva.example",
    "www.xn--fsqu00a.xn--0zwm56d",
    "Ünïcödé-ünïcödé-ünïcödé.example.org",
    "한국어.한국",
};

constexpr std::array<std::string_view, 4> kAsciiHosts = {
    "example.com",
    "WWW.Example.ORG",
    "a.b.c.d.e.f.example.net",
    "localhost",
};

template <std::size_t N>
void parseAll(benchmark::State& state, const std::array<std::string_view, N>& hosts) {
  std::string out;
  std::size_t bytes = 0;
  for (std::string_view host : hosts) bytes += host.size();
  for (auto _ : state) {
    for (std::string_view host : hosts) {
      out.clear();
      const auto kind = quorvel::utils::uri::parseHost(host, false, out);
      if (!kind) {
        state.SkipWithError(("refused: " + std::string(host)).c_str());
        return;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_UnicodeHosts(benchmark::State& state) {
  parseAll(state, kUnicodeHosts);
}
void BM_AsciiHosts(benchmark::State& state) {
  parseAll(state, kAsciiHosts);
}

}  // namespace

BENCHMARK(BM_UnicodeHosts);
BENCHMARK(BM_AsciiHosts);

BENCHMARK_MAIN();

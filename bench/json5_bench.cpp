// Times parseJson5 on a build profile (about 1 KB) and on a large document (about 5 MB),
// both read from files, so that a driver can time another reader on exactly the same texts.
// bench/run.js generates them.
//
//   json5_bench [benchmark flags] PROFILE_FILE BIG_FILE

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "utils/json/json5_reader.h"

namespace {

std::string& profileText() {
  static std::string text;
  return text;
}

std::string& bigText() {
  static std::string text;
  return text;
}

void parse(benchmark::State& state, const std::string& text) {
  std::size_t sink = 0;
  for (auto _ : state) {
    const auto result = quorvel::utils::json::parseJson5(text);
    if (!result) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    sink += result->isObject() ? result->asObject().size() : result->asArray().size();
    benchmark::DoNotOptimize(sink);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void buildProfile(benchmark::State& state) {
  parse(state, profileText());
}
void bigDocumentParse(benchmark::State& state) {
  parse(state, bigText());
}

BENCHMARK(buildProfile)->Unit(benchmark::kMicrosecond);
BENCHMARK(bigDocumentParse)->Unit(benchmark::kMillisecond);

bool readFile(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: json5_bench [benchmark flags] PROFILE_FILE BIG_FILE\n");
    return 2;
  }
  if (!readFile(argv[1], profileText()) || !readFile(argv[2], bigText())) {
    std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The reference walk against the bare parse it is built on, over a large generated element
// file: the walk should add little to the parse.
//
//   element_bench [benchmark flags] [ELEMENT_FILE]
//
// With ELEMENT_FILE that file's text is used instead of the built-in one (which has
// 100,000 entries).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "references/element_json_file_reference.h"
#include "utils/tree_sitter/json_language.h"
#include "utils/tree_sitter/parser.h"
#include "utils/tree_sitter/tree.h"

namespace {

constexpr int kEntries = 100'000;

// About 10 MB: 100,000 string entries with non-ASCII values, so positions and byte offsets
// differ.
std::string makeElementFile() {
  std::string text = "{\n  \"string\": [\n";
  char line[160];
  for (int i = 0; i < kEntries; ++i) {
    std::snprintf(line, sizeof line,
                  "    {\n      \"name\": \"entry_%06d\",\n      \"value\": \"Grüße aus der "
                  "Datei, Eintrag %06d — 文件\"\n    }%s\n",
                  i, i, i + 1 < kEntries ? "," : "");
    text += line;
  }
  text += "  ]\n}\n";
  return text;
}

std::string& elementFile() {
  static std::string text;
  return text;
}

std::size_t& expectedEntries() {
  static std::size_t count = kEntries;
  return count;
}

void bareParse(benchmark::State& state) {
  const std::string& text = elementFile();
  quorvel::utils::tree_sitter::Parser parser;
  ts_parser_set_language(parser.get(), tree_sitter_json());
  for (auto _ : state) {
    quorvel::utils::tree_sitter::Tree tree(ts_parser_parse_string(
        parser.get(), nullptr, text.data(), static_cast<std::uint32_t>(text.size())));
    benchmark::DoNotOptimize(tree.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void findElementReferences(benchmark::State& state) {
  const std::string& text = elementFile();
  std::size_t found = 0;
  for (auto _ : state) {
    const auto entries = quorvel::references::findElementReferences(text);
    found = entries.size();
    benchmark::DoNotOptimize(entries.data());
  }
  if (expectedEntries() != 0 && found != expectedEntries())
    state.SkipWithError("wrong number of entries");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(bareParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(findElementReferences)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc == 2) {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 1;
    }
    elementFile().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    expectedEntries() = 0;  // unknown for a text from outside
  } else {
    elementFile() = makeElementFile();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

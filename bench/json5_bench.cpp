// Times parseJson5 on a build profile of about 1 KB and on a document of about 5 MB made of
// many profiles.
//
//   json5_bench [benchmark flags] [PROFILE_FILE BIG_FILE]
//
// With the two files their texts are parsed instead of the built-in ones, so that a driver
// can time another reader on exactly the same texts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "utils/json/json5_reader.h"

namespace {

constexpr std::string_view kProfile = R"json5({
  "app": {
    "signingConfigs": [],
    // 一个 app 可以定制出多个 product
    "products": [
      {
        name: "default",  // 此 product 的名称
        signingConfig: 'default',
        compatibleSdkVersion: "5.0.1(13)",
                           runtimeOS : "OpenHarmony",
                           buildOption : {
                             strictMode : {
                               caseSensitiveCheck : true,
                               useNormalizedOHMUrl : true,
                             },
                           },
                           bundleName : "com.example.demo",
                           icon : "$media:app_icon",
                           label : "$string:app_name",
},
    ],
    /* Build modes: debug and release. */
    buildModeSet: [{ name: 'debug', }, { name: 'release' }],
}
,
  modules: [
    {
      name: "entry",
      srcPath: "./entry",
      targets: [{ name: "default", applyToProducts: ["default"] }],
    },
    {
      name: "library",
      srcPath: "./features/library",
      targets: [{ name: "default", applyToProducts: ["default", 'tablet'] }],
    },
  ],
  limits: { maxSize: 0x7FFFFFFF, ratio: .75, scale: 1e3, retries: +3, offset: -12 },
  description: "A profile with \"escapes\", a tab\t, Unicode \u4E2D\u6587 and a line \
continuation.",
}
)json5";

std::string bigDocument() {
  std::string text = "[\n";
  for (int i = 0; text.size() < 5'000'000; ++i) {
    text += "  // module " + std::to_string(i) + "\n";
    text += kProfile;
    text += ",\n";
  }
  text += "]\n";
  return text;
}

std::string& profileText() {
  static std::string text(kProfile);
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

void buildProfile(benchmark::State& state) { parse(state, profileText()); }
void bigDocumentParse(benchmark::State& state) { parse(state, bigText()); }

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
  if (argc == 3) {
    if (!readFile(argv[1], profileText()) || !readFile(argv[2], bigText())) {
      std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
      return 1;
    }
  } else {
    bigText() = bigDocument();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

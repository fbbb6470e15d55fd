// Times parseJson5 on a build profile of about 1 KB and on a document of about 5 MB made of
// many module profiles, and prints the mean time of one parse of each.

#include <chrono>
#include <cstdio>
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
                           runtimeOS : "HarmonyOS",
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

void run(const char* label, std::string_view text, int iterations) {
  using Clock = std::chrono::steady_clock;
  std::size_t sink = 0;
  const auto start = Clock::now();
  for (int i = 0; i < iterations; ++i) {
    const auto result = quorvel::utils::json::parseJson5(text);
    if (!result) {
      std::fprintf(stderr, "%s: %u:%u: %s\n", label, result.error().line, result.error().column,
                   result.error().message.c_str());
      return;
    }
    sink += result->isObject() ? result->asObject().size() : result->asArray().size();
  }
  const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
  std::printf("%-28s %9zu bytes %12.2f us/parse  (%zu)\n", label, text.size(),
              elapsed.count() / iterations, sink);
}

}  // namespace

int main() {
  run("build profile", kProfile, 20000);
  const std::string big = bigDocument();
  run("5 MB of build profiles", big, 20);
  return 0;
}

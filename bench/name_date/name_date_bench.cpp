// Reading the date from a name, once per item of a run, against a search with one std::regex per
// layout (compiled once) over the same names.
#include <benchmark/benchmark.h>

#include <array>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_name_date.h"

namespace stampwise {
namespace {

// Half of them carry a date, as in a phone's camera folder next to other files.
constexpr std::array<std::string_view, 12> kNames{
    "IMG_20210704_091500.jpg",
    "PXL_20210704_091500123.MP.jpg",
    "IMG-20210704-WA0001.jpg",
    "Screenshot_2021-07-04-09-15-00.png",
    "2021-07-04 Holiday",
    "signal-2021-07-04-091500.jpg",
    "DSC01234.JPG",
    "IMG_1234.jpg",
    "Annual report final (2) - reviewed by the committee.docx",
    "+49 170 1234567.jpg",
    "python-3.10.12.tar.xz",
    "holiday-video-part-three.mkv",
};

// The layouts in the form a regular expression search would take them.
const std::array<const char*, 12> kLayoutExpressions{
    R"((?:^|[^0-9])PXL_([0-9]{4})([0-9]{2})([0-9]{2})_([0-9]{2})([0-9]{2})([0-9]{2})([0-9]{3})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})([0-9]{2})([0-9]{2})_([0-9]{2})([0-9]{2})([0-9]{2})([0-9]{3})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})([0-9]{2})([0-9]{2})_([0-9]{2})([0-9]{2})([0-9]{2})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})([0-9]{2})([0-9]{2})-([0-9]{2})([0-9]{2})([0-9]{2})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})([0-9]{2})([0-9]{2})([0-9]{2})([0-9]{2})([0-9]{2})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})-([0-9]{2})-([0-9]{2})-([0-9]{2})-([0-9]{2})-([0-9]{2})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})-([0-9]{2})-([0-9]{2})_([0-9]{2})-([0-9]{2})-([0-9]{2})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2})-([0-9]{2})-([0-9]{2})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2})\.([0-9]{2})\.([0-9]{2})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})-([0-9]{2})-([0-9]{2})-([0-9]{2})([0-9]{2})([0-9]{2})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})-([0-9]{2})-([0-9]{2})(?![0-9]))",
    R"((?:^|[^0-9])([0-9]{4})([0-9]{2})([0-9]{2})(?![0-9]))",
};

void DateFromFileNamePerName(benchmark::State& state) {
  std::vector<std::u16string> names;
  for (const std::string_view name : kNames) names.emplace_back(name.begin(), name.end());
  for (auto _ : state) {
    for (const std::u16string& name : names) benchmark::DoNotOptimize(DateFromFileName(name));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(DateFromFileNamePerName);

void RegexSearchPerName(benchmark::State& state) {
  std::vector<std::regex> layouts;
  for (const char* expression : kLayoutExpressions) layouts.emplace_back(expression);
  for (auto _ : state) {
    for (const std::string_view name : kNames) {
      std::match_results<std::string_view::const_iterator> match;
      for (const std::regex& layout : layouts) {
        if (std::regex_search(name.begin(), name.end(), match, layout)) break;
      }
      benchmark::DoNotOptimize(match);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kNames.size()));
}
BENCHMARK(RegexSearchPerName);

}  // namespace
}  // namespace stampwise

// Every input the file-name date fuzz target once crashed on, replayed through the same steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "name_date_fuzz_input.h"

namespace stampwise {
namespace {

TEST(NameDateFuzzRegressions, SavedInputsRunCleanly) {
  const std::filesystem::path folder =
      std::filesystem::path(STAMPWISE_ENGINE_REGRESSIONS) / "fuzz_name_date";
  int replayed = 0;
  for (const auto& input : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(input.path().string());
    std::ifstream in(input.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    testing::RunNameDateInput(bytes);
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace stampwise

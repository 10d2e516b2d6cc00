#pragma once
// The change the journal writer makes, known to the tests that check what it left: the file
// keeps its first ten bytes and the rest is moved and grows.
#include <string>

namespace stampwise::testing {

inline std::string GrownContents(const std::string& old) {
  std::string grown = old.substr(0, 10);
  for (int i = 0; i < 60'000; ++i) grown += "moved ";
  return grown;
}

}  // namespace stampwise::testing

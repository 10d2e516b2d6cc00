#pragma once
// The name-pattern matcher of the filters: "*", "?", "[set]" with ranges and "!", and literal
// characters in which only the letters a to z match their capitals.
#include <stdexcept>
#include <string>
#include <string_view>

namespace stampwise {

// A pattern with an unclosed or empty set, or with more than 30 separate "*" wildcards; ends a run.
class EInvalidPattern : public std::runtime_error {
 public:
  explicit EInvalidPattern(std::u16string_view pattern);
  [[nodiscard]] const std::u16string& Pattern() const { return pattern_; }

 private:
  std::u16string pattern_;
};

// Whether pattern matches the whole of text. Throws EInvalidPattern for a malformed pattern, also
// when the text would have failed to match anyway.
bool MatchesMask(std::u16string_view text, std::u16string_view pattern);

}  // namespace stampwise

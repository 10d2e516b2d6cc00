/*
 * Turns raw fuzz bytes into checks of the wildcard matcher and lists the fuzz targets of the
 * engine. The matcher is mostly held against itself: its first answer for a pattern and name is
 * what the call with swapped case must repeat.
 */
#include "engine/fuzz_inputs.h"

#include <string>

#include "engine/name_date_fuzz_input.h"
#include "engine/wildcard.h"

namespace stampwise::testing {

namespace {

// Only the letters a to z match their capitals, so swapping them in a name changes no match.
std::u16string SwapAsciiCase(std::u16string_view text) {
  std::u16string swapped(text);
  for (char16_t& c : swapped) {
    if (c >= u'a' && c <= u'z') {
      c = static_cast<char16_t>(c - u'a' + u'A');
    } else if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c - u'A' + u'a');
    }
  }
  return swapped;
}

}  // namespace

void RunWildcardInput(std::span<const std::uint8_t> input) {
  const std::u16string text = FuzzText(input);
  const std::size_t split = text.find(u'\0');
  // Without a NUL, split is npos, so substr takes the whole text as the pattern and the name stays
  // empty.
  const std::u16string_view pattern = std::u16string_view(text).substr(0, split);
  const std::u16string_view name = split == std::u16string::npos
                                       ? std::u16string_view()
                                       : std::u16string_view(text).substr(split + 1);
  bool matched = false;
  try {
    matched = MatchesMask(name, pattern);
  } catch (const EInvalidPattern& refused) {
    Require(refused.Pattern() == pattern);
    // A refused pattern gives no answer that the checks below could compare.
    return;
  }
  Require(MatchesMask(SwapAsciiCase(name), pattern) == matched);
  if (pattern.find_first_of(u"*?[") == std::u16string_view::npos) {
    Require(MatchesMask(pattern, pattern));
  }
  Require(MatchesMask(name, u"*"));
}

std::span<const FuzzTarget> EngineFuzzTargets() {
  // Static because the returned span only points at the array, which has to outlive the call.
  static constexpr FuzzTarget kTargets[] = {{"fuzz_wildcard", RunWildcardInput},
                                            {"fuzz_name_date", RunNameDateInput}};
  return kTargets;
}

}  // namespace stampwise::testing

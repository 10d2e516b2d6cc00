/*
 * Parses one input as a language file, checks the result by itself, then installs it for the whole
 * process and looks up the catalog's messages. The installed file is shared state, so each run
 * ends by removing it.
 */
#include "lang/fuzz_inputs.h"

#include <string>
#include <vector>

#include "lang/language_file.h"
#include "lang/messages.h"

namespace stampwise::testing {

namespace {

constexpr std::u16string_view kMessageSection = u"Misc";
constexpr std::u16string_view kLineBreakMark = u"*|*";

}  // namespace

void RunLanguageFileInput(std::span<const std::uint8_t> input) {
  LanguageDocument document = LanguageDocument::Parse(input);
  const std::vector<LanguageEntry> messages = document.Section(kMessageSection);
  if (!messages.empty()) {
    // Checks only that the key is found: if it occurs twice, Value may give the earlier text.
    Require(document.Value(kMessageSection, messages.back().first).has_value());
  }
  SetLanguageFile(std::move(document));
  for (const MessageDefault& message : MessageCatalog()) {
    Require(LookupMessage(message.text, message.key).find(kLineBreakMark) == std::u16string::npos);
  }
  // Back to the English texts, for what runs next in this process.
  SetLanguageFile(std::nullopt);
}

std::span<const FuzzTarget> LangFuzzTargets() {
  static constexpr FuzzTarget kTargets[] = {{"fuzz_language_file", RunLanguageFileInput}};
  return kTargets;
}

}  // namespace stampwise::testing

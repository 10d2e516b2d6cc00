/*
 * Spells the last component of a path by a name-case code. ApplyNameCase turns the code into one
 * rule for the base and one for the extension, cuts off the directory, and passes each part of the
 * name through Spell. Capitalising goes on to CapitalizeWords, which walks whole characters rather
 * than UTF-16 code units.
 */
#include "engine/name_case.h"

#include "platform/case_mapping.h"
#include "platform/paths.h"

namespace stampwise {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

enum class WordCase { Keep, Upper, Lower, Capitalize };

struct NameCaseRule {
  WordCase base;
  WordCase extension;
};

// The rule of a code for a file's base and extension; folders take the base rule for the whole
// name.
bool RuleOfCode(std::int32_t code, NameCaseRule& rule) {
  // Any integer may come in: one that matches no case leaves rule untouched and returns false, and
  // the caller then keeps the path as it is.
  switch (static_cast<NameCase>(code)) {
    case NameCase::NameUpper: rule = {WordCase::Upper, WordCase::Keep}; return true;
    case NameCase::ExtUpper: rule = {WordCase::Keep, WordCase::Upper}; return true;
    case NameCase::NameExtUpper: rule = {WordCase::Upper, WordCase::Upper}; return true;
    case NameCase::NameLower: rule = {WordCase::Lower, WordCase::Keep}; return true;
    case NameCase::ExtLower: rule = {WordCase::Keep, WordCase::Lower}; return true;
    case NameCase::NameExtLower: rule = {WordCase::Lower, WordCase::Lower}; return true;
    case NameCase::NameCapitalize: rule = {WordCase::Capitalize, WordCase::Keep}; return true;
    case NameCase::ExtCapitalize: rule = {WordCase::Keep, WordCase::Capitalize}; return true;
    case NameCase::NameExtCapitalize:
      rule = {WordCase::Capitalize, WordCase::Capitalize};
      return true;
    default: return false;
  }
}

// skip_first keeps the period that leads an extension out of the capitalisation.
std::u16string Spell(std::u16string_view word, WordCase rule, bool skip_first) {
  switch (rule) {
    case WordCase::Upper: return platform::ToUpperCase(word);
    case WordCase::Lower: return platform::ToLowerCase(word);
    case WordCase::Capitalize: return CapitalizeWords(word, skip_first);
    case WordCase::Keep: break;
  }
  return std::u16string(word);
}

}  // namespace

std::u16string CapitalizeWords(std::u16string_view text, bool skip_first) {
  std::size_t start = 0;
  while (start < text.size() && text[start] <= 32) ++start;
  // Capitals inside a word are lost here: "myFILE name" ends as "Myfile Name".
  const std::u16string lower = platform::ToLowerCase(text.substr(start));
  std::u16string result;
  result.reserve(lower.size());
  std::size_t counter = 0;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    // The skipped character is not counted, so in ".jpg" the "j" is the first one counted and the
    // result is ".Jpg".
    if (i == 0 && skip_first) {
      result.push_back(lower[i]);
      continue;
    }
    // A surrogate pair is mapped as one character; a high half at the very end is taken alone,
    // which keeps the view inside lower.
    const std::size_t length = IsHighSurrogate(lower[i]) && i + 1 < lower.size() ? 2 : 1;
    const std::u16string_view character(lower.data() + i, length);
    // Only a space restarts the count, so "a-b c" becomes "A-b C".
    counter = character == u" " ? 0 : counter + 1;
    if (counter == 1) {
      result += platform::ToUpperCase(character);
    } else {
      result += character;
    }
    i += length - 1;
  }
  return result;
}

std::u16string ApplyNameCase(std::u16string_view full_name, std::int32_t code, bool is_file) {
  NameCaseRule rule{};
  if (!RuleOfCode(code, rule)) return std::u16string(full_name);
  const std::u16string directory = platform::DirectoryPart(full_name);
  const std::u16string_view name = full_name.substr(directory.size());
  if (!is_file) {
    // This holds even when the code names the base too: NameExtUpper leaves a folder's path
    // unchanged.
    if (rule.extension != WordCase::Keep) return std::u16string(full_name);
    return directory + Spell(name, rule.base, false);
  }
  // "a.b.TXT" splits into "a.b" and ".TXT". Without a period the extension is empty; with only a
  // leading one, as in ".profile", the base is empty and the extension rule spells the whole name.
  const std::size_t period = name.find_last_of(u'.');
  const std::size_t base_length = period == std::u16string_view::npos ? name.size() : period;
  return directory + Spell(name.substr(0, base_length), rule.base, false) +
         Spell(name.substr(base_length), rule.extension, true);
}

}  // namespace stampwise

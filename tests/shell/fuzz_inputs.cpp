/*
 * Turns fuzz input into a selection text, splits it and checks the parts. A refusal by
 * SelectionError is a valid outcome and ends the run; accepted parts must obey the item rules and
 * survive being joined and split again.
 */
#include "shell/fuzz_inputs.h"

#include <string>

#include "shell/shell.h"

namespace stampwise::testing {

namespace {

constexpr char16_t kItemEnd = u'|';

bool IsItem(const std::u16string& path) {
  return !path.empty() && path.find(kItemEnd) == std::u16string::npos;
}

// The text of the parts, with a blank as the separator.
std::u16string Joined(const SelectionParts& parts) {
  // Adding the verb to '0' gives one character, which fits because a verb is a single digit.
  std::u16string text{static_cast<char16_t>(u'0' + parts.verb), u' '};
  if (parts.verb == 1) text.append(parts.picked).push_back(kItemEnd);
  for (const std::u16string& item : parts.items) text.append(item).push_back(kItemEnd);
  return text;
}

}  // namespace

void RunSelectionTextInput(std::span<const std::uint8_t> input) {
  const std::u16string text = FuzzText(input);
  SelectionParts parts;
  try {
    parts = SplitSelectionText(text);
  } catch (const SelectionError&) {
    return;
  }
  Require(parts.verb == text.front() - u'0');
  Require(parts.verb != 1 ? parts.picked.empty() : IsItem(parts.picked));
  for (const std::u16string& item : parts.items) Require(IsItem(item));
  // Parts are compared and not texts, since Joined writes a blank whatever separator the input
  // had.
  const SelectionParts again = SplitSelectionText(Joined(parts));
  Require(again.verb == parts.verb && again.picked == parts.picked && again.items == parts.items);
}

std::span<const FuzzTarget> ShellFuzzTargets() {
  // Static, so the returned span stays valid after the call.
  static constexpr FuzzTarget kTargets[] = {{"fuzz_selection_text", RunSelectionTextInput}};
  return kTargets;
}

}  // namespace stampwise::testing

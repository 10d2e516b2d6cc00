#include "engine/log_text.h"

#include <array>
#include <utility>

#include "platform/text.h"

#include "platform/file_system.h"
#include "platform/locale_format.h"

namespace stampwise {

std::u16string DateTimeText(TDateTime value) {
  // A run shows the same entered value for item after item; the format is fixed at start-up,
  // so the text of the last few values is kept.
  struct Remembered {
    TDateTime value = 0;
    std::u16string text;
  };
  static std::array<Remembered, 4> remembered;
  static std::size_t next = 0;
  for (const Remembered& entry : remembered) {
    if (!entry.text.empty() && entry.value == value) return entry.text;
  }
  Remembered& entry = remembered[next];
  next = (next + 1) % remembered.size();
  entry = {value, platform::FormatShortDateTime(value)};
  return entry.text;
}

std::u16string SummaryDateTimeText(TDateTime value) {
  return platform::FormatShortDateLongTime(value);
}

std::u16string AttributeText(std::uint32_t attributes) {
  static constexpr std::array<std::pair<std::uint32_t, char16_t>, 6> kLetters{{
      {platform::kAttrReadOnly, u'R'},
      {platform::kAttrHidden, u'H'},
      {platform::kAttrArchive, u'A'},
      {platform::kAttrSystem, u'S'},
      {platform::kAttrCompressed, u'C'},
      {platform::kAttrNotContentIndexed, u'I'},
  }};
  std::u16string text;
  for (const auto& [bit, letter] : kLetters) text += (attributes & bit) != 0 ? letter : u'-';
  return text;
}

}  // namespace stampwise

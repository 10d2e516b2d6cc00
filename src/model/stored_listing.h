#pragma once
// Every stored setting by the name it is stored (and set with --set) under, with its value as
// text: made from the tables of stored_values.h, so that no setting is ever left out.
#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "model/choice_lists.h"
#include "model/records.h"
#include "model/stored_values.h"

namespace stampwise {

enum class StoredKind { TriState, Flag, Integer, Date, Text };

struct StoredSetting {
  std::u16string path;  // "File Settings\Hidden", "File Settings\List\List0"
  StoredKind kind;
  CodeList codes;        // for an integer that holds a code of a choice list
  std::u16string value;  // written as SetStoredValue takes it
};

// In the order the store writes them: file, folder and global settings, each group's name
// patterns after its values.
std::vector<StoredSetting> ListStoredSettings(const TSettings& settings, const TFolder& folders,
                                              const TFile& files);

// The names (GROUP\NAME) nearest to a mistyped one, nearest first; none when nothing is near.
std::vector<std::u16string> NearestStoredNames(std::u16string_view path);

// A date as the store's text form takes it: "YYYY-MM-DD HH:MM:SS".
std::u16string StoredDateText(TDateTime value);
// The same text in UTF-8 (it is ASCII), as the console prints it.
std::string StoredDateUtf8(TDateTime value);

// That text in place, for a line that is put together item after item.
class StoredDateChars {
 public:
  void Put(char c) { chars_[size_++] = c; }
  [[nodiscard]] std::string_view View() const { return {chars_.data(), size_}; }

 private:
  // Six parts of an int each, with a sign, and five separators.
  static constexpr std::size_t kMost = 6 * (std::numeric_limits<int>::digits10 + 2) + 5;
  std::array<char, kMost> chars_{};
  std::size_t size_ = 0;
};
StoredDateChars StoredDateUtf8Chars(TDateTime value);

}  // namespace stampwise

#pragma once
// A user's pattern for the date in file names: YYYY, MM, DD, hh, mm, ss stand for their digits,
// "*" for any run of characters, every other character for itself (the letters a to z also for
// their capitals). A single field letter is a plain letter, and so is a run inside a word
// ("Summer", "Session").
#include <optional>
#include <string_view>
#include <vector>

#include "engine/date_shape.h"
#include "engine/file_name_date.h"

namespace stampwise {

class NameDatePattern {
 public:
  // Throws EInvalidDatePattern for a malformed pattern.
  explicit NameDatePattern(std::u16string_view text);

  // The date when the pattern matches the whole name; its years are those a file stamp can hold.
  [[nodiscard]] std::optional<FileNameDate> Match(std::u16string_view name) const;

 private:
  [[nodiscard]] bool MatchRuns(std::u16string_view name, FieldValues& values) const;

  // The parts of the pattern between its "*" runs, each its own copy so that a copied pattern
  // refers to nothing of the original; the first and the last are tied to the name's ends unless
  // the pattern begins or ends with "*".
  std::vector<Shape> runs_;
  bool opens_with_any_ = false;
  bool closes_with_any_ = false;
};

}  // namespace stampwise

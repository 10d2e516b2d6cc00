#include "engine/name_date_pattern.h"

#include <span>

namespace stampwise {

namespace {

// The years of the earliest and the latest stamp a file can hold.
constexpr YearRange kStampYears{1601, 9999};

bool IsAnyRun(const ShapeElement& element) { return element.kind == ShapeElement::Kind::kAnyRun; }

// "*" takes whole characters: the run after it never begins with the second half of a pair of
// code units, which a lone one in the pattern (an undecodable byte) would otherwise match.
bool SplitsCharacter(std::u16string_view text, std::size_t position) {
  return position > 0 && position < text.size() && text[position - 1] >= 0xD800 &&
         text[position - 1] <= 0xDBFF && text[position] >= 0xDC00 && text[position] <= 0xDFFF;
}

}  // namespace

NameDatePattern::NameDatePattern(std::u16string_view text) {
  const Shape shape = ParseShape(text, ShapeNotation::kUserPattern);
  opens_with_any_ = IsAnyRun(shape.front());
  closes_with_any_ = IsAnyRun(shape.back());
  auto run_begin = shape.begin();
  for (auto it = shape.begin(); it != shape.end(); ++it) {
    if (!IsAnyRun(*it)) continue;
    if (it != run_begin) runs_.emplace_back(run_begin, it);
    run_begin = it + 1;
  }
  if (run_begin != shape.end()) runs_.emplace_back(run_begin, shape.end());
}

std::optional<FileNameDate> NameDatePattern::Match(std::u16string_view name) const {
  FieldValues values;
  if (!MatchRuns(name, values)) return std::nullopt;
  return ReadDate(values, kStampYears, false);
}

// Every run takes a fixed number of characters, so taking each middle run at the first place it
// fits never loses a match that a later place would give: linear work per run.
bool NameDatePattern::MatchRuns(std::u16string_view name, FieldValues& values) const {
  std::size_t cursor = 0;
  std::size_t end = name.size();
  std::span<const Shape> middle(runs_);
  if (!opens_with_any_) {
    const Shape& first = middle.front();
    if (!FitsAt(first, name, 0, values)) return false;
    cursor = FixedLength(first);
    middle = middle.subspan(1);
    if (middle.empty() && !closes_with_any_) return cursor == name.size();
  }
  if (!closes_with_any_ && !middle.empty()) {
    const Shape& last = middle.back();
    const std::size_t length = FixedLength(last);
    if (length > end - cursor || SplitsCharacter(name, end - length) ||
        !FitsAt(last, name, end - length, values)) {
      return false;
    }
    end -= length;
    middle = middle.first(middle.size() - 1);
  }
  for (const Shape& run : middle) {
    const std::size_t length = FixedLength(run);
    while (true) {
      if (length > end - cursor) return false;
      if (!SplitsCharacter(name, cursor) && FitsAt(run, name, cursor, values)) break;
      ++cursor;
    }
    cursor += length;
  }
  return true;
}

}  // namespace stampwise

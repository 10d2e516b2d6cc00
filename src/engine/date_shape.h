#pragma once
// The notation in which date shapes of names are written: YYYY, MM, DD, hh, mm, ss (and fff, the
// milliseconds, in the built-in layouts) stand for their digits, "*" in a user pattern for any run
// of characters, and every other character for itself, the letters a to z also for their
// capitals.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_name_date.h"

namespace stampwise {

// A date pattern longer than any name, without YYYY, MM or DD, with a field twice, with mm, ss or
// fff but not the next larger field, or with a run of field letters that is no field ("YY").
class EInvalidDatePattern : public std::runtime_error {
 public:
  EInvalidDatePattern(std::u16string_view pattern, std::string_view reason);
  [[nodiscard]] const std::u16string& Pattern() const { return pattern_; }

 private:
  std::u16string pattern_;
};

enum class DateField : std::uint8_t { kYear, kMonth, kDay, kHour, kMinute, kSecond, kMillisecond };
inline constexpr std::size_t kDateFieldCount = 7;

struct ShapeElement {
  enum class Kind : std::uint8_t { kLiteral, kField, kAnyRun };
  Kind kind = Kind::kLiteral;
  char16_t literal = 0;
  DateField field = DateField::kYear;
};
using Shape = std::vector<ShapeElement>;

enum class ShapeNotation : std::uint8_t {
  kLayout,       // fff is a field; "*" stands for itself
  kUserPattern,  // "*" is any run; f is a letter, so that words such as "Staff" stay plain text
};

// Throws EInvalidDatePattern.
[[nodiscard]] Shape ParseShape(std::u16string_view text, ShapeNotation notation);

// The number read into each field that a shape holds.
using FieldValues = std::array<std::optional<int>, kDateFieldCount>;

// Characters taken by a run of elements without "*".
[[nodiscard]] std::size_t FixedLength(std::span<const ShapeElement> run);

// Whether a run of elements without "*" fits text from position at; its fields go into values.
[[nodiscard]] bool FitsAt(std::span<const ShapeElement> run, std::u16string_view text,
                          std::size_t at, FieldValues& values);

struct YearRange {
  int first = 0;
  int last = 0;
};

// The date and time of the values; nothing when they make no valid one within years.
[[nodiscard]] std::optional<FileNameDate> ReadDate(const FieldValues& values, YearRange years,
                                                   bool utc);

}  // namespace stampwise

/*
 * Wraps a day count so that one range of numbers, those below kFirstValid, stands for a missing
 * date. A default-made value is missing. The comparisons treat missing values as equal to each
 * other and as unordered against real dates, whatever number they hold.
 */
#pragma once
// A date value of the EXIF containers; values before 0001-01-01 mean missing or invalid.
#include "platform/calendar.h"

namespace stampwise {

class TDateTimeTagValue {
 public:
  TDateTimeTagValue() : value_(kCreatedMissing) {}
  TDateTimeTagValue(TDateTime value) : value_(value) {}  // NOLINT: converts like the day count

  static TDateTimeTagValue CreateMissingOrInvalid() { return TDateTimeTagValue(kCreatedMissing); }
  [[nodiscard]] bool MissingOrInvalid() const { return value_ < kFirstValid; }
  [[nodiscard]] TDateTime Value() const { return value_; }
  operator TDateTime() const { return value_; }  // NOLINT: converts like the day count

  friend bool operator==(TDateTimeTagValue a, TDateTimeTagValue b);
  friend bool operator<(TDateTimeTagValue a, TDateTimeTagValue b);
  friend bool operator>(TDateTimeTagValue a, TDateTimeTagValue b) { return b < a; }
  friend bool operator<=(TDateTimeTagValue a, TDateTimeTagValue b);
  friend bool operator>=(TDateTimeTagValue a, TDateTimeTagValue b) { return b <= a; }

 private:
  static constexpr TDateTime kFirstValid = -693593.0;  // 0001-01-01 00:00:00
  // Lies below kFirstValid, -700000 against -693593, which is what makes MissingOrInvalid() true
  // for it.
  static constexpr TDateTime kCreatedMissing = -700000.0;
  TDateTime value_;
};

inline bool operator==(TDateTimeTagValue a, TDateTimeTagValue b) {
  if (a.MissingOrInvalid() || b.MissingOrInvalid()) {
    return a.MissingOrInvalid() && b.MissingOrInvalid();
  }
  return a.value_ == b.value_;
}

// False as soon as one side is missing, so for a missing and a real date <, > and == are all
// false; test MissingOrInvalid() before sorting by it.
inline bool operator<(TDateTimeTagValue a, TDateTimeTagValue b) {
  if (a.MissingOrInvalid() || b.MissingOrInvalid()) return false;
  return a.value_ < b.value_;
}

inline bool operator<=(TDateTimeTagValue a, TDateTimeTagValue b) {
  if (a.MissingOrInvalid() || b.MissingOrInvalid()) {
    return a.MissingOrInvalid() && b.MissingOrInvalid();
  }
  return a.value_ <= b.value_;
}

}  // namespace stampwise

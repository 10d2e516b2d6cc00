#pragma once
// What the readers and in-place planners of the photo containers give back: facts or byte spans
// to overwrite at equal length, or a typed failure that leaves the file as it is.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "photo/byte_source.h"
#include "photo/errors.h"

namespace stampwise {

// New bytes for the same number of bytes at an absolute file offset.
struct TPatchSpan {
  std::uint64_t Offset = 0;
  std::vector<std::uint8_t> Bytes;
};

enum class TFormatFailureKind {
  NotThisFormat,   // the bytes do not begin as this container does
  Damaged,         // the container's structure is broken or contradicts itself
  Unsupported,     // a valid layout this code reads or writes no further (compressed XMP, ...)
  NoRoom,          // a new value would not fit where the old one lies
  DateOutOfRange,  // the field cannot hold the date (a version-0 box after 2040-02-06)
  Unreadable,      // the byte source could not read what it holds
};

struct TFormatFailure {
  TFormatFailureKind Kind = TFormatFailureKind::Damaged;
  std::string Reason;
};

// The exceptions the container code raises inside; callers see them as TFormatFailure.
using EDamagedContainer = ExifErrorOf<struct DamagedContainerKind>;
using EUnsupportedLayout = ExifErrorOf<struct UnsupportedLayoutKind>;
using ENotThisFormat = ExifErrorOf<struct NotThisFormatKind>;
using EDateOutOfRange = ExifErrorOf<struct DateOutOfRangeKind>;
using ENoRoomInPlace = ExifErrorOf<struct NoRoomInPlaceKind>;

// Classifies the exception being handled; call only inside a catch block.
[[nodiscard]] TFormatFailure CurrentFormatFailure();

template <class Value>
class [[nodiscard]] TFormatOutcome {
 public:
  TFormatOutcome(Value value) : state_(std::move(value)) {}  // NOLINT: a success converts
  TFormatOutcome(TFormatFailure failure) : state_(std::move(failure)) {}  // NOLINT: so does this

  [[nodiscard]] bool Ok() const { return std::holds_alternative<Value>(state_); }
  [[nodiscard]] const Value& Get() const { return std::get<Value>(state_); }
  [[nodiscard]] const TFormatFailure& Failure() const { return std::get<TFormatFailure>(state_); }

 private:
  std::variant<Value, TFormatFailure> state_;
};

// Runs a step that raises on bad input and gives its value or the failure it raised.
template <class Step>
[[nodiscard]] auto GuardFormatStep(Step&& step) -> TFormatOutcome<decltype(step())> {
  try {
    return step();
  } catch (...) {
    return CurrentFormatFailure();
  }
}

using TPatchPlan = std::vector<TPatchSpan>;
using TPatchOutcome = TFormatOutcome<TPatchPlan>;

// Sorts the spans by offset; raises EDamagedContainer when two overlap, as values that share
// their bytes in a damaged file would undo each other.
[[nodiscard]] TPatchPlan SortedPlan(TPatchPlan spans);

// Overwrites the planned bytes of a file held in memory; false, and nothing changed, when a span
// lies past its end.
[[nodiscard]] bool ApplyPatchPlan(std::span<std::uint8_t> file, const TPatchPlan& plan);

// A source as it reads once the plan is applied, so that a planner can read its own result back
// before anything is written.
class TPatchedSource final : public TByteSource {
 public:
  TPatchedSource(const TByteSource& base, const TPatchPlan& plan) : base_(base), plan_(plan) {}
  [[nodiscard]] std::uint64_t Size() const override { return base_.Size(); }
  [[nodiscard]] bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override;

 private:
  const TByteSource& base_;
  const TPatchPlan& plan_;
};

}  // namespace stampwise

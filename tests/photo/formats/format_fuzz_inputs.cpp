#include "format_fuzz_inputs.h"

#include <vector>

#include "photo/tiff_file_dates.h"

namespace stampwise::testing {
namespace {

constexpr TDateTime kDate = 44381.385416724537;  // 2021-07-04 09:15:00.005

// A broken promise of the code under test: crash, so the fuzzer keeps the input.
void Require(bool condition) {
  if (!condition) __builtin_trap();
}

bool HoldsDate(TDateTimeTagValue was, TDateTimeTagValue now) {
  if (was.MissingOrInvalid()) return now.MissingOrInvalid();
  return !now.MissingOrInvalid() && ToMilliseconds(now) / 1000 == ToMilliseconds(kDate) / 1000;
}

// Applies an image container's plan to a copy and reads the copy back: the present values hold
// the new date, the others stay missing.
template <class Read, class Plan>
void CheckImagePlan(std::span<const std::uint8_t> input, Read read, Plan plan) {
  const TMemoryByteSource source(input);
  const auto before = read(source);
  const TPatchOutcome planned = plan(source);
  if (!planned.Ok()) return;
  Require(before.Ok());
  std::vector<std::uint8_t> patched(input.begin(), input.end());
  Require(ApplyPatchPlan(patched, planned.Get()));
  const TMemoryByteSource patched_source(patched);
  const auto after = read(patched_source);
  Require(after.Ok());
  const TExifDates& was = before.Get().Exif;
  const TExifDates& now = after.Get().Exif;
  Require(HoldsDate(was.DateTimeOriginal, now.DateTimeOriginal));
  Require(HoldsDate(was.DateTimeDigitized, now.DateTimeDigitized));
  Require(HoldsDate(was.DateTime, now.DateTime));
  // Planned again on its own result, the patch changes nothing more.
  const TPatchOutcome again = plan(patched_source);
  Require(again.Ok());
  std::vector<std::uint8_t> twice = patched;
  Require(ApplyPatchPlan(twice, again.Get()) && twice == patched);
}

}  // namespace

void RunTiffFileInput(std::span<const std::uint8_t> input) {
  CheckImagePlan(
      input, [](const TByteSource& source) { return ReadTiffFileDates(source); },
      [](const TByteSource& source) { return PlanTiffFileDates(source, kDate); });
}

FormatInputRunner FormatRunnerFor(std::string_view target) {
  if (target == "fuzz_tiff_file") return RunTiffFileInput;
  return nullptr;
}

}  // namespace stampwise::testing

/*
 * Feeds one byte string at a time through the photo date code and checks with Require what must
 * hold for whatever input got that far. The container runners read the dates, plan a write of one
 * fixed date, patch a copy, read it back and plan once more; the image formats share
 * CheckImagePlan, while QuickTime has its own checks and shares only Patched. A refused plan ends
 * a check early and is a normal outcome, but an accepted one commits the code to all the later
 * conditions. The ISO text runner has no plan and checks a parse, format and parse again. The
 * table at the end ties each runner to its target name.
 */
#include "photo/formats/fuzz_inputs.h"

#include <string>
#include <vector>

#include "photo/byte_order.h"
#include "photo/heif_metadata.h"
#include "photo/iso_date_text.h"
#include "photo/png_chunks.h"
#include "photo/quicktime_dates.h"
#include "photo/tiff_file_dates.h"
#include "photo/webp_chunks.h"

namespace stampwise::testing {
namespace {

constexpr TDateTime kDate = 44381.385416724537;  // 2021-07-04 09:15:00.005
constexpr int kUtcOffset = 120;

// Compares whole seconds, since a file may have no place for the milliseconds: 09:15:00.000 and
// 09:15:00.005 both pass for kDate. A value that was missing or invalid must still be so, which
// catches a plan that writes where no date was.
bool HoldsDate(TDateTimeTagValue was, TDateTimeTagValue now) {
  if (was.MissingOrInvalid()) return now.MissingOrInvalid();
  return !now.MissingOrInvalid() && ToMilliseconds(now) / 1000 == ToMilliseconds(kDate) / 1000;
}

// Applies a plan to a copy of the input; the plan stays inside the file and changes nothing when
// planned again on its own result.
template <class Plan>
std::vector<std::uint8_t> Patched(std::span<const std::uint8_t> input, const TPatchPlan& plan,
                                  Plan plan_again) {
  // The patch goes to a copy because the callers still compare with what they read from the input.
  std::vector<std::uint8_t> patched(input.begin(), input.end());
  Require(ApplyPatchPlan(patched, plan));
  const TPatchOutcome again = plan_again(TMemoryByteSource(patched));
  Require(again.Ok());
  std::vector<std::uint8_t> twice = patched;
  // The second plan need not be empty; it may write the same bytes again. Comparing a patched copy
  // of the result with the result itself is what shows that nothing changes.
  Require(ApplyPatchPlan(twice, again.Get()) && twice == patched);
  return patched;
}

// An image container's plan, applied: the present values hold the new date, the others stay
// missing.
template <class Read, class Plan>
void CheckImagePlan(std::span<const std::uint8_t> input, Read read, Plan plan) {
  const TMemoryByteSource source(input);
  const auto before = read(source);
  const TPatchOutcome planned = plan(source);
  // Damaged or unsupported input ends here. Only once a plan is accepted must the reading before
  // it have worked too, so a planner that accepts what the reader refuses is caught.
  if (!planned.Ok()) return;
  Require(before.Ok());
  const std::vector<std::uint8_t> patched = Patched(input, planned.Get(), plan);
  const auto after = read(TMemoryByteSource(patched));
  Require(after.Ok());
  const TExifDates& was = before.Get().Exif;
  const TExifDates& now = after.Get().Exif;
  Require(HoldsDate(was.DateTimeOriginal, now.DateTimeOriginal));
  Require(HoldsDate(was.DateTimeDigitized, now.DateTimeDigitized));
  Require(HoldsDate(was.DateTime, now.DateTime));
}

}  // namespace

void RunTiffFileInput(std::span<const std::uint8_t> input) {
  CheckImagePlan(
      input, [](const TByteSource& source) { return ReadTiffFileDates(source); },
      [](const TByteSource& source) { return PlanTiffFileDates(source, kDate); });
}

void RunHeifInput(std::span<const std::uint8_t> input) {
  CheckImagePlan(
      input, [](const TByteSource& source) { return ReadHeifDates(source); },
      [](const TByteSource& source) { return PlanHeifDates(source, kDate); });
}

void RunPngInput(std::span<const std::uint8_t> input) {
  const auto read = [](const TByteSource& source) { return ReadPngDates(source); };
  const auto plan = [](const TByteSource& source) { return PlanPngDates(source, kDate); };
  // The input runs as it is first, so that wrong CRCs are tried as well.
  CheckImagePlan(input, read, plan);
  // Mutations almost never keep a CRC right; with each one made right again, they reach the
  // metadata inside the chunks too.
  const auto chunks = ReadPngChunks(TMemoryByteSource(input));
  if (!chunks.Ok()) return;
  std::vector<std::uint8_t> repaired(input.begin(), input.end());
  // The chunk offsets come from the input and stay right for the copy, as only the four CRC bytes
  // of each chunk change, never a length. A PNG CRC covers the type and the data, and is stored
  // big-endian.
  for (const TPngChunk& chunk : chunks.Get()) {
    const auto data = std::span(repaired).subspan(chunk.DataOffset(), chunk.Length);
    PutU32(repaired.data() + chunk.CrcOffset(), PngChunkCrc(chunk.Type, data),
           TEndianness::BigEndian);
  }
  CheckImagePlan(repaired, read, plan);
}

void RunWebpInput(std::span<const std::uint8_t> input) {
  CheckImagePlan(
      input, [](const TByteSource& source) { return ReadWebpDates(source); },
      [](const TByteSource& source) { return PlanWebpDates(source, kDate); });
}

void RunQuickTimeInput(std::span<const std::uint8_t> input) {
  const TMemoryByteSource source(input);
  const auto before = ReadQuickTimeDates(source);
  const auto plan = [](const TByteSource& file) {
    return PlanQuickTimeDates(file, {kDate, kUtcOffset});
  };
  const TPatchOutcome planned = plan(source);
  if (!planned.Ok()) return;
  Require(before.Ok());
  const std::vector<std::uint8_t> patched = Patched(input, planned.Get(), plan);
  const auto after = ReadQuickTimeDates(TMemoryByteSource(patched));
  Require(after.Ok());
  // Movie times count in UTC, while kDate is wall time 120 minutes ahead: 09:15:00 less 120 *
  // 60000 ms gives 07:15:00.
  const auto seconds =
      UtcToMovieTime(FromMilliseconds(ToMilliseconds(kDate) - std::int64_t{kUtcOffset} * 60000));
  Require(after.Get().Headers.size() == before.Get().Headers.size());
  // A time of 0 was never set and stays so; every other one takes the new date.
  const auto expected = [&](std::uint64_t was) { return was == 0 ? 0 : *seconds; };
  // Headers are matched by index, which the equal counts checked above make possible.
  for (std::size_t i = 0; i < after.Get().Headers.size(); ++i) {
    const TMovieHeaderTimes& was = before.Get().Headers[i];
    const TMovieHeaderTimes& now = after.Get().Headers[i];
    Require(now.Created == expected(was.Created) && now.Modified == expected(was.Modified));
  }
  Require(after.Get().Texts.size() == before.Get().Texts.size());
  for (std::size_t i = 0; i < after.Get().Texts.size(); ++i) {
    const TQuickTimeDateText& was = before.Get().Texts[i];
    const TQuickTimeDateText& now = after.Get().Texts[i];
    Require(now.Text.size() == was.Text.size());
    // A text that was parsed must still parse in the same form; one that was not understood must
    // be left byte for byte.
    Require(was.Parsed ? now.Parsed && now.Parsed->Form == was.Parsed->Form : now.Text == was.Text);
  }
}

void RunIsoDateInput(std::span<const std::uint8_t> input) {
  const std::string text(input.begin(), input.end());
  const auto parsed = ParseIsoDateText(text);
  if (!parsed) return;
  const auto wall = EncodeDateTime(parsed->Wall);
  // Whatever the parser accepts must be a real calendar time, so a failure to encode it is an
  // error and not a reason to stop.
  Require(wall.has_value());
  // A text without a zone gets offset 0, which does not matter to a form that writes no zone.
  const int offset = parsed->UtcOffsetMinutes.value_or(0);
  const auto written = FormatIsoDateText(parsed->Form, *wall, offset);
  // A text in UTC near the first or last year may not be able to say its own moment again.
  if (!written) return;
  Require(written->size() == text.size());
  const auto again = ParseIsoDateText(*written);
  Require(again && again->Form == parsed->Form &&
          again->UtcOffsetMinutes == parsed->UtcOffsetMinutes);
  Require(again->Wall.year == parsed->Wall.year && again->Wall.second == parsed->Wall.second);
}

std::span<const FuzzTarget> PhotoFormatFuzzTargets() {
  // The array is static, so the returned span stays valid after the call.
  static constexpr FuzzTarget kTargets[] = {{"fuzz_tiff_file", RunTiffFileInput},
                                            {"fuzz_heif", RunHeifInput},
                                            {"fuzz_png", RunPngInput},
                                            {"fuzz_webp", RunWebpInput},
                                            {"fuzz_quicktime", RunQuickTimeInput},
                                            {"fuzz_iso_date", RunIsoDateInput}};
  return kTargets;
}

}  // namespace stampwise::testing

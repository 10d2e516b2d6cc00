/*
 * Checks, applies and previews plans of equal-length overwrites, and turns exceptions into typed
 * failures. SortedPlan puts the spans in file order and rejects overlaps, ApplyPatchPlan copies
 * them into memory, and TPatchedSource lays them over what it reads without changing the base.
 */
#include "photo/patch_plan.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace stampwise {

TFormatFailure CurrentFormatFailure() {
  using enum TFormatFailureKind;
  try {
    // Rethrows the exception being handled so that the handlers can sort it by type. The first
    // match wins, so the general ExifError has to stay after the specific kinds; a type without a
    // handler passes on to the caller.
    throw;
  } catch (const ENotThisFormat& error) {
    return {NotThisFormat, error.what()};
  } catch (const EUnsupportedLayout& error) {
    return {Unsupported, error.what()};
  } catch (const EIllegalEditOfExifData& error) {
    return {NoRoom, error.what()};
  } catch (const ENoRoomInPlace& error) {
    return {NoRoom, error.what()};
  } catch (const EDateOutOfRange& error) {
    return {DateOutOfRange, error.what()};
  } catch (const EFileError& error) {
    return {Unreadable, error.what()};
  } catch (const ExifError& error) {
    // Read past the end, a bad TIFF header, an XMP packet that does not parse, ...
    return {Damaged, error.what()};
  } catch (const std::length_error&) {
    return {Damaged, "The metadata is too large to be read"};
  } catch (const std::bad_alloc&) {
    return {Damaged, "The metadata is too large to be read"};
  }
}

TPatchPlan SortedPlan(TPatchPlan spans) {
  std::sort(spans.begin(), spans.end(),
            [](const TPatchSpan& a, const TPatchSpan& b) { return a.Offset < b.Offset; });
  // Once sorted, comparing neighbours is enough. Four bytes at 10 end at 14: a next span at 14
  // passes, one at 13 raises.
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const TPatchSpan& before = spans[i - 1];
    if (before.Offset + before.Bytes.size() > spans[i].Offset) {
      throw EDamagedContainer("Two values of the file share their bytes");
    }
  }
  return spans;
}

bool ApplyPatchPlan(std::span<std::uint8_t> file, const TPatchPlan& plan) {
  // All spans are checked before the first copy, so a refusal changes nothing. Offset is compared
  // first so that the subtraction cannot wrap.
  const bool fits = std::all_of(plan.begin(), plan.end(), [&](const TPatchSpan& span) {
    return span.Offset <= file.size() && file.size() - span.Offset >= span.Bytes.size();
  });
  if (!fits) return false;
  for (const TPatchSpan& span : plan) {
    std::copy(span.Bytes.begin(), span.Bytes.end(),
              file.begin() + static_cast<std::ptrdiff_t>(span.Offset));
  }
  return true;
}

bool TPatchedSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  if (!base_.ReadAt(offset, into)) return false;
  const std::uint64_t end = offset + into.size();
  for (const TPatchSpan& span : plan_) {
    const std::uint64_t span_end = span.Offset + span.Bytes.size();
    if (span_end <= offset || span.Offset >= end) continue;
    // Reading 10 bytes at 100 with an 8-byte span at 105 gives from 105 and to 110: the span's
    // first 5 bytes land at into[5].
    const std::uint64_t from = std::max(offset, span.Offset);
    const std::uint64_t to = std::min(end, span_end);
    std::copy(span.Bytes.begin() + static_cast<std::ptrdiff_t>(from - span.Offset),
              span.Bytes.begin() + static_cast<std::ptrdiff_t>(to - span.Offset),
              into.begin() + static_cast<std::ptrdiff_t>(from - offset));
  }
  return true;
}

}  // namespace stampwise

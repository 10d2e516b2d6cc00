/*
 * Converts between a video's own date fields and local photo dates, going through UTC wherever an
 * offset or a movie header time is involved.
 */
#include "engine/video_date.h"

#include "engine/stamp_conversion.h"

namespace stampwise {
namespace {

constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::int64_t kMillisecondsPerMinute = 60'000;

std::int64_t FileTimeEpoch() { return ToMilliseconds(*EncodeDate(1601, 1, 1)); }

// Without an offset the wall time is taken as local already. With one, 12:00 at +120 minutes
// becomes 10:00 UTC, then local time.
std::optional<TDateTime> CreationKeyDate(const TIsoDateText& text) {
  const auto wall = EncodeDateTime(text.Wall);
  if (!wall || !text.UtcOffsetMinutes) return wall;
  return UTCDayCountToLocalDT(
      FromMilliseconds(ToMilliseconds(*wall) - *text.UtcOffsetMinutes * kMillisecondsPerMinute));
}

}  // namespace

std::optional<TDateTime> VideoPhotoDate(const TVideoDates& dates) {
  if (const TQuickTimeDateText* key = dates.CreationDate()) return CreationKeyDate(*key->Parsed);
  const TMovieHeaderTimes* header = dates.MovieHeader();
  if (!header || header->Created == 0) return std::nullopt;
  return UTCDayCountToLocalDT(MovieTimeToUtc(header->Created));
}

std::optional<TVideoDate> VideoDateOf(TDateTime local) {
  const auto utc = LocalDTToUTC(local);
  if (!utc) return std::nullopt;
  // The conversion counts 100 ns ticks from 1601; adding that epoch puts both times on one
  // millisecond scale.
  const std::int64_t utc_milliseconds =
      static_cast<std::int64_t>(*utc / kTicksPerMillisecond) + FileTimeEpoch();
  // The offset of the whole second the conversion took, so that the milliseconds do not count.
  const std::int64_t local_second = ToMilliseconds(local) - ToMilliseconds(local) % 1000;
  // Division drops the fraction: at UTC-5, 250 stray milliseconds would give -299 minutes, not
  // -300.
  const auto offset = (local_second - utc_milliseconds) / kMillisecondsPerMinute;
  return TVideoDate{local, static_cast<int>(offset)};
}

}  // namespace stampwise

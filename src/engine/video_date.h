#pragma once
// The photo date of a video, in local time as the stamps are: the creation-date key when the
// video has one, else the creation time of its movie header; and a new photo date as the
// video's fields take it. Both convert through the platform's time-zone rules of the date
// itself.
#include <optional>

#include "photo/quicktime_dates.h"
#include "platform/calendar.h"

namespace stampwise {

// Nullopt when neither gives a date. A movie header time of 0 is no date: writers leave it so
// when they know none (ffmpeg without creation_time), and it would read as 1904-01-01.
[[nodiscard]] std::optional<TDateTime> VideoPhotoDate(const TVideoDates& dates);

// The local date with the offset from UTC that the local zone has then; nullopt when the date
// cannot be converted.
[[nodiscard]] std::optional<TVideoDate> VideoDateOf(TDateTime local);

}  // namespace stampwise

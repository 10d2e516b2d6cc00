#pragma once
// MP4, MOV, M4V and 3GP files (ISO/IEC 14496-12 and the QuickTime file format): the creation and
// modification times of mvhd, of each tkhd and of each mdhd; QuickTime's creation-date key
// (com.apple.quicktime.creationdate, through moov/meta's keys and ilst); the ©day item (in an
// item list, or as a QuickTime user-data text) and the user-data date box. Read through a byte
// source, which reads the boxes' headers and the metadata boxes only, wherever moov lies (often
// after mdat), and patched in place; the media data is never read.
//
// Conversions, left to the caller: the header times count seconds since 1904-01-01 00:00:00 UTC
// (MovieTimeToUtc gives the UTC day count; the caller converts it to local time with the time
// zone rules of that date). A creation-date text says a wall time and, mostly, the UTC offset of
// its zone. The caller takes the photo date from the creation-date key when there is one, from
// mvhd otherwise. A write gives every header the UTC moment of the new local date, and every
// date text the new date in the text's own form: its wall time with the new offset, or the UTC
// time for a text in UTC, or the wall time alone for a text without a zone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "photo/byte_source.h"
#include "photo/iso_date_text.h"
#include "photo/isobmff_boxes.h"
#include "photo/patch_plan.h"

namespace stampwise {

inline constexpr TFourCC kBoxMovie = FourCC("moov");
inline constexpr TFourCC kBoxMovieHeader = FourCC("mvhd");
inline constexpr TFourCC kBoxTrackHeader = FourCC("tkhd");
inline constexpr TFourCC kBoxMediaHeader = FourCC("mdhd");
inline constexpr std::string_view kCreationDateKey = "com.apple.quicktime.creationdate";

// The latest time a version-0 header holds: 2040-02-06 06:28:15 UTC.
inline constexpr std::uint64_t kLatestVersion0Time = 0xFFFFFFFF;

struct TMovieHeaderTimes {
  TFourCC Box = 0;            // mvhd, tkhd or mdhd
  std::uint8_t Version = 0;   // 0: 32-bit times; 1: 64-bit
  std::uint64_t Offset = 0;   // of the creation time, which the modification time follows
  std::uint64_t Created = 0;  // seconds since 1904-01-01 UTC; 0 often means not set
  std::uint64_t Modified = 0;
};

enum class TQuickTimeTextKind {
  CreationDateKey,  // com.apple.quicktime.creationdate
  ItemListDay,      // ©day of an item list
  UserDataDay,      // ©day as a QuickTime user-data text
  UserDataDate,     // the user-data date box
};

struct TQuickTimeDateText {
  TQuickTimeTextKind Kind = TQuickTimeTextKind::CreationDateKey;
  std::uint64_t Offset = 0;  // of the text
  std::string Text;
  std::optional<TIsoDateText> Parsed;  // nullopt for a text of another form, which stays as it is
};

struct TVideoDates {
  std::vector<TMovieHeaderTimes> Headers;  // in file order
  std::vector<TQuickTimeDateText> Texts;
  [[nodiscard]] const TMovieHeaderTimes* MovieHeader() const;
  // The first creation-date key that reads as a date.
  [[nodiscard]] const TQuickTimeDateText* CreationDate() const;
};

// The new date of a video: a local time and its offset from UTC at that date, which the caller
// takes from the platform's time-zone rules.
struct TVideoDate {
  TDateTime Local = 0;
  int UtcOffsetMinutes = 0;  // local minus UTC
};

[[nodiscard]] TDateTime MovieTimeToUtc(std::uint64_t seconds);
// Whole seconds, the milliseconds dropped; nullopt before 1904.
[[nodiscard]] std::optional<std::uint64_t> UtcToMovieTime(TDateTime utc);

[[nodiscard]] TFormatOutcome<TVideoDates> ReadQuickTimeDates(const TByteSource& file);

// Every header time that is set and every date text becomes the new date; a header time of 0
// (not set) stays 0. A version-0 header and a date
// after 2040-02-06 06:28:15 UTC fail as out of range; so does a date before 1904.
[[nodiscard]] TPatchOutcome PlanQuickTimeDates(const TByteSource& file, const TVideoDate& date);

}  // namespace stampwise

/*
 * Converts Exif date tags to date-time values and back, updating the matching XMP property on
 * writes. The public getters and setters only name their tags and schema; ReadDate and WriteDate
 * do the work. A date is spread over two tags: a text down to the second, and its fraction, which
 * is looked up in the EXIF sub-directory even for DateTime, whose text sits in esGeneral. Reading
 * consults the tags alone, not the XMP packet.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "photo/exif_data.h"
#include "photo/field_types.h"
#include "photo/xmp_dates.h"

namespace stampwise {
namespace {

// Empty text, signs and blanks give nullopt rather than 0. The result is an int, so callers pass
// short pieces, four characters at most here.
std::optional<int> Digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The text of an ASCII tag without the last byte when that is a terminator, blank or control.
std::string MainText(const TExifTag* tag) {
  if (!tag || tag->DataType != kTiffAscii || tag->ElementCount < 1) return {};
  std::string text = tag->AsText();
  if (!text.empty() && static_cast<unsigned char>(text.back()) < 33) text.pop_back();
  return text;
}

// Works by fixed positions in the 19 characters of YYYY:MM:DD hh:mm:ss, with the month at 5 and
// the seconds at 17. A month of 13 still passes here; ReadDate leaves ranges to EncodeDateTime,
// which may return no value.
std::optional<CalendarTime> ParseExifDate(std::string_view text) {
  if (text.size() != 19 || text[4] != ':' || text[7] != ':') return std::nullopt;
  const auto year = Digits(text.substr(0, 4));
  const auto month = Digits(text.substr(5, 2));
  const auto day = Digits(text.substr(8, 2));
  const auto hour = Digits(text.substr(11, 2));
  const auto minute = Digits(text.substr(14, 2));
  const auto second = Digits(text.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return CalendarTime{*year, *month, *day, *hour, *minute, *second, 0};
}

// Treats the digits as a decimal fraction: the last element counts as the terminator, three digits
// at most are used, and zeros fill up on the right. "5" with its terminator has a count of 2 and
// gives 500 ms, while "1234" is cut to 123. A missing tag or a non-digit gives 0, so the date
// itself stays valid.
int SubSecondMilliseconds(const TExifTag* tag) {
  if (!tag || tag->DataType != kTiffAscii || tag->ElementCount <= 1) return 0;
  const std::size_t used =
      std::min<std::size_t>(static_cast<std::size_t>(tag->ElementCount) - 1, 3);
  std::string digits(tag->Data.begin(), tag->Data.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(used, tag->Data.size())));
  digits.resize(3, '0');
  return Digits(digits).value_or(0);
}

struct DateTexts {
  std::string main;
  std::string sub_second;
  std::string xmp;
};

DateTexts FormatDate(TDateTime value) {
  const CalendarTime time = DecodeDateTime(value);
  char main[64];
  char sub_second[16];
  std::snprintf(main, sizeof main, "%.4d:%.2d:%.2d %.2d:%.2d:%.2d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  std::snprintf(sub_second, sizeof sub_second, "%.3d", time.millisecond);
  DateTexts texts{main, sub_second, XmpDateText(value)};
  // Stored as 19 blanks, a zero value has no colons for ParseExifDate to find and reads back as
  // missing.
  if (value == 0.0) texts.main.assign(19, ' ');
  return texts;
}

}  // namespace

TDateTimeTagValue TCustomExifData::ReadDate(TExifSectionKind section, std::uint16_t main_id,
                                            std::uint16_t sub_second_id) const {
  const auto parsed = ParseExifDate(MainText(Section(section).Find(main_id)));
  if (!parsed) return TDateTimeTagValue::CreateMissingOrInvalid();
  CalendarTime time = *parsed;
  time.millisecond = SubSecondMilliseconds(Section(esDetails).Find(sub_second_id));
  const auto value = EncodeDateTime(time);
  return value ? TDateTimeTagValue(*value) : TDateTimeTagValue::CreateMissingOrInvalid();
}

void TCustomExifData::WriteDate(TExifSectionKind section, std::uint16_t main_id,
                                std::uint16_t sub_second_id, const XmpSchema& schema,
                                std::string_view property, TDateTimeTagValue value) {
  TExifSection& details = Section(esDetails);
  TExifSection& main_section = Section(section);
  // Both tags go together, so that no fraction stays behind without its date.
  if (value.MissingOrInvalid()) {
    main_section.Remove(main_id);
    details.Remove(sub_second_id);
    XMPPacket().UpdateProperty(schema, property, std::nullopt, XMPWritePolicy);
    return;
  }
  const DateTexts texts = FormatDate(value);
  // The placeholder, sized for three digits and a terminator, makes the lookup below succeed.
  // Without AlwaysWritePreciseTimes, a fraction is refreshed only where its tag already exists.
  if (!details.Find(sub_second_id) && AlwaysWritePreciseTimes) {
    details.SetValue(sub_second_id, kTiffAscii, 4, std::vector<std::uint8_t>(4, 0));
  }
  main_section.SetString(main_id, texts.main);
  if (details.Find(sub_second_id)) details.SetString(sub_second_id, texts.sub_second);
  XMPPacket().UpdateProperty(schema, property, texts.xmp, XMPWritePolicy);
}

TDateTimeTagValue TCustomExifData::DateTime() const {
  return ReadDate(esGeneral, kTagDateTime, kTagSubSecTime);
}

TDateTimeTagValue TCustomExifData::DateTimeOriginal() const {
  return ReadDate(esDetails, kTagDateTimeOriginal, kTagSubSecTimeOriginal);
}

TDateTimeTagValue TCustomExifData::DateTimeDigitized() const {
  return ReadDate(esDetails, kTagDateTimeDigitized, kTagSubSecTimeDigitized);
}

void TCustomExifData::SetDateTime(TDateTimeTagValue value) {
  WriteDate(esGeneral, kTagDateTime, kTagSubSecTime, kXmpTiffSchema, "DateTime", value);
}

void TCustomExifData::SetDateTimeOriginal(TDateTimeTagValue value) {
  WriteDate(esDetails, kTagDateTimeOriginal, kTagSubSecTimeOriginal, kXmpExifSchema,
            "DateTimeOriginal", value);
}

void TCustomExifData::SetDateTimeDigitized(TDateTimeTagValue value) {
  WriteDate(esDetails, kTagDateTimeDigitized, kTagSubSecTimeDigitized, kXmpExifSchema,
            "DateTimeDigitized", value);
}

}  // namespace stampwise

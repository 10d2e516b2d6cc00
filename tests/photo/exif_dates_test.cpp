/*
 * Checks how TExifData reads, writes and removes its date tags, and which kinds of content it
 * loads. Most date tests build a small TIFF block with LoadDetails, which wraps it in a real JPEG
 * and loads it, so they pass through the whole reading path. The loading tests use CameraTiff for
 * a layout with all sections. Setters act on the container in memory, and the results are read
 * back from the same object.
 */
#include <gtest/gtest.h>

#include "composer.h"
#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/field_types.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::ComposedEntry;
using testing::ExifSegment;
using testing::MakeJpeg;
using testing::TiffComposer;

// The result is dereferenced unchecked, so the arguments must form a valid date and time.
TDateTime At(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
  return *EncodeDateTime({year, month, day, hour, minute, second, ms});
}

// A container loaded from a JPEG whose EXIF sub-directory holds the given entries.
std::unique_ptr<TExifData> LoadDetails(const std::vector<ComposedEntry>& entries,
                                       TEndianness order = TEndianness::SmallEndian) {
  TiffComposer tiff(order);
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, 34665, exif);
  for (const ComposedEntry& entry : entries) tiff.Add(exif, entry);
  auto data = std::make_unique<TExifData>();
  // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(data->LoadFromStream(MakeJpeg({ExifSegment(tiff.Build())})));
  return data;
}

// Adds no terminator, unlike TiffComposer::Ascii: the count is the length of the text as given, so
// a stored NUL must be part of it. This lets the tests leave it out.
ComposedEntry AsciiEntry(std::uint16_t id, std::string_view text) {
  return {id, kTiffAscii, static_cast<std::uint32_t>(text.size()), testing::ToBytes(text)};
}

TEST(ExifDates, ReadingTheMainText) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text;  // the bytes as stored
    std::optional<TDateTime> expected;
  };
  // The terminator may be absent or replaced by a space, and a T may stand between date and time.
  // Dashes in the date, blank or zero dates, a missing seconds part, hour 24 and 29 February in a
  // year that is not a leap year all read as missing.
  const Case cases[] = {
      {"2021:07:04 09:15:00\0"sv, At(2021, 7, 4, 9, 15, 0)},
      {"2021:07:04 09:15:00"sv, At(2021, 7, 4, 9, 15, 0)},
      {"2021:07:04 09:15:00 "sv, At(2021, 7, 4, 9, 15, 0)},
      {"2021:07:04T09:15:00\0"sv, At(2021, 7, 4, 9, 15, 0)},
      {"0000:00:00 00:00:00\0"sv, std::nullopt},
      {"                   \0"sv, std::nullopt},
      {"2021-07-04 09:15:00\0"sv, std::nullopt},
      {"2021:02:29 09:15:00\0"sv, std::nullopt},
      {"2021:07:04 24:00:00\0"sv, std::nullopt},
      {"2021:07:04 09:15\0"sv, std::nullopt},
      {"\0"sv, std::nullopt},
      {""sv, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto data = LoadDetails({AsciiEntry(kTagDateTimeOriginal, c.text)});
    const TDateTimeTagValue value = data->DateTimeOriginal();
    if (c.expected) {
      EXPECT_EQ(value.Value(), *c.expected);
    } else {
      EXPECT_TRUE(value.MissingOrInvalid());
    }
  }
}

TEST(ExifDates, AMainTagOfAnotherTypeIsMissing) {
  const auto data = LoadDetails(
      {{kTagDateTimeOriginal, kTiffUndefined, 20, testing::ToBytes("2021:07:04 09:15:00")}});
  EXPECT_TRUE(data->DateTimeOriginal().MissingOrInvalid());
}

TEST(ExifDates, SubSecondsAddMilliseconds) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view sub_seconds;
    int milliseconds;
  };
  // The digits are a decimal fraction of a second, so "5" is 500 ms and "007" is 7 ms, and digits
  // after the third are dropped. Text that is not a number adds nothing, and neither does a digit
  // without its terminator, although the main date text is accepted without one.
  const Case cases[] = {{"5\0"sv, 500}, {"45\0"sv, 450}, {"123456\0"sv, 123},
                        {"ab\0"sv, 0},  {"5"sv, 0},      {"007\0"sv, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sub_seconds));
    const auto data = LoadDetails({AsciiEntry(kTagDateTimeOriginal, "2021:07:04 09:15:00\0"sv),
                                   AsciiEntry(kTagSubSecTimeOriginal, c.sub_seconds)});
    // Compares whole milliseconds, because the date is a floating-point day number whose last bits
    // may differ.
    EXPECT_EQ(ToMilliseconds(data->DateTimeOriginal()),
              ToMilliseconds(At(2021, 7, 4, 9, 15, 0, c.milliseconds)));
  }
}

// The marker text keeps an absent tag apart from one that holds an empty string.
std::string TagText(const TExifData& data, TExifSectionKind kind, std::uint16_t id) {
  const TExifTag* tag = data.Section(kind).Find(id);
  return tag ? tag->AsText() : "<none>";
}

TEST(ExifDates, WritingGivesTheExifTextAndSubSecondsWhereTheTagExists) {
  using namespace std::string_literals;
  auto data = LoadDetails({AsciiEntry(kTagDateTimeOriginal, "2000:01:01 00:00:00\0"s),
                           AsciiEntry(kTagSubSecTimeOriginal, "99\0"s),
                           AsciiEntry(kTagDateTimeDigitized, "2000:01:01 00:00:00\0"s)});
  // The 5 ms must come out as "005", since a bare "5" would read back as 500 ms. Only the original
  // date starts with a sub-second tag, so the digitized one must not gain any.
  const TDateTime date = At(2021, 7, 4, 9, 15, 0, 5);
  data->SetDateTimeOriginal(date);
  data->SetDateTimeDigitized(date);
  EXPECT_EQ(TagText(*data, esDetails, kTagDateTimeOriginal), "2021:07:04 09:15:00\0"s);
  EXPECT_EQ(TagText(*data, esDetails, kTagSubSecTimeOriginal), "005\0"s);
  EXPECT_EQ(TagText(*data, esDetails, kTagSubSecTimeDigitized), "<none>");
  // The 19 characters of the date and the terminator.
  EXPECT_EQ(data->Section(esDetails).Find(kTagDateTimeOriginal)->ElementCount, 20);
  EXPECT_EQ(ToMilliseconds(data->DateTimeOriginal()), ToMilliseconds(date));
  EXPECT_TRUE(data->Modified());
}

TEST(ExifDates, PreciseTimesCreateTheSubSecondTagOnlyWhenAsked) {
  using namespace std::string_literals;
  auto data = LoadDetails({AsciiEntry(kTagDateTimeDigitized, "2000:01:01 00:00:00\0"s)});
  // With this set, the sub-second tag is created even though the loaded data has none.
  data->AlwaysWritePreciseTimes = true;
  data->SetDateTimeDigitized(At(2021, 7, 4, 9, 15, 0, 250));
  EXPECT_EQ(TagText(*data, esDetails, kTagSubSecTimeDigitized), "250\0"s);
}

TEST(ExifDates, DayZeroIsStoredAsBlanksAndReadsAsMissing) {
  auto data =
      LoadDetails({AsciiEntry(kTagDateTimeOriginal, std::string("2000:01:01 00:00:00\0", 20))});
  // Zero is a valid day number for TDateTimeTagValue, but in the file it becomes 19 blanks and a
  // NUL. The tag stays, in contrast to setting a missing value, which removes it.
  data->SetDateTimeOriginal(0.0);
  EXPECT_EQ(TagText(*data, esDetails, kTagDateTimeOriginal), std::string(19, ' ') + '\0');
  EXPECT_TRUE(data->DateTimeOriginal().MissingOrInvalid());
}

TEST(ExifDates, MissingRemovesTheTagAndItsSubSeconds) {
  using namespace std::string_literals;
  auto data = LoadDetails({AsciiEntry(kTagDateTimeOriginal, "2000:01:01 00:00:00\0"s),
                           AsciiEntry(kTagSubSecTimeOriginal, "5\0"s)});
  data->SetDateTimeOriginal(TDateTimeTagValue::CreateMissingOrInvalid());
  EXPECT_EQ(data->Section(esDetails).Find(kTagDateTimeOriginal), nullptr);
  EXPECT_EQ(data->Section(esDetails).Find(kTagSubSecTimeOriginal), nullptr);
}

TEST(ExifDates, LoadingContainerAddsAMissingTag) {
  auto data = LoadDetails({});
  data->SetDateTime(At(2021, 7, 4, 9, 15, 0));
  EXPECT_EQ(data->DateTime().Value(), At(2021, 7, 4, 9, 15, 0));
  EXPECT_THROW(data->Section(esGeneral).SetString(271, "Caf\xC3\xA9"), ENotOnlyASCIIError);
  try {
    // Relies on SetDateTime above having created the tag, so this second attempt with the same id
    // has to throw.
    data->Section(esGeneral).Add(kTagDateTime, kTiffAscii, 20);
    FAIL() << "no exception";
  } catch (const ETagAlreadyExists& error) {
    EXPECT_STREQ(error.what(), "Tag with ID of \"306\" already exists in section");
  }
}

TEST(ExifLoad, ContentKinds) {
  TExifData data;
  EXPECT_TRUE(data.LoadFromStream(MakeJpeg({})));
  EXPECT_FALSE(data.FoundExifBlock());
  EXPECT_TRUE(data.DateTimeOriginal().MissingOrInvalid());
  // The eight bytes are the PNG signature. An unsupported format returns false and leaves the
  // container empty, whereas a JPEG without EXIF data loads and merely has no block.
  EXPECT_FALSE(data.LoadFromStream(Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}));
  EXPECT_TRUE(data.Empty());
  const Bytes tiff = testing::CameraTiff(TEndianness::BigEndian).Build();
  EXPECT_TRUE(data.LoadFromStream(tiff));
  // The 250 ms come from the sub-second text "25" that CameraTiff stores.
  EXPECT_EQ(data.DateTimeOriginal().Value(), At(2019, 5, 6, 7, 8, 9, 250));
}

TEST(ExifLoad, CameraLayoutFillsEverySection) {
  for (const TEndianness order : {TEndianness::SmallEndian, TEndianness::BigEndian}) {
    TExifData data;
    ASSERT_TRUE(data.LoadFromStream(MakeJpeg({ExifSegment(testing::CameraTiff(order).Build())})));
    EXPECT_EQ(data.Endianness(), order);
    // The position of the TIFF header in the file: FF D8, then the segment's marker and length,
    // then the six-byte EXIF header, 12 in all.
    EXPECT_EQ(data.OffsetBase(), 2u + 4u + 6u);
    EXPECT_FALSE(data.Section(esInterop).Empty());
    EXPECT_FALSE(data.Section(esGPS).Empty());
    EXPECT_FALSE(data.Section(esThumbnail).Empty());
    EXPECT_FALSE(data.Thumbnail().empty());
    EXPECT_EQ(data.DateTime().Value(), At(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(data.DateTimeDigitized().Value(), At(2019, 5, 6, 7, 8, 10));
    // Loading alone must not mark the data as modified.
    EXPECT_FALSE(data.Modified());
  }
}

TEST(ExifLoad, OnlyTheFirstExifBlockIsRead) {
  TiffComposer second;
  // A different date in the second block shows which one was read: the result must still be the
  // 2020 date from the first.
  second.Ascii(0, kTagDateTime, "1999:01:01 00:00:00");
  TExifData data;
  ASSERT_TRUE(data.LoadFromStream(
      MakeJpeg({ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build()),
                ExifSegment(second.Build())})));
  EXPECT_EQ(data.DateTime().Value(), At(2020, 1, 2, 3, 4, 5));
}

}  // namespace
}  // namespace stampwise

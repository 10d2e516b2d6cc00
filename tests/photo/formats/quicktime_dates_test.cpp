// MP4, MOV, M4V and 3GP: the header times, the creation-date key and the ©day texts of files
// that ffmpeg and exiftool make are patched in place and read back by exiftool and ffprobe, every
// media packet unchanged; 64-bit boxes, the 2040 limit of version-0 boxes and damage.
#include "photo/quicktime_dates.h"

#include <gtest/gtest.h>

#include "composer.h"
#include "external_tools.h"
#include "heif_composer.h"
#include "plan_cases.h"
#include "support/temp_dir.h"
#include "wide_boxes.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::Quoted;
using testing::RunTool;

// The new date: 2021-07-04 09:15:00.005 at UTC+2, 07:15:00 UTC (testing::ExpectedVideoTimes).
TVideoDate NewDate() { return {testing::ToolTestDate(), 120}; }

// The creation time here is the value that the tests assert before patching, so the two have to
// change together. The trailing space matters, because Make appends the fixture's own options
// directly.
constexpr const char* kSource =
    "-f lavfi -i color=c=blue:s=16x16:d=0.2 -f lavfi -i sine=f=440:r=8000:d=0.2 -t 0.2 "
    "-metadata creation_time=2020-05-06T07:08:09Z -c:v mpeg4 -c:a aac ";
// The three texts name the same instant as kSource's creation time: 09:08:09 at +02:00 is 07:08:09
// UTC. QuickTimeUTC=1 makes exiftool take the header times as UTC instead of local time.
constexpr const char* kExiftoolTexts =
    "-api QuickTimeUTC=1 -Keys:CreationDate='2020:05:06 09:08:09+02:00' "
    "-ItemList:ContentCreateDate='2020:05:06 09:08:09+02:00' "
    "-UserData:DateTimeOriginal='2020:05:06 09:08:09+02:00'";

struct VideoToolFixture {
  const char* name;
  const char* extension;
  const char* ffmpeg;    // more options, the format among them
  const char* exiftool;  // what exiftool writes then, or nothing
};

// Two tests below pick rows by index: row 0 as a file with version-0 boxes, row 2 as a file with
// one track, because of -an, and a date text. New rows belong at the end, or those indexes must
// follow.
const VideoToolFixture kVideoToolFixtures[] = {
    {"mp4_two_tracks", ".mp4", "-f mp4", ""},
    {"mp4_moov_first", ".mp4", "-f mp4 -movflags +faststart", ""},
    {"mov_moov_after_mdat_with_day", ".mov", "-an -f mov -metadata date=2020-05-06T09:08:09+0200",
     ""},
    {"m4v", ".m4v", "-f ipod", ""},
    {"3gp", ".3gp", "-f 3gp", ""},
    {"mp4_texts_by_exiftool", ".mp4", "-f mp4", kExiftoolTexts},
    {"mov_texts_by_exiftool", ".mov", "-f mov", kExiftoolTexts},
};

bool HaveVideoTools() { return testing::HaveTools({"exiftool", "ffmpeg", "ffprobe"}); }

class VideoTools : public ::testing::TestWithParam<VideoToolFixture> {
 protected:
  void SetUp() override {
    if (!HaveVideoTools()) GTEST_SKIP() << "exiftool or ffmpeg";
  }
  std::filesystem::path Make(const VideoToolFixture& fixture) {
    auto file = dir_ / (std::string("video") + fixture.extension);
    // The fixture's options come after kSource's and right before the output name, so that ffmpeg
    // applies them to the output file.
    RunTool(std::string("ffmpeg -v error -y ") + kSource + fixture.ffmpeg + " " + Quoted(file));
    if (*fixture.exiftool) {
      RunTool(std::string("exiftool -q -q -overwrite_original ") + fixture.exiftool + " " +
              Quoted(file));
    }
    return file;
  }
  // Plans NewDate(), applies it to a copy and checks what the tools read back.
  void ExpectPatchedAndReadBack(const std::filesystem::path& file, const TVideoDate& date,
                                const std::map<std::string, std::string>& exiftool,
                                const std::map<std::string, std::string>& ffprobe) {
    // The plan is made from the bytes in memory and applied to a copy. The original stays as it
    // was, which the comparison of packet digests at the end depends on.
    const Bytes bytes = testing::ReadBytes(file);
    const auto plan = PlanQuickTimeDates(TMemoryByteSource(bytes), date);
    ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
    // Two checks guard the media: no patch may touch a byte range that ffprobe reports as a
    // packet, and the packets read from the patched copy must have the same digests as before.
    EXPECT_TRUE(testing::PlanAvoids(plan.Get(), testing::FfprobePacketRanges(file)));
    const auto patched =
        testing::ApplyToCopy(file, plan.Get(), "patched" + file.extension().string());
    EXPECT_EQ(testing::ExiftoolTimes(patched, true), exiftool);
    EXPECT_EQ(testing::FfprobeTags(patched), ffprobe);
    EXPECT_EQ(testing::PacketDigests(patched), testing::PacketDigests(file));
  }
  stampwise::testing::TempDir dir_;
};

TEST_P(VideoTools, DatesWrittenInPlaceAreReadBack) {
  const auto file = Make(GetParam());
  const auto exiftool = testing::ExiftoolTimes(file, true);
  // Checked first because the expected values are derived from this map: if the tools had not
  // stored the date, the later comparison would start from a wrong base.
  ASSERT_EQ(exiftool.at("QuickTime:CreateDate"), "2020:05:06 07:08:09+00:00");
  const auto ffprobe = testing::FfprobeTags(file);

  const Bytes bytes = testing::ReadBytes(file);
  const auto read = ReadQuickTimeDates(TMemoryByteSource(bytes));
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  ASSERT_TRUE(read.Get().MovieHeader());
  EXPECT_EQ(MovieTimeToUtc(read.Get().MovieHeader()->Created),
            *EncodeDateTime({2020, 5, 6, 7, 8, 9, 0}));
  // Of these rows, just those with exiftool texts have the creation-date key. The row with
  // ffmpeg's date metadata has a text too, but not under that key, so CreationDate() must be empty
  // for it. The parsed value keeps wall time and offset apart: 09:08:09 and 120 minutes.
  if (*GetParam().exiftool) {
    ASSERT_TRUE(read.Get().CreationDate());
    EXPECT_EQ(read.Get().CreationDate()->Parsed->Wall, (CalendarTime{2020, 5, 6, 9, 8, 9, 0}));
    EXPECT_EQ(read.Get().CreationDate()->Parsed->UtcOffsetMinutes, 120);
  } else {
    EXPECT_FALSE(read.Get().CreationDate());
  }
  ExpectPatchedAndReadBack(file, NewDate(), testing::ExpectedVideoTimes(exiftool),
                           testing::ExpectedVideoTags(ffprobe));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VideoTools, ::testing::ValuesIn(kVideoToolFixtures),
                         testing::CaseName());

TEST_F(VideoTools, SixtyFourBitBoxesHoldADateAfter2040) {
  const auto made = Make(kVideoToolFixtures[2]);
  const auto file = dir_ / "wide.mov";
  // Row 2 is rewritten with wide boxes before anything is planned. The two assertions that follow
  // test this made file and not the planner: exiftool must still read its dates, and its packets
  // must be unchanged.
  testing::WriteBytes(file, testing::WideBoxes(testing::ReadBytes(made)).Build());
  const auto exiftool = testing::ExiftoolTimes(file, true);
  ASSERT_EQ(exiftool.at("Track1:MediaCreateDate"), "2020:05:06 07:08:09+00:00");
  ASSERT_EQ(testing::PacketDigests(file), testing::PacketDigests(made));
  const Bytes bytes = testing::ReadBytes(file);
  const auto read = ReadQuickTimeDates(TMemoryByteSource(bytes));
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  // One track gives three headers: mvhd, tkhd and mdhd. They must be version 1, whose times have
  // 64 bits; a version-0 box left among them would make the plan for 2045 fail.
  ASSERT_EQ(read.Get().Headers.size(), 3u);
  for (const TMovieHeaderTimes& header : read.Get().Headers) EXPECT_EQ(header.Version, 1);

  // 12:00 at an offset of 60 minutes is 11:00 UTC. The header times are expected in UTC and the
  // user data text in wall time with its offset, so the loop below leaves the UserData keys out
  // and sets that text separately.
  const TVideoDate later = {*EncodeDateTime({2045, 3, 1, 12, 0, 0, 0}), 60};
  auto expected = exiftool;
  for (auto& [key, value] : expected) {
    if (key.find("UserData") == std::string::npos) value = "2045:03:01 11:00:00+00:00";
  }
  expected["UserData:ContentCreateDate"] = "2045:03:01 12:00:00+01:00";
  auto ffprobe = testing::FfprobeTags(file);
  ffprobe["format:creation_time"] = ffprobe["stream1:creation_time"] =
      "2045-03-01T11:00:00.000000Z";
  // ffprobe shows the stored text as it is, with the offset as +0100 without a colon, the form
  // that ffmpeg was given; exiftool prints the same text with a colon.
  ffprobe["format:date"] = "2045-03-01T12:00:00+0100";
  ExpectPatchedAndReadBack(file, later, expected, ffprobe);
}

TEST_F(VideoTools, AVersionZeroBoxCannotHoldADateAfter2040) {
  const Bytes bytes = testing::ReadBytes(Make(kVideoToolFixtures[0]));
  const TMemoryByteSource source(bytes);
  // A version-0 time is an unsigned 32-bit count of seconds since 1904. Its largest value,
  // 4294967295, falls on 2040-02-06 06:28:15 UTC, so this date still fits and the one a second
  // later must be refused instead of wrapping round to 1904.
  const auto last = PlanQuickTimeDates(source, {*EncodeDateTime({2040, 2, 6, 6, 28, 15, 0}), 0});
  ASSERT_TRUE(last.Ok()) << last.Failure().Reason;
  const auto after = PlanQuickTimeDates(source, {*EncodeDateTime({2040, 2, 6, 6, 28, 16, 0}), 0});
  ASSERT_FALSE(after.Ok());
  EXPECT_EQ(after.Failure().Kind, TFormatFailureKind::DateOutOfRange);
  // The other end of the range: with an offset of 0 this is one hour before the count begins,
  // which would need a negative time.
  const auto before_1904 =
      PlanQuickTimeDates(source, {*EncodeDateTime({1903, 12, 31, 23, 0, 0, 0}), 0});
  ASSERT_FALSE(before_1904.Ok());
  EXPECT_EQ(before_1904.Failure().Kind, TFormatFailureKind::DateOutOfRange);
}

// A movie of one track in version-0 boxes, and the given boxes in moov after it.
Bytes Movie(const std::vector<Bytes>& more, bool moov_first = true) {
  // The payload starts with 4 bytes of version and flags, left 0, then the created and the
  // modified time. The value is 42500 days of 86400 seconds; it must not be 0, since a time of 0
  // counts as unset and would not be patched.
  Bytes header_times(4 + 8, 0);
  PutU32(header_times.data() + 4, 3'672'000'000u, TEndianness::BigEndian);
  PutU32(header_times.data() + 8, 3'672'000'000u, TEndianness::BigEndian);
  const auto header = [&](const std::string& type, std::size_t rest) {
    Bytes payload = header_times;
    payload.resize(payload.size() + rest, 0);
    return testing::Box(type, payload);
  };
  Bytes moov_payload = header("mvhd", 88);
  Bytes trak = header("tkhd", 72);
  const Bytes mdia = testing::Box("mdia", header("mdhd", 8));
  trak.insert(trak.end(), mdia.begin(), mdia.end());
  const Bytes trak_box = testing::Box("trak", trak);
  moov_payload.insert(moov_payload.end(), trak_box.begin(), trak_box.end());
  for (const Bytes& box : more) moov_payload.insert(moov_payload.end(), box.begin(), box.end());
  const Bytes ftyp = testing::Box("ftyp", testing::ToBytes("isom\0\0\0\0isom"));
  const Bytes moov = testing::Box("moov", moov_payload);
  const Bytes mdat = testing::Box("mdat", Bytes(32, 0x55));
  Bytes file = ftyp;
  // The order decides which box ends the file, and the damage cases rely on it: with moov first,
  // the 40 bytes of mdat come last; with moov last, cutting the end of the file cuts moov.
  for (const Bytes* box : moov_first ? std::vector{&moov, &mdat} : std::vector{&mdat, &moov}) {
    file.insert(file.end(), box->begin(), box->end());
  }
  return file;
}

// The payload is the type as 4 bytes, 4 more bytes left 0, and then the text without a terminator,
// so the size of the box alone tells where the text ends.
Bytes DataBox(const std::string& text, std::uint32_t type = 1) {
  Bytes payload(8, 0);
  PutU32(payload.data(), type, TEndianness::BigEndian);
  payload.insert(payload.end(), text.begin(), text.end());
  return testing::Box("data", payload);
}

// A QuickTime meta box (no version) with the keys and their items.
Bytes KeysMeta(const std::vector<std::pair<std::string, std::string>>& keys) {
  // The first 4 bytes are version and flags, the next 4 the number of keys. Each key then follows
  // as its own size, the namespace mdta and its name, the size counting the 8 bytes in front of
  // the name.
  Bytes keys_payload(8, 0);
  PutU32(keys_payload.data() + 4, static_cast<std::uint32_t>(keys.size()), TEndianness::BigEndian);
  Bytes items;
  std::uint32_t index = 0;
  for (const auto& [name, text] : keys) {
    Bytes key(8, 0);
    PutU32(key.data(), static_cast<std::uint32_t>(8 + name.size()), TEndianness::BigEndian);
    std::copy_n("mdta", 4, key.begin() + 4);
    key.insert(key.end(), name.begin(), name.end());
    keys_payload.insert(keys_payload.end(), key.begin(), key.end());
    Bytes item = DataBox(text);
    Bytes item_box(4);
    PutU32(item_box.data(), ++index, TEndianness::BigEndian);
    // An item's type is no name but the position of its key in the keys box, counted from 1. The
    // box is therefore built with a four-letter placeholder, and the type at byte 4 is then
    // overwritten with the big-endian number; for the second key that gives 0, 0, 0, 2.
    Bytes sized = testing::Box("xxxx", item);
    std::copy(item_box.begin(), item_box.end(), sized.begin() + 4);
    items.insert(items.end(), sized.begin(), sized.end());
  }
  // hdlr comes first in the payload, with no version bytes before it. The meta box in the udta of
  // the next test but one starts with 4 such bytes, so between them the tests cover both layouts.
  Bytes meta = testing::Box("hdlr", Bytes(25, 0));
  const Bytes keys_box = testing::Box("keys", keys_payload);
  const Bytes list = testing::Box("ilst", items);
  meta.insert(meta.end(), keys_box.begin(), keys_box.end());
  meta.insert(meta.end(), list.begin(), list.end());
  return testing::Box("meta", meta);
}

TEST(QuickTimeDates, TheCreationDateKeyIsFoundAmongOthersAndKeepsItsForm) {
  // The date is the second of three keys, so a reader that matched items to keys wrongly would
  // pick up the make or the model. The list of texts must hold this one entry, without the other
  // two.
  const Bytes file = Movie({KeysMeta({{"com.apple.quicktime.make", "Apple"},
                                      {std::string(kCreationDateKey), "2019-01-02T03:04:05Z"},
                                      {"com.apple.quicktime.model", "iPhone"}})},
                           false);
  const TMemoryByteSource source(file);
  const auto read = ReadQuickTimeDates(source);
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  ASSERT_EQ(read.Get().Texts.size(), 1u);
  ASSERT_TRUE(read.Get().CreationDate());
  const auto plan = PlanQuickTimeDates(source, NewDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  Bytes patched = file;
  ASSERT_TRUE(ApplyPatchPlan(patched, plan.Get()));
  const auto again = ReadQuickTimeDates(TMemoryByteSource(patched));
  ASSERT_TRUE(again.Ok());
  // The old text ends in Z, so the new one must be UTC as well: 09:15 at +02:00 becomes 07:15.
  // Both texts have 20 characters, as a patch in place needs.
  EXPECT_EQ(again.Get().CreationDate()->Text, "2021-07-04T07:15:00Z");
  for (const TMovieHeaderTimes& header : again.Get().Headers) {
    EXPECT_EQ(MovieTimeToUtc(header.Created), *EncodeDateTime({2021, 7, 4, 7, 15, 0, 0}));
  }
}

TEST(QuickTimeDates, ATextOfAnotherFormStaysAsItIs) {
  Bytes day = DataBox("July 2019");
  Bytes item = testing::Box("xday", day);
  // The sign in front of day is the single byte 0xA9. The box is built with an x there, and byte
  // 4, the first of the type, is then replaced.
  item[4] = 0xA9;
  const Bytes udta = testing::Box("udta", testing::Box("meta", [&] {
                                    Bytes payload(4, 0);
                                    const Bytes hdlr = testing::Box("hdlr", Bytes(25, 0));
                                    const Bytes ilst = testing::Box("ilst", item);
                                    payload.insert(payload.end(), hdlr.begin(), hdlr.end());
                                    payload.insert(payload.end(), ilst.begin(), ilst.end());
                                    return payload;
                                  }()));
  const Bytes file = Movie({udta});
  const auto read = ReadQuickTimeDates(TMemoryByteSource(file));
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  // The text is reported although it is not a date, just without a parsed value. The plan must not
  // fail on it either: it skips the text and patches the headers, with one patch for the two times
  // of each.
  ASSERT_EQ(read.Get().Texts.size(), 1u);
  EXPECT_FALSE(read.Get().Texts[0].Parsed);
  const auto plan = PlanQuickTimeDates(TMemoryByteSource(file), NewDate());
  ASSERT_TRUE(plan.Ok());
  EXPECT_EQ(plan.Get().size(), 3u);  // the three headers only
}

// A header time of 0 was never set: it stays 0, as a missing EXIF date stays missing, and a
// movie whose times are all 0 has nothing to patch.
TEST(QuickTimeDates, HeaderTimesOfZeroStayUnset) {
  Bytes file = Movie({});
  // Finds the box by its type, then skips 4 bytes of type and 4 of version and flags. Field 0 is
  // the created time at 8 and field 1 the modified time at 12. The search takes the first match,
  // which is enough for a movie with one track.
  const auto zero_time = [&file](const std::string& box, std::size_t field) {
    const Bytes type = testing::ToBytes(box);
    const auto at = std::search(file.begin(), file.end(), type.begin(), type.end());
    std::fill_n(at + 8 + 4 * static_cast<std::ptrdiff_t>(field), 4, 0);
  };
  zero_time("tkhd", 0);
  zero_time("mdhd", 1);
  const auto plan = PlanQuickTimeDates(TMemoryByteSource(file), NewDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  Bytes patched = file;
  ASSERT_TRUE(ApplyPatchPlan(patched, plan.Get()));
  const auto read = ReadQuickTimeDates(TMemoryByteSource(patched));
  ASSERT_TRUE(read.Ok());
  const std::uint64_t seconds = *UtcToMovieTime(*EncodeDateTime({2021, 7, 4, 7, 15, 0, 0}));
  ASSERT_EQ(read.Get().Headers.size(), 3u);
  // In file order: mvhd with both times set, tkhd without a created time, mdhd without a modified
  // time. Each time is judged by itself, so a 0 beside a patched time has to stay 0.
  const std::pair<std::uint64_t, std::uint64_t> expected[] = {
      {seconds, seconds}, {0, seconds}, {seconds, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.Get().Headers[i].Created, expected[i].first) << i;
    EXPECT_EQ(read.Get().Headers[i].Modified, expected[i].second) << i;
  }

  // Continues on the unpatched file and clears the times that were still set, so no header is left
  // with anything to write. That has to give an empty plan and not a failure.
  for (const char* box : {"mvhd", "tkhd", "mdhd"}) {
    zero_time(box, 0);
    zero_time(box, 1);
  }
  const auto nothing = PlanQuickTimeDates(TMemoryByteSource(file), NewDate());
  ASSERT_TRUE(nothing.Ok());
  EXPECT_TRUE(nothing.Get().empty());
}

const testing::PlanFailureCase kVideoFailures[] = {
    {"moov_cut_short",
     [] {
       // With moov last, dropping 20 bytes makes its size field reach past the end of the file.
       Bytes file = Movie({}, false);
       file.resize(file.size() - 20);
       return file;
     },
     TFormatFailureKind::Damaged},
    {"no_moov", [] { return testing::Box("ftyp", testing::ToBytes("isom\0\0\0\0")); },
     TFormatFailureKind::Damaged},
    {"box_smaller_than_its_header",
     [] {
       Bytes file = Movie({});
       // mdat takes 8 + 32 = 40 bytes at the end. Byte 3 is the low byte of its big-endian size,
       // so 40 becomes 3, less than the 8 bytes of the header itself; a walk that trusted it would
       // step into the middle of the box.
       file[file.size() - 40 + 3] = 3;  // mdat, last, says 3 bytes
       return file;
     },
     TFormatFailureKind::Damaged},
    {"header_of_version_2",
     [] {
       Bytes file = Movie({});
       // The version is the byte right after the 4 letters of the type. Versions 0 and 1 are the
       // ones the other tests read.
       const Bytes type = testing::ToBytes("mvhd");
       *(std::search(file.begin(), file.end(), type.begin(), type.end()) + 4) = 2;
       return file;
     },
     TFormatFailureKind::Unsupported},
    {"zone_of_hours_for_half_an_hour",
     [] {
       // The offset in this text has room for hours alone. FailWithTheirKind plans with 330
       // minutes, +05:30, which cannot be written in that form; with 120 minutes this case would
       // not show the failure.
       return Movie({KeysMeta({{std::string(kCreationDateKey), "2019-01-02T03:04:05+01"}})});
     },
     TFormatFailureKind::Unsupported},
    {"png_named_mov", [] { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0}; },
     TFormatFailureKind::NotThisFormat},
};

class VideoFailures : public ::testing::TestWithParam<testing::PlanFailureCase> {};

TEST_P(VideoFailures, FailWithTheirKind) {
  testing::ExpectPlanFailure(GetParam(), [](const TByteSource& file) {
    return PlanQuickTimeDates(file, {testing::ToolTestDate(), 330});
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoFailures, ::testing::ValuesIn(kVideoFailures),
                         testing::CaseName());

TEST(MovieTime, CountsSecondsSince1904InUtc) {
  EXPECT_EQ(MovieTimeToUtc(0), *EncodeDate(1904, 1, 1));
  EXPECT_EQ(MovieTimeToUtc(kLatestVersion0Time), *EncodeDateTime({2040, 2, 6, 6, 28, 15, 0}));
  // Milliseconds are dropped and not rounded: 06:28:15.999 still gives the last version-0 time,
  // where rounding up would go past the 32-bit limit.
  EXPECT_EQ(UtcToMovieTime(*EncodeDateTime({2040, 2, 6, 6, 28, 15, 999})), kLatestVersion0Time);
  EXPECT_FALSE(UtcToMovieTime(*EncodeDateTime({1903, 12, 31, 23, 59, 59, 0})));
}

}  // namespace
}  // namespace stampwise

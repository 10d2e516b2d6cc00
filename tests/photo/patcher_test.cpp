/*
 * Checks that dates in a JPEG can be changed where they lie, without rebuilding the file. A test
 * builds a photo in memory, puts it in a temporary folder, opens a patcher on its path, sets dates
 * and closes it, then looks at the bytes on disk. New dates wait in the patcher until
 * CloseFile(true). Some edits are refused when the date is set and others at the save, and the
 * file must then stay as it was. The second half adds an XMP packet, whose dates follow the EXIF
 * ones and which may have to grow.
 */
#include <gtest/gtest.h>

#include "composer.h"
#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/field_types.h"
#include "platform/journal_test_hooks.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::ExifSegment;
using testing::MakeJpeg;
using testing::ReadFile;
using testing::TiffComposer;
using testing::WriteFile;
using testing::XmpPacket;
using testing::XmpSegment;

// A function, not a global: the calendar's own constants must be initialised first.
TDateTime NewDate() { return *EncodeDateTime({2021, 7, 4, 9, 15, 0, 5}); }

class PatcherTest : public ::testing::Test {
 protected:
  std::u16string Put(const Bytes& bytes) {
    WriteFile(path_, bytes);
    return platform::PathFromNative(path_);
  }
  [[nodiscard]] Bytes Contents() const { return ReadFile(path_); }

  // Members are initialised in the order they are declared, and path_ is built from dir_, so dir_
  // has to stay first.
  stampwise::testing::TempDir dir_;
  std::string path_ = (dir_ / "photo.jpg").string();
};

// Positions where two files of equal length differ.
std::vector<std::size_t> Differences(const Bytes& a, const Bytes& b) {
  // The comparison stops at the end of the shorter file and does not report a difference in
  // length, so the caller asserts equal sizes first.
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) at.push_back(i);
  }
  return at;
}

TEST_F(PatcherTest, PatchChangesOnlyTheDateBytesInEitherByteOrder) {
  for (const TEndianness order : {TEndianness::SmallEndian, TEndianness::BigEndian}) {
    SCOPED_TRACE(order == TEndianness::SmallEndian ? "II" : "MM");
    const Bytes before = MakeJpeg({ExifSegment(testing::CameraTiff(order).Build())});
    const std::u16string file = Put(before);
    {
      TExifDataPatcher patcher(file);
      patcher.SetDateTimeOriginal(NewDate());
      patcher.SetDateTime(NewDate());
      patcher.CloseFile(true);
    }
    const Bytes after = Contents();
    ASSERT_EQ(after.size(), before.size());
    // The bound is the end of the EXIF segment, which comes right after the start marker: 2 bytes
    // for that marker, 4 for the segment's marker and length, 6 for the EXIF header, then the TIFF
    // block.
    for (const std::size_t at : Differences(before, after)) {
      // Only inside the EXIF segment: directories and date values.
      EXPECT_LT(at, 2u + 4u + 6u + testing::CameraTiff(order).Build().size());
    }
    TExifData reread;
    ASSERT_TRUE(reread.LoadFromGraphic(file));
    EXPECT_EQ(reread.Endianness(), order);
    EXPECT_EQ(ToMilliseconds(reread.DateTimeOriginal()), ToMilliseconds(NewDate()));
    // The new date carries 5 milliseconds. They come back with DateTimeOriginal, compared above,
    // while DateTime reads back on the whole second. The digitized date was not set and keeps its
    // old value.
    EXPECT_EQ(reread.DateTime().Value(), *EncodeDateTime({2021, 7, 4, 9, 15, 0, 0}));
    EXPECT_EQ(reread.DateTimeDigitized().Value(), *EncodeDateTime({2019, 5, 6, 7, 8, 10, 0}));
    EXPECT_EQ(testing::ScanData(after), testing::ScanData(before));
  }
}

TEST_F(PatcherTest, ADateWithoutItsTerminatorCannotBePatched) {
  TiffComposer tiff;
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, 34665, exif);
  // The last argument leaves out the closing zero, so the value has 19 bytes instead of the 20
  // that a complete EXIF date takes.
  tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00", false);
  const Bytes before = MakeJpeg({ExifSegment(tiff.Build())});
  TExifDataPatcher patcher(Put(before));
  EXPECT_FALSE(patcher.DateTimeOriginal().MissingOrInvalid());
  // Reading tolerates the 19-byte date, but patching refuses it as soon as it is set. The
  // digitized date below is refused too, because the file has no such tag to write into.
  EXPECT_THROW(patcher.SetDateTimeOriginal(NewDate()), EIllegalEditOfExifData);
  EXPECT_THROW(patcher.SetDateTimeDigitized(NewDate()), EIllegalEditOfExifData);
  // Both edits were refused, so a save at this point finds nothing to change and the bytes stay
  // the same.
  patcher.CloseFile(true);
  EXPECT_EQ(Contents(), before);
}

TEST_F(PatcherTest, FileWithoutExifIsLeftAlone) {
  const Bytes before = MakeJpeg({});
  TExifDataPatcher patcher(Put(before));
  EXPECT_TRUE(patcher.DateTimeOriginal().MissingOrInvalid());
  EXPECT_TRUE(patcher.DateTime().MissingOrInvalid());
  patcher.CloseFile(true);
  EXPECT_EQ(Contents(), before);
  // Closing also forgets the file: the name is empty afterwards, and asking for the file's time
  // throws because no file is open.
  EXPECT_TRUE(patcher.FileName().empty());
  EXPECT_THROW((void)patcher.FileDateTime(), ENoExifFileOpenError);
}

TEST_F(PatcherTest, NonJpegContentIsRefusedByName) {
  const std::u16string file = Put({0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
  try {
    TExifDataPatcher patcher(file);
    FAIL() << "no exception";
  } catch (const EInvalidJPEGHeader& error) {
    EXPECT_EQ(error.what(), "\"" + path_ + "\" is not a valid JPEG file");
  }
  TExifData data;
  // The same content makes the patcher's constructor throw, but the container only answers false.
  EXPECT_FALSE(data.LoadFromGraphic(file));
}

TEST_F(PatcherTest, SecondExifBlockIsNotChanged) {
  TiffComposer second;
  second.Ascii(0, kTagDateTime, "1999:01:01 00:00:00");
  const Bytes second_segment = ExifSegment(second.Build());
  const Bytes before = MakeJpeg(
      {ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build()), second_segment});
  TExifDataPatcher patcher(Put(before));
  patcher.SetDateTime(NewDate());
  patcher.CloseFile(true);
  const Bytes after = Contents();
  // The second block has a DateTime of its own. Finding its whole segment unchanged in the result
  // shows that the new date went to the first block alone.
  EXPECT_NE(std::search(after.begin(), after.end(), second_segment.begin(), second_segment.end()),
            after.end());
}

TEST_F(PatcherTest, DirectoryIsRewrittenInAscendingOrderWithBadEntriesEmptied) {
  TiffComposer tiff;
  // The entries are added in descending order, 0x0132, 0x0111 and 0x0100, so an ascending
  // directory in the result can only come from the patcher.
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
  tiff.Add(0, {0x0111, 14, 1, {1, 2, 3, 4}});  // unknown type
  tiff.Short(0, 0x0100, 640);
  const Bytes before = MakeJpeg({ExifSegment(tiff.Build())});
  TExifDataPatcher patcher(Put(before));
  patcher.SetDateTime(NewDate());
  patcher.CloseFile(true);
  const Bytes after = Contents();
  // Start marker 2, segment marker and length 4, EXIF header 6, TIFF header 8: IFD0 starts at byte
  // 20 of the file.
  const std::size_t directory = 2 + 4 + 6 + 8;
  // Reads two bytes inside a 12-byte entry, past the directory's 2-byte count: field 0 is the tag,
  // 2 the type, 4 the low half of the element count. For example, entry(1, 2) reads at 20 + 2 + 12
  // + 2 = 36.
  const auto entry = [&](int index, int field) {
    const std::size_t at =
        directory + 2 + 12 * static_cast<std::size_t>(index) + static_cast<std::size_t>(field);
    return ReadU16(std::span(after).subspan(at), TEndianness::SmallEndian);
  };
  EXPECT_EQ(entry(0, 0), 0x0100);
  EXPECT_EQ(entry(1, 0), 0x0111);
  // The entry of unknown type keeps its place and its tag but becomes UNDEFINED with a count of 0,
  // so the directory still has three entries.
  EXPECT_EQ(entry(1, 2), kTiffUndefined);
  EXPECT_EQ(entry(1, 4), 0);
  EXPECT_EQ(entry(2, 0), kTagDateTime);
}

TEST_F(PatcherTest, ValuesSharingTheirPlaceAreNotPatched) {
  TiffComposer tiff;
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, 34665, exif);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00").fixed_offset = 300;
  // These 40 bytes cover offsets 290 to 329 and so take in the whole date, which lies at 300 to
  // 319. Writing the date would change this value as well.
  tiff.Undefined(exif, 0xA000, Bytes(40, '1')).fixed_offset = 290;
  const Bytes before = MakeJpeg({ExifSegment(tiff.Build())});
  TExifDataPatcher patcher(Put(before));
  patcher.SetDateTimeOriginal(NewDate());
  // Setting the date is accepted; the clash is found at the save, before a byte is written.
  EXPECT_THROW(patcher.CloseFile(true), EIllegalEditOfExifData);
  EXPECT_EQ(Contents(), before);
}

TEST_F(PatcherTest, UnsavedChangesAreDropped) {
  const Bytes before =
      MakeJpeg({ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build())});
  {
    // The patcher goes out of scope without CloseFile, and its destructor must not save the
    // pending date.
    TExifDataPatcher patcher(Put(before));
    patcher.SetDateTime(NewDate());
  }
  EXPECT_EQ(Contents(), before);
}

class XmpPatchTest : public PatcherTest {
 protected:
  // A JPEG with the camera EXIF block and then an XMP segment holding the packet.
  Bytes Photo(const std::string& packet) {
    return MakeJpeg(
        {ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build()), XmpSegment(packet)});
  }
  std::string PacketOf(const Bytes& file) {
    TExifData data;
    data.LoadFromStream(file);
    return data.XMPPacket().TextForSaving();
  }
  // Works on the file already at path_, so a test has to call Put first. Both dates are set before
  // the single save.
  void PatchDates() {
    TExifDataPatcher patcher(platform::PathFromNative(path_));
    patcher.SetDateTimeOriginal(NewDate());
    patcher.SetDateTime(NewDate());
    patcher.CloseFile(true);
  }
};

TEST_F(XmpPatchTest, DatePropertiesFollowTheExifDates) {
  // The same moment as an attribute, as an element and as a lower-case twin, followed by 100 bytes
  // of padding. A new date has 23 characters instead of 19, so the three grow by 12 in all and the
  // padding absorbs them.
  const std::string packet = XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\"",
                                       "   <tiff:DateTime>2019-01-01T10:00:00</tiff:DateTime>\n"
                                       "   <tiff:datetime>2019-01-01T10:00:00</tiff:datetime>\n",
                                       100);
  const Bytes before = Photo(packet);
  Put(before);
  PatchDates();
  const Bytes after = Contents();
  EXPECT_EQ(after.size(), before.size()) << "the padding takes up the longer dates";
  const std::string text = PacketOf(after);
  EXPECT_NE(text.find("exif:DateTimeOriginal=\"2021-07-04T09:15:00.005\""), std::string::npos)
      << text;
  // In the packet this date does carry the milliseconds, unlike the EXIF DateTime.
  EXPECT_NE(text.find("<tiff:DateTime>2021-07-04T09:15:00.005</tiff:DateTime>"), std::string::npos)
      << text;
  EXPECT_NE(text.find("<tiff:datetime>2021-07-04T09:15:00.005</tiff:datetime>"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("2019-01-01"), std::string::npos);
  EXPECT_EQ(testing::ScanData(after), testing::ScanData(before));
}

TEST_F(XmpPatchTest, FillBytesBeforeTheMarkerAreLeftInPlace) {
  Bytes segment = XmpSegment(XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\"", "", 100));
  // A JPEG marker may be preceded by extra 0xFF bytes. The patcher has to count these two when it
  // works out where the packet lies, or it would write two bytes too early.
  segment.insert(segment.begin(), {0xFF, 0xFF});
  const Bytes before =
      MakeJpeg({ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build()), segment});
  Put(before);
  PatchDates();
  const Bytes after = Contents();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(PacketOf(after).find("2021-07-04T09:15:00.005"), std::string::npos);
  EXPECT_EQ(testing::ScanData(after), testing::ScanData(before));
}

TEST_F(XmpPatchTest, NoLowerCaseTwinIsCreatedAndNothingIsAdded) {
  const std::string packet = XmpPacket("tiff:DateTime=\"2019-01-01T10:00:00\"", "", 100);
  Put(Photo(packet));
  PatchDates();
  const std::string text = PacketOf(Contents());
  EXPECT_EQ(text.find("datetime"), std::string::npos);
  // The EXIF block does have this date and it was patched, but a property missing from the packet
  // is not created.
  EXPECT_EQ(text.find("DateTimeOriginal"), std::string::npos);
}

TEST_F(XmpPatchTest, PacketWithoutDatesIsLeftAsItWas) {
  const Bytes before = Photo(XmpPacket("xmp:Rating=\"3\""));
  Put(before);
  PatchDates();
  const Bytes after = Contents();
  // The EXIF dates differ between the two files, so only the size and the packet text can be
  // compared.
  ASSERT_EQ(after.size(), before.size());
  TExifData old_file, new_file;
  old_file.LoadFromStream(before);
  new_file.LoadFromStream(after);
  EXPECT_EQ(new_file.XMPPacket().TextForSaving(), old_file.XMPPacket().TextForSaving());
}

TEST_F(XmpPatchTest, FileWithoutPacketGetsNone) {
  const Bytes before =
      MakeJpeg({ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build())});
  Put(before);
  PatchDates();
  TExifData data;
  data.LoadFromStream(Contents());
  EXPECT_FALSE(data.FoundXMPBlock());
  EXPECT_EQ(Contents().size(), before.size());
}

TEST_F(XmpPatchTest, GrowingPacketMovesOnlyWhatFollowsIt) {
  // Data after the image makes the file larger than the head the patcher reads first.
  for (const std::size_t trailing : {std::size_t{0}, std::size_t{300'000}}) {
    SCOPED_TRACE(trailing);
    // Without padding the date's four extra characters have no room, and the packet must grow.
    Bytes before = Photo(XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\""));
    before.resize(before.size() + trailing, 0x5A);
    Put(before);
    TExifData old_layout;
    old_layout.LoadFromStream(before);
    PatchDates();
    const Bytes after = Contents();
    EXPECT_GT(after.size(), before.size());
    EXPECT_EQ(testing::ScanData(after), testing::ScanData(before));
    TExifData new_layout;
    ASSERT_TRUE(new_layout.LoadFromStream(after));
    // The EXIF block lies in front of the packet, so its TIFF header may not move. The checks
    // below find the whole growth inside the XMP segment, which still starts where it did.
    EXPECT_EQ(new_layout.OffsetBase(), old_layout.OffsetBase());
    EXPECT_EQ(new_layout.XMPSegmentSize() - old_layout.XMPSegmentSize(),
              after.size() - before.size());
    EXPECT_EQ(new_layout.XMPSegmentPosition(), old_layout.XMPSegmentPosition());
    EXPECT_EQ(ToMilliseconds(new_layout.DateTimeOriginal()), ToMilliseconds(NewDate()));
  }
}

// Dates patched where they lie are one write with no journal, so that a kill leaves every date
// old or every date new; only a packet that grows moves bytes, and writes through the journal.
TEST_F(XmpPatchTest, OnlyAGrowingPacketGoesThroughTheJournal) {
  // The hook's lambda captures nothing, so the flag it sets has to be static. It is therefore
  // reset before each case.
  static bool journalled;
  platform::test_hooks::at_journal_point = [](platform::test_hooks::JournalPoint) {
    journalled = true;
  };
  const struct {
    const char* name;
    Bytes photo;
    bool journalled;
  } cases[] = {
      {"no packet", MakeJpeg({ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build())}),
       false},
      {"a packet with room",
       Photo(XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\"", "", 100)), false},
      {"a packet without room", Photo(XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\"")),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journalled = false;
    Put(c.photo);
    PatchDates();
    EXPECT_EQ(journalled, c.journalled);
    TExifData data;
    data.LoadFromStream(Contents());
    EXPECT_EQ(ToMilliseconds(data.DateTimeOriginal()), ToMilliseconds(NewDate()));
  }
  // The hook is global and would otherwise still be called by later tests.
  platform::test_hooks::at_journal_point = nullptr;
}

TEST_F(XmpPatchTest, BrokenPacketFailsThePatchAndLeavesTheFile) {
  const Bytes before =
      Photo("<?xpacket begin=\"\"?><x:xmpmeta><unclosed></x:xmpmeta><?xpacket end=\"w\"?>");
  Put(before);
  TExifDataPatcher patcher(platform::PathFromNative(path_));
  // The packet is parsed when the date is set, so the broken XML shows up here and not at the
  // save.
  EXPECT_THROW(patcher.SetDateTimeOriginal(NewDate()), EInvalidXMPPacket);
  patcher.CloseFile(false);
  EXPECT_EQ(Contents(), before);
}

TEST_F(XmpPatchTest, PacketThatWouldOverflowItsSegmentFailsCleanly) {
  // The largest packet a segment holds, then four bytes more once the date has its milliseconds.
  const auto packet_with = [](std::size_t label) {
    return XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\" xmp:Label=\"" +
                     std::string(label, 'x') + "\"");
  };
  // A segment holds 65533 bytes of data, and the XMP header takes 29, which leaves 65504 for the
  // packet. Taking off the packet with an empty label gives the label length that fills it
  // exactly.
  const std::string packet = packet_with(65533 - 29 - packet_with(0).size());
  const Bytes before = Photo(packet);
  Put(before);
  TExifDataPatcher patcher(platform::PathFromNative(path_));
  patcher.SetDateTimeOriginal(NewDate());
  // Setting the date succeeds; the packet is found to be four bytes too long when it is saved, and
  // the file is still untouched then.
  EXPECT_THROW(patcher.CloseFile(true), ESegmentTooLarge);
  EXPECT_EQ(Contents(), before);
}

}  // namespace
}  // namespace stampwise

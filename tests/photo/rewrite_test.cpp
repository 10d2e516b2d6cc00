/*
 * Checks the slower way to change a photo: the EXIF block is read into a container, edited there
 * and built anew, and the rest of the JPEG is carried over. Most tests compose a TIFF structure,
 * wrap it in a JPEG, send it through the Rewrite helper and load the result again to compare the
 * two containers. The helpers Layout and ValueOffsets look at the written bytes themselves, for
 * the order of segments and the position of values. The last tests cover what must be refused,
 * because a rebuild from incomplete data would lose the rest.
 */
#include <gtest/gtest.h>

#include "composer.h"
#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/field_types.h"
#include "photo/jpeg_segments.h"
#include "photo/thumbnail.h"
#include "photo/tiff_parser.h"
#include "platform/jpeg_codec.h"

namespace stampwise {
namespace {

using namespace std::string_literals;
using testing::AddMakerNotePastItsEnd;
using testing::Bytes;
using testing::ExifSegment;
using testing::MakeJpeg;
using testing::Segment;
using testing::TiffComposer;
using testing::ToBytes;
using testing::XmpPacket;
using testing::XmpSegment;

TDateTime NewDate() { return *EncodeDateTime({2021, 7, 4, 9, 15, 0, 5}); }

// Loads the source, gives it new dates and rewrites it against that same source. Only dates the
// source already holds are set, so a test can expect the other tags to come back as they were.
Bytes Rewrite(const Bytes& source, bool set_dates = true) {
  TExifData data;
  EXPECT_TRUE(data.LoadFromStream(source));
  if (set_dates) {
    if (!data.DateTimeOriginal().MissingOrInvalid()) data.SetDateTimeOriginal(NewDate());
    if (!data.DateTime().MissingOrInvalid()) data.SetDateTime(NewDate());
  }
  return data.RewriteGraphic(source);
}

// The markers of the segments before the image data, and whether each APP1 is EXIF or XMP.
std::vector<std::string> Layout(const Bytes& jpeg) {
  MarkerSet all;
  all.set();
  TJPEGHeaderParser walk(jpeg, all);
  std::vector<std::string> layout;
  while (const auto segment = walk.Next()) {
    if (segment->MarkerNum == kMarkerSOS) break;
    // Tables and frame segments are passed over, so the expected layouts name application segments
    // only. An APP1 that is neither EXIF nor XMP is still listed under its marker's name.
    if (segment->MarkerNum == kMarkerAPP0) layout.push_back("APP0");
    if (segment->MarkerNum == kMarkerAPP1) {
      layout.push_back(IsExifBlock(*segment) ? "EXIF" : IsXMPBlock(*segment) ? "XMP" : "APP1");
    }
  }
  return layout;
}

TEST(Rewrite, SegmentsComeOutInTheirOrder) {
  const Bytes exif = ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build());
  const Bytes xmp = XmpSegment(XmpPacket(""));
  TiffComposer other;
  other.Ascii(0, kTagDateTime, "1999:01:01 00:00:00");
  const Bytes second_exif = ExifSegment(other.Build());
  // The s suffix makes a std::string that keeps the embedded zeros; a plain literal would end
  // after the fourth letter. The result is the 14 bytes of a JFIF header.
  const Bytes jfif = Segment(kMarkerAPP0, ToBytes("JFIF\0\1\1\0\0\1\0\1\0\0"s));
  struct Case {
    const char* name;
    std::vector<Bytes> segments;
    std::vector<std::string> layout;
  };
  const Case cases[] = {
      {"EXIF before APP0", {exif, jfif}, {"APP0", "EXIF"}},
      {"XMP before EXIF", {xmp, exif}, {"EXIF", "XMP"}},
      {"two EXIF blocks", {exif, second_exif}, {"EXIF", "EXIF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument keeps the helper from adding its own APP0, so one appears only where a
    // case supplies it.
    const Bytes source = MakeJpeg(c.segments, 16, 16, false);
    const Bytes result = Rewrite(source);
    EXPECT_EQ(Layout(result), c.layout);
    EXPECT_EQ(testing::ScanData(result), testing::ScanData(source));
  }
  const Bytes result = Rewrite(MakeJpeg({exif, second_exif}, 16, 16, false));
  // The second EXIF block must come through byte for byte, with its old date, since the new one
  // goes to the first block.
  EXPECT_NE(std::search(result.begin(), result.end(), second_exif.begin(), second_exif.end()),
            result.end());
}

TEST(Rewrite, ByteOrderAndValuesAreKept) {
  for (const TEndianness order : {TEndianness::SmallEndian, TEndianness::BigEndian}) {
    TExifData before;
    const Bytes source = MakeJpeg({ExifSegment(testing::CameraTiff(order).Build())});
    before.LoadFromStream(source);
    TExifData after;
    ASSERT_TRUE(after.LoadFromStream(Rewrite(source)));
    EXPECT_EQ(after.Endianness(), order);
    EXPECT_EQ(ToMilliseconds(after.DateTimeOriginal()), ToMilliseconds(NewDate()));
    EXPECT_EQ(after.DateTimeDigitized(), before.DateTimeDigitized());
    for (const TExifSectionKind kind : {esGeneral, esDetails, esInterop, esGPS}) {
      for (const TExifTag& tag : before.Section(kind).Tags()) {
        // These tags are expected to change: the two dates that were set, and the sub-second tag
        // that takes the 5 milliseconds.
        if (tag.ID == kTagDateTime || tag.ID == kTagDateTimeOriginal ||
            tag.ID == kTagSubSecTimeOriginal)
          continue;
        const TExifTag* kept = after.Section(kind).Find(tag.ID);
        ASSERT_NE(kept, nullptr) << "tag " << tag.ID;
        // A pointer holds the offset of its directory, which may move in the rebuilt block. Its
        // presence is checked, not its value.
        if (tag.ID != kTagExifPointer && tag.ID != kTagGpsPointer && tag.ID != kTagInteropPointer) {
          EXPECT_EQ(kept->Data, tag.Data) << "tag " << tag.ID;
        }
      }
    }
    EXPECT_EQ(after.Thumbnail(), before.Thumbnail());
  }
}

TEST(Rewrite, PaddingTagIsRemoved) {
  TiffComposer tiff(TEndianness::BigEndian);
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00");
  tiff.Undefined(exif, kTagPadding, {0xEA, 0x1C, 0, 0, 0, 0, 0, 0, 0, 0});
  tiff.Ascii(exif, 0xA420, "unique-id");
  TExifData after;
  ASSERT_TRUE(after.LoadFromStream(Rewrite(MakeJpeg({ExifSegment(tiff.Build())}))));
  EXPECT_EQ(after.Section(esDetails).Find(kTagPadding), nullptr);
  // AsText returns the closing zero with the text, so the expected string has one too.
  EXPECT_EQ(after.Section(esDetails).Find(0xA420)->AsText(), "unique-id\0"s);
}

TEST(Rewrite, MakerNoteKeepsItsOffset) {
  for (const bool grow : {false, true}) {
    TiffComposer tiff;
    const int exif = tiff.AddDirectory();
    tiff.Pointer(0, kTagExifPointer, exif);
    // Without its closing zero the date has 19 bytes and gains one in the rewrite, so the values
    // have to be laid out again around the note.
    tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00", false);
    Bytes note = ToBytes("Stampwise note with offsets relative to the TIFF header");
    tiff.Undefined(exif, kTagMakerNote, note).fixed_offset = 1000;
    if (grow)
      tiff.Ascii(0, 270, std::string(1200, 'd'));  // a description that overlaps offset 1000
    const Bytes source = MakeJpeg({ExifSegment(tiff.Build())});
    const Bytes result = Rewrite(source);
    TExifData after;
    ASSERT_TRUE(after.LoadFromStream(result));
    const TExifTag* kept = after.Section(esDetails).Find(kTagMakerNote);
    ASSERT_NE(kept, nullptr);
    // Offsets inside the note count from the TIFF header, so they stay right only if the note
    // keeps its place. With the long description, 1201 bytes cannot fit in front of offset 1000
    // and must not be written across the note either.
    EXPECT_EQ(kept->OriginalDataOffset, 1000u);
    EXPECT_EQ(kept->Data, note);
    if (grow) {
      // The count includes the closing zero: 1200 characters and one more.
      EXPECT_EQ(after.Section(esGeneral).Find(270)->ElementCount, 1201);
    }
  }
}

TEST(Rewrite, MakerNoteValuesPastItsEndAreKept) {
  // The byte order of the block and that of the note are separate, because a Nikon note brings its
  // own TIFF header and may differ from the file around it.
  struct Case {
    const char* name;
    TEndianness order;
    testing::MakerNoteLayout layout;
    TEndianness note_order;
  };
  using enum testing::MakerNoteLayout;
  const Case cases[] = {
      {"headerless, II", TEndianness::SmallEndian, Headerless, TEndianness::SmallEndian},
      {"headerless, MM", TEndianness::BigEndian, Headerless, TEndianness::BigEndian},
      {"Nikon MM in II", TEndianness::SmallEndian, Nikon, TEndianness::BigEndian},
      {"Nikon II in MM", TEndianness::BigEndian, Nikon, TEndianness::SmallEndian},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffComposer tiff(c.order);
    const int exif = tiff.AddDirectory();
    const int ifd1 = tiff.AddDirectory();
    tiff.Pointer(0, kTagExifPointer, exif);
    tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00", false);
    tiff.Link(0, ifd1);
    tiff.Thumbnail(ifd1, MakeJpeg({}, 8, 8));
    // Returns the bytes that the note's directory refers to but that lie beyond the size its tag
    // declares. Copying the declared size alone would lose them.
    const Bytes past_end = AddMakerNotePastItsEnd(tiff, exif, 1000, c.layout, c.note_order);
    const Bytes source = MakeJpeg({ExifSegment(tiff.Build())});
    TExifData before;
    ASSERT_TRUE(before.LoadFromStream(source));
    // Makes sure the source's note is understood in this layout, so that the comparison below is
    // not one of empty lists.
    ASSERT_EQ(before.Section(esMakerNote).Tags().size(), 3u);
    TExifData after;
    ASSERT_TRUE(after.LoadFromStream(Rewrite(source)));
    EXPECT_EQ(after.Section(esDetails).Find(kTagMakerNote)->OriginalDataOffset, 1000u);
    const std::vector<TExifTag>& kept = after.Section(esMakerNote).Tags();
    ASSERT_EQ(kept.size(), 3u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].Data, before.Section(esMakerNote).Tags()[i].Data) << "tag " << kept[i].ID;
    }
    const Bytes& note_bytes = after.MakerNoteBytes().bytes;
    // Reverse iterators compare from the last byte backwards, so this asks that the note's bytes
    // end with those that lay past its declared end.
    EXPECT_TRUE(std::equal(past_end.rbegin(), past_end.rend(), note_bytes.rbegin()));
    EXPECT_EQ(after.Thumbnail(), before.Thumbnail());
  }
}

// An uncompressed thumbnail of 40 by 30 pixels in four strips, as older cameras store it.
TiffComposer StripThumbnailTiff(TEndianness order, bool short_offsets) {
  TiffComposer tiff(order);
  const int ifd1 = tiff.AddDirectory();
  tiff.Ascii(0, 271, "EASTMAN KODAK COMPANY");
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00", false);
  tiff.Link(0, ifd1);
  // With 8 rows to a strip, 30 rows make four strips, the last of them with 6 rows.
  tiff.StripThumbnail(ifd1, 40, 30, 8, short_offsets);
  return tiff;
}

TEST(Rewrite, StripThumbnailIsCarriedAsItIs) {
  struct Case {
    const char* name;
    TEndianness order;
    // Strip offsets may be stored as SHORT or LONG. The type must survive the rewrite, which the
    // loop over the tags checks.
    bool short_offsets;
  };
  const Case cases[] = {
      {"II, LONG offsets", TEndianness::SmallEndian, false},
      {"MM, SHORT offsets", TEndianness::BigEndian, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes source =
        MakeJpeg({ExifSegment(StripThumbnailTiff(c.order, c.short_offsets).Build())});
    TExifData before;
    ASSERT_TRUE(before.LoadFromStream(source));
    ASSERT_EQ(before.ThumbnailStrips().size(), 4u);
    ASSERT_EQ(before.ThumbnailStrips()[0], Bytes(testing::StripPixels(40, 8)));
    const Bytes result = Rewrite(source);
    TExifData after;
    ASSERT_TRUE(after.LoadFromStream(result));
    EXPECT_EQ(after.ThumbnailStrips(), before.ThumbnailStrips());
    // Strips are kept apart from a JPEG thumbnail, so this one stays empty and the pixels are not
    // turned into a JPEG.
    EXPECT_TRUE(after.Thumbnail().empty());
    const TExifSection& ifd1 = after.Section(esThumbnail);
    EXPECT_EQ(ifd1.Tags().size(), before.Section(esThumbnail).Tags().size());
    // Type and data are compared tag by tag. The strip offsets are left out of the data
    // comparison, since the strips may lie elsewhere in the new block.
    for (const TExifTag& tag : before.Section(esThumbnail).Tags()) {
      const TExifTag* written = ifd1.Find(tag.ID);
      ASSERT_NE(written, nullptr) << "tag " << tag.ID;
      EXPECT_EQ(written->DataType, tag.DataType) << "tag " << tag.ID;
      // The compression tag too: strips are never re-encoded.
      if (tag.ID != kTagStripOffsets) {
        EXPECT_EQ(written->Data, tag.Data) << "tag " << tag.ID;
      }
    }
    EXPECT_EQ(testing::ScanData(result), testing::ScanData(source));
  }
}

TEST(Rewrite, JpegPointerBesideStripsThatFindsNoJpegIsDropped) {
  TiffComposer tiff = StripThumbnailTiff(TEndianness::SmallEndian, false);
  // Directory 1 is IFD1, the first one the composer added. It now describes two thumbnails: the
  // strips, which are there, and a JPEG that is not.
  tiff.Long(1, kTagThumbnailOffset, 8);  // IFD0, no JPEG
  tiff.Long(1, kTagThumbnailLength, 100);
  TExifData after;
  ASSERT_TRUE(after.LoadFromStream(Rewrite(MakeJpeg({ExifSegment(tiff.Build())}))));
  EXPECT_EQ(after.ThumbnailStrips().size(), 4u);
  // Both tags have to go together; a length without its offset, or an offset to something that is
  // no JPEG, would mislead the next reader.
  EXPECT_EQ(after.Section(esThumbnail).Find(kTagThumbnailOffset), nullptr);
  EXPECT_EQ(after.Section(esThumbnail).Find(kTagThumbnailLength), nullptr);
}

// Where a TIFF structure's directories and its values longer than 4 bytes begin, the images
// of IFD1 included, each named for the error message.
std::vector<std::pair<std::string, std::uint32_t>> ValueOffsets(const Bytes& jpeg) {
  TJPEGHeaderParser walk(jpeg, Markers({kMarkerAPP1}));
  const auto segment = walk.Next();
  EXPECT_TRUE(segment && IsExifBlock(*segment));
  const TTiffParser parser(segment->Data, ExifTiffStart(segment->Data));
  std::vector<std::pair<std::string, std::uint32_t>> offsets;
  std::vector<TFoundTiffDirectory> pending = parser.MainChain(2);
  // The list serves as a stack: a directory is taken from the end, and any sub-directories found
  // in it are added for a later round.
  while (!pending.empty()) {
    const TFoundTiffDirectory directory = std::move(pending.back());
    pending.pop_back();
    const std::string name = "directory " + std::to_string(directory.Index);
    if (directory.Entries.empty()) continue;
    // A directory starts with a 2-byte count, so its beginning lies two bytes before its first
    // entry. One without entries was skipped above, as it has no entry to measure from.
    offsets.emplace_back(name, directory.Entries.front().HeaderOffset - 2);
    for (const TTiffTagInfo& entry : directory.Entries) {
      const std::string tag = name + " tag " + std::to_string(entry.ID);
      // A value of up to 4 bytes sits inside the entry and has no place of its own to check.
      if (entry.DataSize() > 4) offsets.emplace_back(tag, entry.DataOffset);
      if (entry.ID == kTagStripOffsets || entry.ID == kTagThumbnailOffset) {
        const Bytes value = parser.ReadValue(entry);
        // The value of these tags is a list of positions, 2 bytes each for SHORT and 4 for LONG.
        // Four LONG strip offsets, for example, give reads at 0, 4, 8 and 12.
        const std::size_t width = entry.DataType == kTiffShort ? 2 : 4;
        for (std::size_t at = 0; at < value.size(); at += width) {
          const auto number = std::span(value).subspan(at);
          // ReadValue has already brought the numbers into the machine's byte order, so the order
          // of the file must not be applied again.
          offsets.emplace_back(tag + " image", width == 2 ? ReadU16(number, MachineOrder())
                                                          : ReadU32(number, MachineOrder()));
        }
      }
      // Called for all entries; it gives nothing for one that does not lead to a directory.
      if (auto sub = parser.OpenSubDirectory(entry)) pending.push_back(std::move(*sub));
    }
  }
  return offsets;
}

TEST(Rewrite, DirectoriesAndValuesStartOnWordBoundaries) {
  for (const TEndianness order : {TEndianness::SmallEndian, TEndianness::BigEndian}) {
    TiffComposer camera = testing::CameraTiff(order);
    camera.Ascii(0, 270, "odd");  // 4 bytes: inline
    camera.Ascii(0, 305, "Stampwise 1.0");
    const Bytes strips = StripThumbnailTiff(order, false).Build();
    for (const Bytes& tiff : {camera.Build(), strips}) {
      const Bytes result = Rewrite(MakeJpeg({ExifSegment(tiff)}));
      const auto offsets = ValueOffsets(result);
      // Guards the loop below, which would pass without checking anything if no offsets were
      // collected.
      EXPECT_GT(offsets.size(), 8u);
      for (const auto& [name, offset] : offsets) EXPECT_EQ(offset % 2, 0u) << name;
    }
  }
}

TEST(Rewrite, ImageSizeIsTakenFromTheFrame) {
  TiffComposer tiff;
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  // The stored width is wrong on purpose and the height is missing, while the real picture is 300
  // by 20.
  tiff.Short(exif, kTagExifImageWidth, 1024);
  TExifData after;
  ASSERT_TRUE(after.LoadFromStream(Rewrite(MakeJpeg({ExifSegment(tiff.Build())}, 300, 20))));
  const TExifTag* width = after.Section(esDetails).Find(kTagExifImageWidth);
  const TExifTag* height = after.Section(esDetails).Find(kTagExifImageHeight);
  ASSERT_TRUE(width && height);
  // An existing tag keeps its type and only gets the right number; the missing height is added as
  // a LONG.
  EXPECT_EQ(width->DataType, kTiffShort);
  EXPECT_EQ(width->AsCardinal(), 300u);
  EXPECT_EQ(height->DataType, kTiffLong);
  EXPECT_EQ(height->AsCardinal(), 20u);
}

TEST(Rewrite, OversizedThumbnailIsShrunkTo160By120) {
  // Quality 100 makes the file exceed the size limit, which the next line confirms.
  const Bytes big = MakeJpeg({}, 640, 480, true, 100);
  ASSERT_GT(big.size(), kMaxThumbnailSize);
  TiffComposer tiff;
  const int ifd1 = tiff.AddDirectory();
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
  tiff.Link(0, ifd1);
  tiff.Thumbnail(ifd1, big);
  const Bytes source = MakeJpeg({});
  // A segment cannot hold the big thumbnail, so the container is given it through a TIFF file.
  TExifData data;
  ASSERT_TRUE(data.LoadFromStream(tiff.Build()));
  ASSERT_EQ(data.Thumbnail().size(), big.size());
  const Bytes result = data.RewriteGraphic(source);
  TExifData after;
  ASSERT_TRUE(after.LoadFromStream(result));
  const auto image = platform::DecodeJpeg(after.Thumbnail());
  ASSERT_TRUE(image);
  // 640 by 480 has the same proportions as 160 by 120, so the picture fills the whole box.
  EXPECT_EQ(image->width, 160);
  EXPECT_EQ(image->height, 120);
  // The length tag must describe the new image and not the big one it replaced.
  EXPECT_EQ(after.Section(esThumbnail).Find(kTagThumbnailLength)->AsCardinal(),
            after.Thumbnail().size());
  // If the quality cannot be estimated, 100 is assumed and the check fails instead of passing
  // unnoticed.
  EXPECT_LE(EstimateJpegQuality(after.Thumbnail()).value_or(100), 90);
}

TEST(Rewrite, ThumbnailIsCutAfterItsEnd) {
  Bytes thumbnail = MakeJpeg({}, 8, 8);
  const std::size_t real_size = thumbnail.size();
  // A hundred bytes after the end marker stand for the padding that may follow a thumbnail; the
  // size must come back to what it was before them.
  thumbnail.insert(thumbnail.end(), 100, 0xAB);
  EXPECT_EQ(PrepareThumbnail(thumbnail).size(), real_size);
}

TEST(Rewrite, EmptyContainerDropsTheExifBlock) {
  TiffComposer tiff;
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
  TExifData data;
  const Bytes source = MakeJpeg({ExifSegment(tiff.Build())});
  ASSERT_TRUE(data.LoadFromStream(source));
  // This was the only tag, so the container is now empty. The rewrite then leaves the EXIF segment
  // out altogether, and the remaining APP0 is the one MakeJpeg put there.
  data.Section(esGeneral).Remove(kTagDateTime);
  EXPECT_EQ(Layout(data.RewriteGraphic(source)), std::vector<std::string>{"APP0"});
}

// Rebuilt from what was read, a block read in part would lose the rest, and a later Exif block
// that no reader saw would come to the front: the rewrite refuses, and nothing is written.
TEST(Rewrite, AnExifBlockThatCannotBeReadWholeIsNotRewritten) {
  const auto camera = [] {
    TiffComposer tiff;
    const int exif = tiff.AddDirectory();
    tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
    tiff.Pointer(0, kTagExifPointer, exif);
    tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00");
    tiff.Ascii(exif, 0xA420, "hidden");
    return tiff;
  };
  // A whole and valid block that follows the damaged one in all cases. If the first were simply
  // dropped, readers would take this one for the photo's own.
  const Bytes hidden = ExifSegment(camera().Build());
  const struct {
    const char* name;
    Bytes first;
  } cases[] = {
      {"entries past the block's end",
       [&] {
         TiffComposer tiff = camera();
         // IFD0 has two entries and claims 40. Those would need 480 bytes, more than the block has
         // left.
         tiff.DeclareCount(0, 40);
         return ExifSegment(tiff.Build());
       }()},
      {"IFD0 outside the block",
       [&] {
         Bytes tiff = camera().Build();
         // The offset's low byte goes from 8 to 240, beyond the end of this short block, so not
         // even IFD0 can be found.
         tiff[4] = 0xF0;  // the first directory's offset, little-endian
         return ExifSegment(tiff);
       }()},
      {"a sub-directory read in part",
       [&] {
         TiffComposer tiff = camera();
         // Here IFD0 is whole and the false count is in directory 1, the one that holds the
         // original date.
         tiff.DeclareCount(1, 400);
         return ExifSegment(tiff.Build());
       }()},
      {"a sub-directory too damaged to open",
       [&] {
         // Built by hand because it differs from the camera block in one point: the sub-directory
         // holds one entry instead of two.
         TiffComposer tiff;
         const int exif = tiff.AddDirectory();
         tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
         tiff.Pointer(0, kTagExifPointer, exif);
         tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00");
         tiff.DeclareCount(exif, 400);
         return ExifSegment(tiff.Build());
       }()},
      {"an empty block before another",
       [&] {
         TiffComposer tiff;
         return ExifSegment(tiff.Build());
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes source = MakeJpeg({c.first, hidden});
    TExifData data;
    ASSERT_TRUE(data.LoadFromStream(source));
    // All cases but the empty block count as damaged. That one is intact, and is refused only
    // because another block follows it.
    EXPECT_NE(data.ExifBlockDamaged(), c.name == std::string("an empty block before another"));
    if (!data.DateTime().MissingOrInvalid()) data.SetDateTime(NewDate());
    EXPECT_THROW(data.RewriteGraphic(source), EDamagedExifBlock);
  }
  // Whole, the first block is rewritten and the second kept behind it, unread.
  const Bytes source = MakeJpeg({ExifSegment(camera().Build()), hidden});
  // The order in the source was EXIF, EXIF, APP0; the rewrite moves APP0 to the front.
  EXPECT_EQ(Layout(Rewrite(source)), (std::vector<std::string>{"APP0", "EXIF", "EXIF"}));
}

TEST(Rewrite, ThumbnailDirectoryWithoutImageIsNotWritten) {
  TiffComposer tiff;
  const int ifd1 = tiff.AddDirectory();
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
  // IFD1 has a compression tag but neither strips nor a JPEG, so there is no image to write it
  // for.
  tiff.Short(ifd1, kTagCompression, 6);
  tiff.Link(0, ifd1);
  const Bytes result = Rewrite(MakeJpeg({ExifSegment(tiff.Build())}));
  TExifData after;
  ASSERT_TRUE(after.LoadFromStream(result));
  EXPECT_TRUE(after.Section(esThumbnail).Empty());
  // IFD0 holds one entry; its next-directory offset follows it.
  const std::size_t next_offset_at = after.OffsetBase() + 8 + 2 + 12;
  // Zero means that no further directory follows, so IFD1 is gone from the file and is not merely
  // empty.
  EXPECT_EQ(ReadU32(std::span(result).subspan(next_offset_at), TEndianness::SmallEndian), 0u);
}

TEST(Rewrite, BlockTooLargeForASegmentFails) {
  TiffComposer tiff;
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
  TExifData data;
  const Bytes source = MakeJpeg({ExifSegment(tiff.Build())});
  ASSERT_TRUE(data.LoadFromStream(source));
  // With its closing zero the text takes 65531 bytes. A segment has 65533 for data, of which the
  // EXIF header uses 6, so the text alone is already 4 bytes too long.
  data.Section(esGeneral).SetString(270, std::string(65530, 'x'));
  EXPECT_THROW(data.RewriteGraphic(source), ESegmentTooLarge);
}

TEST(Rewrite, OtherContentIsNotRewritten) {
  TExifData data;
  EXPECT_THROW(data.RewriteGraphic(Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0}),
               EUnsupportedGraphicFormat);
  const Bytes tiff = testing::CameraTiff(TEndianness::SmallEndian).Build();
  ASSERT_TRUE(data.LoadFromStream(tiff));
  // A TIFF file can be loaded but not rewritten: the container has its tags, yet a rewrite needs a
  // JPEG to put them in.
  EXPECT_THROW(data.RewriteGraphic(tiff), EUnsupportedGraphicFormat);
}

}  // namespace
}  // namespace stampwise

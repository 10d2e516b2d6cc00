// Metadata of TIFF files and Photoshop documents, and the maker note section.
#include <gtest/gtest.h>

#include "composer.h"
#include "photo/exif_data.h"
#include "photo/field_types.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::TiffComposer;

TEST(LoadFormats, PhotoshopDocumentGivesItsExifAndXmp) {
  const std::string packet = testing::XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\"");
  TExifData data;
  ASSERT_TRUE(data.LoadFromStream(
      testing::PhotoshopDocument(testing::CameraTiff(TEndianness::BigEndian).Build(), packet)));
  EXPECT_TRUE(data.FoundExifBlock());
  EXPECT_TRUE(data.FoundXMPBlock());
  // The date comes from the EXIF block, down to its 250 milliseconds, although the packet gives
  // 2019-01-01: the packet does not override it.
  EXPECT_EQ(data.DateTimeOriginal().Value(), *EncodeDateTime({2019, 5, 6, 7, 8, 9, 250}));
  EXPECT_EQ(data.XMPPacket().TextForSaving(), packet);
}

TEST(LoadFormats, DamagedPhotoshopResourcesStillCountAsADocument) {
  Bytes document =
      testing::PhotoshopDocument(testing::CameraTiff(TEndianness::SmallEndian).Build(), "");
  // Forty bytes keep the opening of the document, enough to recognise it, but no tag can be read
  // from what is left. Loading therefore reports success and the container stays empty.
  document.resize(40);
  TExifData data;
  EXPECT_TRUE(data.LoadFromStream(document));
  EXPECT_TRUE(data.Empty());
}

TEST(LoadFormats, TiffFileKeepsItsXmpAndIptcTags) {
  TiffComposer tiff;
  const std::string packet = testing::XmpPacket("");
  const Bytes iptc = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04};
  tiff.Add(
      0, {kTagXmp, kTiffByte, static_cast<std::uint32_t>(packet.size()), testing::ToBytes(packet)});
  tiff.Undefined(0, kTagIptc, iptc);
  TExifData data;
  ASSERT_TRUE(data.LoadFromStream(tiff.Build()));
  EXPECT_EQ(data.XMPPacket().TextForSaving(), packet);
  EXPECT_EQ(data.IPTC(), iptc);
}

TEST(LoadFormats, MakerNoteIsReadWhenAskedFor) {
  struct Case {
    const char* name;
    Bytes prefix;
  };
  Bytes panasonic = testing::ToBytes("Panasonic");
  // With this header the directory starts 12 bytes into the note: nine letters filled up with
  // zeros.
  panasonic.resize(12, 0);
  const Case cases[] = {{"headerless", {}}, {"Panasonic", panasonic}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffComposer tiff;
    const int exif = tiff.AddDirectory();
    tiff.Pointer(0, kTagExifPointer, exif);
    Bytes note = c.prefix;
    TiffComposer layout;
    // A directory of one entry, with a next offset of 0. The composer writes little-endian by
    // default, so the 7 lands in the first two bytes of the value field, where a SHORT is read.
    for (const auto& part : {layout.U16(1), layout.U16(0x0001), layout.U16(kTiffShort),
                             layout.U32(1), layout.U32(7), layout.U32(0)}) {
      note.insert(note.end(), part.begin(), part.end());
    }
    // The note is pinned at offset 600, so its directory starts at 600 without a header and at 612
    // behind the Panasonic one.
    tiff.Undefined(exif, kTagMakerNote, note).fixed_offset = 600;
    TExifData data;
    ASSERT_TRUE(data.LoadFromStream(testing::MakeJpeg({testing::ExifSegment(tiff.Build())})));
    const TExifSection& maker_note = data.Section(esMakerNote);
    ASSERT_EQ(maker_note.Tags().size(), 1u);
    EXPECT_EQ(maker_note.Tags()[0].AsCardinal(), 7u);
  }
}

}  // namespace
}  // namespace stampwise

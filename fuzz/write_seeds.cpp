// Writes the seed corpora of the fuzz targets, built with the test fixtures' composer.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "composer.h"
#include "photo/field_types.h"

namespace {

using stampwise::TEndianness;
using namespace stampwise::testing;

// Creates missing folders first, as an ofstream makes none, and replaces a file of the same name,
// so a second run refreshes the corpus. Binary mode keeps the bytes as they are on platforms that
// translate line ends.
void Write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Builds a set of TIFFs in memory, then writes them both bare and wrapped in JPEGs to the folder
// of each target. A wrong number of arguments ends with 2 before anything is written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: photo_fuzz_seeds FOLDER\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::string packet = XmpPacket(
      "exif:DateTimeOriginal=\"2019-01-01T10:00:00\" tiff:DateTime=\"2019-01-01T10:00:00\"",
      "   <tiff:datetime>2019-01-01T10:00:00</tiff:datetime>\n", 64);
  // File names with their contents. The first two are used by index further down, so the
  // little-endian and big-endian camera files must stay in front.
  std::vector<std::pair<std::string, Bytes>> tiffs;
  tiffs.emplace_back("camera_le.tif", CameraTiff(TEndianness::SmallEndian).Build());
  tiffs.emplace_back("camera_be.tif", CameraTiff(TEndianness::BigEndian).Build());
  {
    TiffComposer tiff;
    const int exif = tiff.AddDirectory();
    tiff.Pointer(0, 34665, exif);
    tiff.Ascii(exif, 36867, "2021:07:04 09:15:00", false);
    tiff.Undefined(exif, 0xEA1C, {0x1C, 0xEA, 0, 0, 0, 0, 0, 0});
    Bytes note = ToBytes("Panasonic");
    // The maker's name is padded with zeros to 12 bytes; the 18 appended next bring the note to
    // 30.
    note.resize(12, 0);
    note.insert(note.end(), {1, 0, 1, 0, 3, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0});
    tiff.Undefined(exif, 37500, note).fixed_offset = 400;
    tiffs.emplace_back("maker_note.tif", tiff.Build());
  }
  // Makes one file per layout, each a big-endian TIFF whose maker note is asked for in
  // little-endian order, so that both orders meet in one seed.
  for (const MakerNoteLayout layout : {MakerNoteLayout::Headerless, MakerNoteLayout::Nikon}) {
    const bool nikon = layout == MakerNoteLayout::Nikon;
    TiffComposer tiff(TEndianness::BigEndian);
    const int exif = tiff.AddDirectory();
    const int ifd1 = tiff.AddDirectory();
    tiff.Ascii(exif, 36867, "2021:07:04 09:15:00", false);
    AddMakerNotePastItsEnd(tiff, exif, 1200, layout, TEndianness::SmallEndian);
    tiff.Pointer(0, 34665, exif);
    tiff.Link(0, ifd1);
    tiff.StripThumbnail(ifd1, 12, 9, 4, nikon);
    tiffs.emplace_back(nikon ? "strips_nikon.tif" : "strips_note.tif", tiff.Build());
  }
  {
    TiffComposer tiff;
    tiff.Ascii(0, 306, "2020:01:01 00:00:00");
    tiff.Add(0, {0x1234, 14, 1, {0, 0, 0, 0}});
    tiff.Add(0, {0x1235, 3, 500, {}, 0xFFFFFF00u});
    // Three entries were added to directory 0, yet 40 are declared, so a reader that trusts the
    // count runs on past them.
    tiff.DeclareCount(0, 40);
    tiffs.emplace_back("damaged.tif", tiff.Build());
  }
  for (const auto& [name, tiff] : tiffs) {
    Write(root / "fuzz_tiff", name, tiff);
    const Bytes jpeg = MakeJpeg({ExifSegment(tiff), XmpSegment(packet)});
    // Swaps the four characters of the extension: camera_le.tif becomes camera_le.jpg. Names in
    // the list must therefore be at least four characters long.
    const std::string jpeg_name = name.substr(0, name.size() - 4) + ".jpg";
    for (const char* target : {"fuzz_segments", "fuzz_jpeg_load", "fuzz_rewrite", "fuzz_patch"}) {
      Write(root / target, jpeg_name, jpeg);
    }
    // The bare TIFF goes to this target too, next to the JPEG made from it.
    Write(root / "fuzz_jpeg_load", name, tiff);
  }
  // Puts the XMP segment ahead of two Exif segments of opposite byte order, while the JPEGs above
  // have one Exif segment, placed first.
  const Bytes reordered =
      MakeJpeg({XmpSegment(packet), ExifSegment(tiffs[0].second), ExifSegment(tiffs[1].second)}, 16,
               16, true);
  Write(root / "fuzz_rewrite", "xmp_first.jpg", reordered);
  Write(root / "fuzz_jpeg_load", "document.psd", PhotoshopDocument(tiffs[1].second, packet));
  for (int policy = 0; policy < 3; ++policy) {
    // The first byte carries the policy, 0 to 2, and the packet text follows, so the three seeds
    // differ in that byte alone.
    Bytes seed{static_cast<std::uint8_t>(policy)};
    const Bytes text = ToBytes(packet);
    seed.insert(seed.end(), text.begin(), text.end());
    Write(root / "fuzz_xmp", "packet" + std::to_string(policy), seed);
  }
  return 0;
}

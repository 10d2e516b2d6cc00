/*
 * Feeds arbitrary bytes to the JPEG, TIFF, Exif and XMP code, where an ExifError is an accepted
 * outcome and is caught. The segment, TIFF, load and XMP runs work on the input in memory and
 * mostly just exercise the code. The rewrite and patch runs also load their result again and
 * compare it with what was set. The patch run needs a real file, so its inputs take turns at one
 * scratch path.
 */
#include "photo/fuzz_inputs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/jpeg_segments.h"
#include "photo/tiff_parser.h"
#include "photo/xmp_packet.h"
#include "platform/text.h"

namespace stampwise::testing {
namespace {

// The fraction is the time of day: 0.385416724537 of 86400 s is 33300.005 s, or 9 h 15 min and 5
// ms.
constexpr TDateTime kDate = 44381.385416724537;  // 2021-07-04 09:15:00.005

// One file per process, so that runs in parallel do not meet; removed when the process ends.
class ScratchFile {
 public:
  ScratchFile()
      : path_(std::filesystem::temp_directory_path() /
              ("stampwise-patch-" + std::to_string(std::random_device{}()) + ".jpg")) {}
  // The error_code overload does not throw when the removal fails; an exception leaving a
  // destructor would end the process.
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  // A copy would delete the file while the other object still uses its path.
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The file name is chosen on the first call; later inputs reuse it and overwrite the file.
const std::filesystem::path& PatchFile() {
  static const ScratchFile file;
  return file.path();
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void RunSegmentsInput(std::span<const std::uint8_t> input) {
  MarkerSet all;
  all.set();
  try {
    TJPEGHeaderParser walk(input, all);
    while (const auto segment = walk.Next()) {
      Require(segment->End <= input.size() && segment->Offset < segment->End);
      // The results are dropped, as only the reading matters. Passing false leaves the marker out
      // of the test, so the data is examined whatever the segment type.
      IsExifBlock(*segment, false);
      IsXMPBlock(*segment, false);
    }
  } catch (const ExifError&) {
  }
}

void RunTiffInput(std::span<const std::uint8_t> input) {
  try {
    const TTiffParser parser(input, 0);
    for (const TFoundTiffDirectory& directory : parser.MainChain(8)) {
      for (const TTiffTagInfo& entry : directory.Entries) {
        const auto value = parser.ReadValue(entry);
        Require(!entry.IsWellFormed() ||
                value.size() == static_cast<std::size_t>(entry.DataSize()));
        // Goes one level down and no further, so a directory that points back to itself cannot
        // keep this loop going.
        if (const auto sub = parser.OpenSubDirectory(entry)) {
          for (const TTiffTagInfo& inner : sub->Entries) (void)parser.ReadValue(inner);
        }
      }
    }
  } catch (const ExifError&) {
  }
}

void RunJpegLoadInput(std::span<const std::uint8_t> input) {
  try {
    TExifData exif;
    // The result is not checked, so the getters below also run on an object that loaded nothing.
    exif.LoadFromStream(input);
    // Read for the parsing they do; the values do not matter.
    (void)exif.DateTime();
    (void)exif.DateTimeOriginal();
    (void)exif.DateTimeDigitized();
    exif.Section(esMakerNote);
  } catch (const ExifError&) {
  }
}

void RunXmpInput(std::span<const std::uint8_t> input) {
  if (input.empty()) return;
  // The first byte picks the policy, for example 7 % 3 = 1, and the packet text starts at the
  // second.
  const auto policy = static_cast<TXMPWritePolicy>(input[0] % 3);
  TXMPPacket packet;
  // Stands outside the try block: taking in raw text must not raise, however broken the text is.
  packet.SetRawText(input.subspan(1));
  try {
    packet.UpdateProperty(kXmpExifSchema, "DateTimeOriginal", "2021-07-04T09:15:00.005", policy);
    packet.UpdateProperty(kXmpTiffSchema, "DateTime", "2021-07-04T09:15:00.005", policy);
    packet.UpdateProperty(kXmpExifSchema, "DateTimeDigitized", std::nullopt, policy);
    (void)packet.TextForSaving();
  } catch (const ExifError&) {
  }
}

void RunRewriteInput(std::span<const std::uint8_t> input) {
  try {
    TExifData exif;
    if (!exif.LoadFromStream(input)) return;
    const bool had_original = !exif.DateTimeOriginal().MissingOrInvalid();
    if (had_original) exif.SetDateTimeOriginal(kDate);
    if (!exif.DateTime().MissingOrInvalid()) exif.SetDateTime(kDate);
    const auto rewritten = exif.RewriteGraphic(input);
    TExifData again;
    Require(again.LoadFromStream(rewritten));
    // Compares with the date held in memory after setting it, and only if there was one to
    // replace.
    Require(!had_original || again.DateTimeOriginal() == exif.DateTimeOriginal());
    Require(again.ThumbnailStrips() == exif.ThumbnailStrips());
  } catch (const ExifError&) {
  }
}

void RunPatchInput(std::span<const std::uint8_t> input) {
  const std::filesystem::path& path = PatchFile();
  {
    // The inner block closes the stream, so the input is written out before the patcher opens the
    // file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input.data()),
              static_cast<std::streamsize>(input.size()));
  }
  const std::u16string file = platform::PathFromNative(path.string());
  bool had_original = false;
  bool patched = false;
  try {
    TExifDataPatcher patcher(file);
    had_original = !patcher.DateTimeOriginal().MissingOrInvalid();
    if (had_original) patcher.SetDateTimeOriginal(kDate);
    if (!patcher.DateTime().MissingOrInvalid()) patcher.SetDateTime(kDate);
    patcher.CloseFile(true);
    // Reached only if nothing above raised, closing included; a refusal at any step leaves it
    // false.
    patched = true;
  } catch (const ExifError&) {
  }
  if (!patched) {
    const std::vector<std::uint8_t> after = FileBytes(path);
    // The form with four iterators also catches a change in length.
    Require(std::equal(after.begin(), after.end(), input.begin(), input.end()));
    return;
  }
  if (!had_original) return;
  TExifData again;
  Require(again.LoadFromGraphic(file));
  // A file with no place for a sub-second part reads back 09:15:00.000, so 5 ms less is accepted
  // too.
  Require(ToMilliseconds(again.DateTimeOriginal()) == ToMilliseconds(kDate) ||
          ToMilliseconds(again.DateTimeOriginal()) == ToMilliseconds(kDate) - 5);
}

std::span<const FuzzTarget> PhotoFuzzTargets() {
  // Static, because the returned span only points at the table.
  static constexpr FuzzTarget kTargets[] = {
      {"fuzz_segments", RunSegmentsInput},  {"fuzz_tiff", RunTiffInput},
      {"fuzz_jpeg_load", RunJpegLoadInput}, {"fuzz_xmp", RunXmpInput},
      {"fuzz_rewrite", RunRewriteInput},    {"fuzz_patch", RunPatchInput}};
  return kTargets;
}

}  // namespace stampwise::testing

#include "photo/maker_note.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace stampwise {
namespace {

using namespace std::string_view_literals;

// Layouts that open with a signature and then hold a directory in the note's own byte order.
struct PrefixedLayout {
  std::string_view signature;
  std::uint32_t directory_offset;  // from the start of the note
  bool offsets_from_note;          // value offsets count from the note, not the TIFF header
};

// Tried last to first, so a later entry takes precedence over an earlier one of the same prefix.
constexpr std::array kLayouts = {
    PrefixedLayout{"OLYMP\0"sv, 8, false},
    PrefixedLayout{"Panasonic\0\0\0"sv, 12, false},
    PrefixedLayout{"FUJIFILM"sv, 12, true},
    PrefixedLayout{"OLYMPUS\0II"sv, 12, true},
};

// Nikon's third layout: a TIFF structure of its own after ten bytes, its offsets counting from
// that structure's header and its byte order its own.
constexpr std::string_view kNikonSignature = "Nikon\0\x02"sv;
constexpr std::uint32_t kNikonHeaderOffset = 10;
constexpr std::size_t kTiffHeaderSize = 8;

constexpr std::size_t kEntrySize = 12;

bool Begins(std::span<const std::uint8_t> note, std::string_view signature) {
  return note.size() >= signature.size() &&
         std::memcmp(note.data(), signature.data(), signature.size()) == 0;
}

}  // namespace

FoundMakerNote ReadMakerNoteDirectory(const TTiffParser& parser, std::uint32_t note_offset,
                                      std::span<const std::uint8_t> note) {
  if (Begins(note, kNikonSignature) && note.size() >= kNikonHeaderOffset + kTiffHeaderSize &&
      HasTiffHeader(note.subspan(kNikonHeaderOffset))) {
    const std::int64_t origin = std::int64_t{note_offset} + kNikonHeaderOffset;
    const TTiffParser inner(parser.Stream(), parser.Base() + static_cast<std::size_t>(origin));
    const TTiffParser reader = parser.InByteOrder(inner.Endianness());
    return {reader, reader.ReadDirectory(origin + inner.FirstDirectoryOffset(), kTagMakerNoteIndex,
                                         origin)};
  }
  for (auto layout = kLayouts.rbegin(); layout != kLayouts.rend(); ++layout) {
    if (!Begins(note, layout->signature)) continue;
    const std::int64_t internal = layout->offsets_from_note ? note_offset : 0;
    return {parser, parser.ReadDirectory(std::int64_t{note_offset} + layout->directory_offset,
                                         kTagMakerNoteIndex, internal)};
  }
  return {parser, parser.ReadDirectory(note_offset, kTagMakerNoteIndex)};
}

ByteRange MakerNoteExtent(const TExifSection& maker_note, ByteRange note) {
  if (maker_note.LoadErrors() != 0 || maker_note.Empty()) return note;
  ByteRange extent = note;
  const auto widen = [&extent](std::uint64_t start, std::uint64_t end) {
    extent.start = std::min(extent.start, start);
    extent.end = std::max(extent.end, end);
  };
  // The entry count before the first entry, the next-directory offset after the last.
  const std::uint64_t first_entry = maker_note.FirstTagHeaderOffset();
  if (first_entry >= 2) {
    widen(first_entry - 2, first_entry + kEntrySize * maker_note.Tags().size() + 4);
  }
  for (const TExifTag& tag : maker_note.Tags()) {
    if (tag.WellFormed && tag.OriginalDataSize > 4) {
      widen(tag.OriginalDataOffset, std::uint64_t{tag.OriginalDataOffset} + tag.OriginalDataSize);
    }
  }
  return extent;
}

}  // namespace stampwise

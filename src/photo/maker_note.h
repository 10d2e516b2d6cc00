#pragma once
// Finds the directory inside a maker note. Layouts not recognised are read as a headerless
// directory.
#include <cstdint>
#include <span>
#include <string_view>

#include "photo/exif_section.h"
#include "photo/tiff_parser.h"

namespace stampwise {

inline constexpr int kTagMakerNoteIndex = 37500;

struct FoundMakerNote {
  TTiffParser parser;  // reads the directory's values, in the note's own byte order
  TFoundTiffDirectory directory;
};

// The maker note's directory, read from the TIFF structure that holds the note; its offsets
// count from that structure's header, whatever the note's own offsets count from.
FoundMakerNote ReadMakerNoteDirectory(const TTiffParser& parser, std::uint32_t note_offset,
                                      std::span<const std::uint8_t> note);

// Offsets relative to the TIFF header, end excluded.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// The note's own bytes widened to its directory and every value its entries point to; a
// directory read with load errors is not trusted to point anywhere.
ByteRange MakerNoteExtent(const TExifSection& maker_note, ByteRange note);

}  // namespace stampwise

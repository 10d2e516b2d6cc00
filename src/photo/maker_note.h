#pragma once
// Finds the directory inside a maker note. Layouts not recognised are read as a headerless
// directory.
#include <cstdint>
#include <span>
#include <string_view>

#include "photo/tiff_parser.h"

namespace stampwise {

inline constexpr int kTagMakerNoteIndex = 37500;

// The maker note's directory, read from the TIFF structure that holds the note.
TFoundTiffDirectory ReadMakerNoteDirectory(const TTiffParser& parser, std::uint32_t note_offset,
                                           std::span<const std::uint8_t> note);

}  // namespace stampwise

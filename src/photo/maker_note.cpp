#include "photo/maker_note.h"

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

bool Begins(std::span<const std::uint8_t> note, std::string_view signature) {
  return note.size() >= signature.size() &&
         std::memcmp(note.data(), signature.data(), signature.size()) == 0;
}

}  // namespace

TFoundTiffDirectory ReadMakerNoteDirectory(const TTiffParser& parser, std::uint32_t note_offset,
                                           std::span<const std::uint8_t> note) {
  for (auto layout = kLayouts.rbegin(); layout != kLayouts.rend(); ++layout) {
    if (!Begins(note, layout->signature)) continue;
    const std::int64_t internal = layout->offsets_from_note ? note_offset : 0;
    return parser.ReadDirectory(std::int64_t{note_offset} + layout->directory_offset,
                                kTagMakerNoteIndex, internal);
  }
  return parser.ReadDirectory(note_offset, kTagMakerNoteIndex);
}

}  // namespace stampwise

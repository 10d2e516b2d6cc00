/*
 * Walks the boxes of a file held in memory and writes a widened copy, leaving the input as it was.
 * Build goes over the top level, where a placeholder and the mdat behind it merge into one box and
 * the rest goes through Rebuilt. Rebuilt calls itself for the containers that lead to the movie,
 * track and media headers, has Version1 widen those, and copies other boxes unchanged.
 */
#pragma once
// An MP4 or MOV rebuilt with 64-bit boxes, as writers of large files leave them.
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "photo/byte_order.h"

namespace stampwise::testing {

// Rebuilds a file whose movie box follows its media data with 64-bit box sizes and version-1
// (64-bit) header times; the media data stays where it was, so its chunk offsets still hold.
class WideBoxes {
 public:
  // Only a reference is kept, so the vector passed in must outlive this object.
  explicit WideBoxes(const std::vector<std::uint8_t>& file) : file_(file) {}
  [[nodiscard]] std::vector<std::uint8_t> Build() const {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    // The walk moves on by the size in each header, so the input needs real 32-bit sizes, not the
    // special values 0 and 1.
    while (at < file_.size()) {
      const auto [type, size] = Header(at);
      if (type == "wide") {
        // The placeholder in front of mdat becomes mdat's 64-bit size field.
        const auto [mdat_type, mdat_size] = Header(at + size);
        // The 8-byte wide box and the 8-byte mdat header give way to one 16-byte header, so the
        // media data keeps its offset: with wide at 32, it starts at 48 before and after.
        Wide(out, "mdat",
             std::vector<std::uint8_t>(
                 file_.begin() + static_cast<std::ptrdiff_t>(at + size + 8),
                 file_.begin() + static_cast<std::ptrdiff_t>(at + size + mdat_size)));
        at += size + mdat_size;
        continue;
      }
      const std::vector<std::uint8_t> rebuilt = Rebuilt(at, type, size);
      out.insert(out.end(), rebuilt.begin(), rebuilt.end());
      at += size;
    }
    return out;
  }

 private:
  [[nodiscard]] std::pair<std::string, std::size_t> Header(std::size_t at) const {
    return {std::string(file_.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        file_.begin() + static_cast<std::ptrdiff_t>(at + 8)),
            ReadU32(std::span(file_).subspan(at), TEndianness::BigEndian)};
  }
  static void Wide(std::vector<std::uint8_t>& out, const std::string& type,
                   const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> header(16, 0);
    // A 32-bit size of 1 says that the real size follows the type as 64 bits. That size counts the
    // 16 header bytes: a payload of 100 gives 116.
    PutU32(header.data(), 1, TEndianness::BigEndian);
    std::copy(type.begin(), type.end(), header.begin() + 4);
    const std::uint64_t size = 16 + payload.size();
    PutU32(header.data() + 8, static_cast<std::uint32_t>(size >> 32), TEndianness::BigEndian);
    PutU32(header.data() + 12, static_cast<std::uint32_t>(size), TEndianness::BigEndian);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), payload.begin(), payload.end());
  }
  [[nodiscard]] std::vector<std::uint8_t> Rebuilt(std::size_t at, const std::string& type,
                                                  std::size_t size) const {
    static const std::set<std::string> kContainers = {"moov", "trak", "mdia"};
    const auto begin = file_.begin() + static_cast<std::ptrdiff_t>(at + 8);
    const auto end = file_.begin() + static_cast<std::ptrdiff_t>(at + size);
    std::vector<std::uint8_t> payload(begin, end);
    if (kContainers.count(type)) {
      // Children are rebuilt first because some grow, and the parent's size must cover them as
      // they end up.
      payload.clear();
      for (std::size_t child = at + 8; child < at + size;) {
        const auto [child_type, child_size] = Header(child);
        const std::vector<std::uint8_t> rebuilt = Rebuilt(child, child_type, child_size);
        payload.insert(payload.end(), rebuilt.begin(), rebuilt.end());
        child += child_size;
      }
    } else if (type == "mvhd" || type == "tkhd" || type == "mdhd") {
      payload = Version1(type, payload);
    } else {
      // Steps back over the 8-byte header to copy the box whole. This way minf, with the chunk
      // offsets below it, stays as it was.
      return std::vector<std::uint8_t>(begin - 8, end);
    }
    std::vector<std::uint8_t> out;
    Wide(out, type, payload);
    return out;
  }
  // Each 32-bit time and the duration become 64-bit.
  static std::vector<std::uint8_t> Version1(const std::string& type,
                                            const std::vector<std::uint8_t>& payload) {
    const auto widen = [](std::vector<std::uint8_t>& out, std::span<const std::uint8_t> field) {
      // Four zero bytes in front of a big-endian value widen it without changing it.
      out.insert(out.end(), 4, 0);
      out.insert(out.end(), field.begin(), field.end());
    };
    const std::span<const std::uint8_t> in(payload);
    std::vector<std::uint8_t> out = {1, in[1], in[2], in[3]};
    widen(out, in.subspan(4, 4));
    widen(out, in.subspan(8, 4));
    // In a tkhd, a track ID and a reserved field, 8 bytes, come before the duration; the others
    // have a 4-byte timescale there. The three widened fields add 12 bytes, so an mvhd payload of
    // 100 becomes 112.
    out.insert(out.end(), in.begin() + 12, in.begin() + (type == "tkhd" ? 20 : 16));
    const std::size_t duration = type == "tkhd" ? 20 : 16;
    widen(out, in.subspan(duration, 4));
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(duration + 4), in.end());
    return out;
  }
  const std::vector<std::uint8_t>& file_;
};

}  // namespace stampwise::testing

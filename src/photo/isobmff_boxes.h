#pragma once
// The boxes of the ISO base media file format (ISO/IEC 14496-12), which HEIF, MP4 and QuickTime
// files are made of: read header by header through a byte source, payloads only when asked.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "photo/byte_source.h"

namespace stampwise {

using TFourCC = std::uint32_t;

constexpr TFourCC FourCC(std::string_view name) {
  return static_cast<TFourCC>(static_cast<unsigned char>(name[0])) << 24 |
         static_cast<TFourCC>(static_cast<unsigned char>(name[1])) << 16 |
         static_cast<TFourCC>(static_cast<unsigned char>(name[2])) << 8 |
         static_cast<TFourCC>(static_cast<unsigned char>(name[3]));
}

inline constexpr TFourCC kBoxFileType = FourCC("ftyp");
inline constexpr TFourCC kBoxMeta = FourCC("meta");
inline constexpr TFourCC kBoxHandler = FourCC("hdlr");
inline constexpr TFourCC kBoxUuid = FourCC("uuid");

struct TBox {
  TFourCC Type = 0;
  std::uint64_t Offset = 0;      // the first byte of its header
  std::uint64_t HeaderSize = 0;  // 8; 16 with a 64-bit size; 16 more for a uuid box
  std::uint64_t Size = 0;        // header and payload
  [[nodiscard]] std::uint64_t PayloadOffset() const { return Offset + HeaderSize; }
  [[nodiscard]] std::uint64_t PayloadSize() const { return Size - HeaderSize; }
  [[nodiscard]] std::uint64_t End() const { return Offset + Size; }
};

// The boxes one after another from begin to end; a size of 0 runs to end. Raises
// EDamagedContainer for a box whose size is below its header or runs past end.
[[nodiscard]] std::vector<TBox> ReadBoxes(const TByteSource& source, std::uint64_t begin,
                                          std::uint64_t end);
[[nodiscard]] std::vector<TBox> ReadChildBoxes(const TByteSource& source, const TBox& parent,
                                               std::uint64_t skip = 0);

[[nodiscard]] std::optional<TBox> FirstBox(const std::vector<TBox>& boxes, TFourCC type);

// The payload; raises EUnsupportedLayout for one too large to be metadata (above 16 MiB).
[[nodiscard]] std::vector<std::uint8_t> ReadPayload(const TByteSource& source, const TBox& box);

// The offset of a meta box's first child: QuickTime's meta has no version and flags, the ISO
// one does.
[[nodiscard]] std::uint64_t MetaChildrenOffset(const TByteSource& source, const TBox& meta);

// Big-endian numbers of a payload; raises EDamagedContainer when the payload is too short.
class TPayloadReader {
 public:
  explicit TPayloadReader(std::span<const std::uint8_t> payload) : payload_(payload) {}
  [[nodiscard]] std::uint64_t Number(std::size_t bytes);  // 0 to 8 bytes
  [[nodiscard]] std::uint8_t U8() { return static_cast<std::uint8_t>(Number(1)); }
  [[nodiscard]] std::uint16_t U16() { return static_cast<std::uint16_t>(Number(2)); }
  [[nodiscard]] std::uint32_t U32() { return static_cast<std::uint32_t>(Number(4)); }
  // Text up to a zero byte or the end.
  [[nodiscard]] std::string_view Text();
  void Skip(std::size_t bytes);
  [[nodiscard]] std::size_t Position() const { return at_; }
  [[nodiscard]] std::size_t Left() const { return payload_.size() - at_; }

 private:
  std::span<const std::uint8_t> payload_;
  std::size_t at_ = 0;
};

}  // namespace stampwise

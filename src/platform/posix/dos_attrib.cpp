/*
 * Translates a user.DOSATTRIB value to and from attribute bits and an optional create time.
 * Decoding looks for the hex text first and then for a binary record behind it, whose values win
 * over the text; a value without the text is tried as a bare record. Encoding writes both forms
 * with the same attributes.
 */
#include "platform/posix/dos_attrib.h"

#include <cstddef>

namespace stampwise::platform::posix {

namespace {

constexpr std::uint32_t kValidAttributes = 0x1;
constexpr std::uint32_t kValidCreateTime = 0x10;

// Little-endian reads within one buffer; every read checks its bounds.
class Reader {
 public:
  // Keeps a reference, so the bytes must outlive the reader.
  Reader(const std::vector<std::uint8_t>& bytes, std::size_t start) : bytes_(bytes), at_(start) {}

  std::optional<std::uint64_t> Take(std::size_t width) {
    // A read that does not fit fails without moving the position.
    if (at_ + width > bytes_.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // The first byte is the lowest: 0x34 0x12 gives 0x1234.
      value |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
    }
    at_ += width;
    return value;
  }
  bool Skip(std::size_t width) {
    if (at_ + width > bytes_.size()) return false;
    at_ += width;
    return true;
  }
  // Record fields are aligned to 4 bytes from the record's start.
  void Align(std::size_t record_start) {
    while ((at_ - record_start) % 4 != 0) ++at_;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_;
};

std::optional<DosAttrib> DecodeRecord(const std::vector<std::uint8_t>& bytes, std::size_t start) {
  Reader reader(bytes, start);
  const auto version = reader.Take(2);
  const auto level = reader.Take(2);
  // The version stands in the record twice. Unequal values, or one outside 1 to 5, mean that these
  // bytes are no record.
  if (!version || !level || *version != *level || *version < 1 || *version > 5) {
    return std::nullopt;
  }
  reader.Align(start);
  std::uint32_t valid = kValidAttributes | kValidCreateTime;
  // If this skip does not fit, the position stays and the 4-byte read of the attributes fails as
  // well, so its result need not be checked.
  if (*version == 2) reader.Skip(4);  // flags of the old layout, not a validity mask
  if (*version >= 3) {
    const auto flags = reader.Take(4);
    if (!flags) return std::nullopt;
    valid = static_cast<std::uint32_t>(*flags);
  }
  const auto attributes = reader.Take(4);
  if (!attributes) return std::nullopt;
  if (*version <= 3 && !reader.Skip(4 + 8 + 8)) return std::nullopt;  // ea size, size, alloc
  if (*version == 4 && !reader.Skip(8)) return std::nullopt;          // itime
  const auto create_time = reader.Take(8);
  if (!create_time) return std::nullopt;

  DosAttrib result;
  if ((valid & kValidAttributes) != 0) result.attributes = static_cast<std::uint32_t>(*attributes);
  // The old layouts have no validity mask; zero there means "never set".
  const bool has_create = *version >= 3 ? (valid & kValidCreateTime) != 0 : *create_time != 0;
  if (has_create) result.create_time = *create_time;
  return result;
}

int HexDigit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0x" and up to eight hex digits; the length of the text through its NUL comes back in end.
std::optional<std::uint32_t> DecodeText(const std::vector<std::uint8_t>& bytes, std::size_t& end) {
  if (bytes.size() < 3 || bytes[0] != '0' || (bytes[1] != 'x' && bytes[1] != 'X')) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  std::size_t at = 2;
  for (; at < bytes.size() && bytes[at] != 0; ++at) {
    const int digit = HexDigit(bytes[at]);
    // Index 10 is reached after the prefix and eight digits; a ninth digit is refused, as it would
    // push the first one out of the 32 bits.
    if (digit < 0 || at >= 10) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  // A bare "0x" is no number.
  if (at == 2) return std::nullopt;
  end = at < bytes.size() ? at + 1 : at;
  return value;
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::optional<DosAttrib> DecodeDosAttrib(const std::vector<std::uint8_t>& bytes) {
  std::size_t text_end = 0;
  const std::optional<std::uint32_t> text = DecodeText(bytes, text_end);
  if (!text) return DecodeRecord(bytes, 0);
  // Zero bytes behind the text are padding. Skipping them cannot eat into a valid record, whose
  // first byte is the low byte of a version from 1 to 5.
  std::size_t record = text_end;
  while (record < bytes.size() && bytes[record] == 0) ++record;
  if (record < bytes.size()) {
    // A tail that is no record does not spoil the value: the number from the text is used, without
    // a create time.
    if (auto decoded = DecodeRecord(bytes, record)) return decoded;
  }
  return DosAttrib{*text, std::nullopt};
}

std::vector<std::uint8_t> EncodeDosAttrib(const DosAttrib& value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::vector<std::uint8_t> out = {'0', 'x'};
  // Finds the highest hex digit that is not zero. For 0x20 the shift stops at 4 and the text is
  // "0x20"; for 0 it runs down to 0 and the text is "0x0".
  std::size_t shift = 28;
  while (shift > 0 && ((value.attributes >> shift) & 0xF) == 0) shift -= 4;
  for (;; shift -= 4) {
    out.push_back(static_cast<std::uint8_t>(kDigits[(value.attributes >> shift) & 0xF]));
    if (shift == 0) break;
  }
  out.push_back(0);
  // "0x20" and its NUL take 5 bytes, so one more zero puts the record at offset 6; "0x0" with its
  // NUL takes 4 and needs none.
  if (out.size() % 2 != 0) out.push_back(0);
  PutLittleEndian(out, 5, 2);
  PutLittleEndian(out, 5, 2);
  // An unknown create time still fills its 8 bytes with zero to keep the layout, and the clear bit
  // tells a reader to ignore it.
  const std::uint32_t valid = kValidAttributes | (value.create_time ? kValidCreateTime : 0);
  PutLittleEndian(out, valid, 4);
  PutLittleEndian(out, value.attributes, 4);
  PutLittleEndian(out, value.create_time.value_or(0), 8);
  return out;
}

}  // namespace stampwise::platform::posix

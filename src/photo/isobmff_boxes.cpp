/*
 * Boxes are walked by their headers: ReadBoxes reads size and type, then jumps to the next box,
 * and payloads stay unread until ReadPayload fetches one. ReadChildBoxes does the same walk inside
 * a parent, and MetaChildrenOffset computes the skip that fits a meta box. TPayloadReader steps
 * through payload bytes with a position that its checks keep within them.
 */
#include "photo/isobmff_boxes.h"

#include "photo/patch_plan.h"

namespace stampwise {
namespace {

constexpr std::uint64_t kCompactHeader = 8;
constexpr std::uint64_t kLargeSizeField = 8;
constexpr std::uint64_t kUserTypeSize = 16;
constexpr std::uint32_t kSizeToEnd = 0;
constexpr std::uint32_t kSizeIsLarge = 1;
constexpr std::uint64_t kFullBoxHeader = 4;
// Metadata payloads are small; a larger one is no metadata this code reads.
constexpr std::uint64_t kLargestPayload = std::uint64_t{16} * 1024 * 1024;

std::uint64_t BigEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (const std::uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

}  // namespace

std::vector<TBox> ReadBoxes(const TByteSource& source, std::uint64_t begin, std::uint64_t end) {
  std::vector<TBox> boxes;
  std::uint64_t at = begin;
  while (at < end) {
    if (end - at < kCompactHeader) throw EDamagedContainer("A box is cut short");
    const std::vector<std::uint8_t> header = ReadSourceBytes(source, at, kCompactHeader);
    TBox box;
    box.Offset = at;
    box.Type = static_cast<TFourCC>(BigEndian(std::span(header).subspan(4, 4)));
    box.HeaderSize = kCompactHeader;
    const auto size = static_cast<std::uint32_t>(BigEndian(std::span(header).first(4)));
    if (size == kSizeIsLarge) {
      if (end - at < kCompactHeader + kLargeSizeField)
        throw EDamagedContainer("A box is cut short");
      box.Size = BigEndian(ReadSourceBytes(source, at + kCompactHeader, kLargeSizeField));
      box.HeaderSize += kLargeSizeField;
    } else {
      box.Size = size == kSizeToEnd ? end - at : size;
    }
    // The 16-byte user type counts as header, so a uuid box with a 64-bit size has a header of 8 +
    // 8 + 16 = 32 bytes.
    if (box.Type == kBoxUuid) box.HeaderSize += kUserTypeSize;
    // The lower bound keeps PayloadSize from wrapping and makes each step move at forward, so the
    // loop ends. The upper bound is compared with end - at because at + box.Size could overflow
    // with a 64-bit size.
    if (box.Size < box.HeaderSize || box.Size > end - at) {
      throw EDamagedContainer("A box's size does not fit its place");
    }
    boxes.push_back(box);
    at += box.Size;
  }
  return boxes;
}

std::vector<TBox> ReadChildBoxes(const TByteSource& source, const TBox& parent,
                                 std::uint64_t skip) {
  // A skip past the payload would put begin beyond the parent's end, and ReadBoxes would return an
  // empty list instead of raising an error.
  if (skip > parent.PayloadSize()) throw EDamagedContainer("A box is cut short");
  return ReadBoxes(source, parent.PayloadOffset() + skip, parent.End());
}

std::optional<TBox> FirstBox(const std::vector<TBox>& boxes, TFourCC type) {
  for (const TBox& box : boxes) {
    if (box.Type == type) return box;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> ReadPayload(const TByteSource& source, const TBox& box) {
  if (box.PayloadSize() > kLargestPayload) throw EUnsupportedLayout("A metadata box is too large");
  return ReadSourceBytes(source, box.PayloadOffset(), box.PayloadSize());
}

std::uint64_t MetaChildrenOffset(const TByteSource& source, const TBox& meta) {
  if (meta.PayloadSize() < kCompactHeader) return kFullBoxHeader;
  const std::vector<std::uint8_t> start = ReadSourceBytes(source, meta.PayloadOffset(), 8);
  // Bytes 4 to 7 are the first child's type when it starts at once, but its size when version and
  // flags come first. The test relies on hdlr being the first child.
  const bool child_first = BigEndian(std::span(start).subspan(4, 4)) == kBoxHandler;
  return child_first ? 0 : kFullBoxHeader;
}

std::uint64_t TPayloadReader::Number(std::size_t bytes) {
  if (Left() < bytes) throw EDamagedContainer("A box's fields are cut short");
  const std::uint64_t value = BigEndian(payload_.subspan(at_, bytes));
  at_ += bytes;
  return value;
}

std::string_view TPayloadReader::Text() {
  const auto rest = payload_.subspan(at_);
  std::size_t length = 0;
  while (length < rest.size() && rest[length] != 0) ++length;
  // A zero byte is stepped over: abc and a zero move at_ by 4, abc at the very end by 3. The
  // returned view points into the payload bytes and must not outlive them.
  at_ += length + (length < rest.size() ? 1 : 0);
  return {reinterpret_cast<const char*>(rest.data()), length};
}

void TPayloadReader::Skip(std::size_t bytes) {
  if (Left() < bytes) throw EDamagedContainer("A box's fields are cut short");
  at_ += bytes;
}

}  // namespace stampwise

/*
 * Walks the linked directories of a TIFF structure, held in memory or reached through a byte
 * source, and lists their entries without loading out-of-line values. The constructors check the
 * header and set the byte order and first offset that later reads depend on. ReadDirectory does
 * the bounds checks and records damage; MainChain and OpenSubDirectory call it for the directories
 * they reach. ReadValue fetches a value afterwards from the offset ReadDirectory has checked.
 * Offsets in entries count from the TIFF header, so base_ is added before a fetch.
 */
#include "photo/tiff_parser.h"

#include <algorithm>
#include <set>

#include "photo/errors.h"
#include "photo/field_types.h"

namespace stampwise {
namespace {

constexpr std::size_t kEntrySize = 12;

// LONG tags whose values are sizes or image offsets, never directory offsets.
bool IsNonPointerLong(std::uint16_t id) {
  switch (id) {
    case 256:
    case 257:
    case 273:
    case 279:
    case 324:
    case 325:
    case 513:
    case 514:
    case 40962:
    case 40963: return true;
    default: return false;
  }
}

}  // namespace

// The count is widened before the multiplication, so a large count cannot overflow 32 bits. An
// ElementCount of -1 makes the size negative, which is how IsWellFormed recognises a value outside
// the stream.
std::int64_t TTiffTagInfo::DataSize() const {
  return std::int64_t{ElementCount} * TiffTypeSize(DataType);
}

bool TTiffTagInfo::IsWellFormed() const { return IsValidTiffType(DataType) && DataSize() >= 0; }

bool HasTiffHeader(std::span<const std::uint8_t> stream) {
  if (stream.size() < 4) return false;
  if (stream[0] == 'I' && stream[1] == 'I') return stream[2] == 42 && stream[3] == 0;
  if (stream[0] == 'M' && stream[1] == 'M') return stream[2] == 0 && stream[3] == 42;
  return false;
}

bool IsSubDirectoryPointer(const TTiffTagInfo& entry) {
  if (entry.ElementCount != 1) return false;
  return entry.DataType == kTiffIfd || (entry.DataType == kTiffLong && !IsNonPointerLong(entry.ID));
}

TTiffParser::TTiffParser(std::span<const std::uint8_t> stream, std::size_t base)
    : stream_(stream), base_(base) {
  ReadHeader(kTiffMagic);
}

TTiffParser::TTiffParser(const TByteSource& source, std::size_t base, std::uint16_t magic)
    : source_(&source), base_(base) {
  ReadHeader(magic);
}

void TTiffParser::ReadHeader(std::uint16_t magic) {
  if (base_ > Size() || Size() - base_ < 8) throw EInvalidTiffData(kMsgInvalidTiffData);
  const std::vector<std::uint8_t> header = Fetch(base_, 8);
  if (header[0] == 'I' && header[1] == 'I') {
    endianness_ = TEndianness::SmallEndian;
  } else if (header[0] == 'M' && header[1] == 'M') {
    endianness_ = TEndianness::BigEndian;
  } else {
    throw EInvalidTiffData(kMsgInvalidTiffData);
  }
  const std::span<const std::uint8_t> fields(header);
  if (ReadU16(fields.subspan(2), endianness_) != magic) throw EInvalidTiffData(kMsgInvalidTiffData);
  first_offset_ = ReadU32(fields.subspan(4), endianness_);
}

std::vector<std::uint8_t> TTiffParser::Fetch(std::uint64_t at, std::size_t size) const {
  if (source_) return ReadSourceBytes(*source_, at, size);
  if (at > stream_.size() || stream_.size() - at < size) throw EReadError(kMsgStreamReadError);
  const auto start = stream_.begin() + static_cast<std::ptrdiff_t>(at);
  return {start, start + static_cast<std::ptrdiff_t>(size)};
}

std::vector<TFoundTiffDirectory> TTiffParser::MainChain(std::size_t max_count) const {
  std::vector<TFoundTiffDirectory> chain;
  std::set<std::uint32_t> visited;
  std::uint32_t offset = first_offset_;
  // An offset is followed only once, so a chain that links back to an earlier directory ends
  // instead of looping. A damaged directory still joins the chain, with its LoadErrors set.
  while (chain.size() < max_count && visited.insert(offset).second) {
    chain.push_back(ReadDirectory(offset, static_cast<int>(chain.size())));
    if (!chain.back().HasNext) break;
    offset = chain.back().NextOffset;
  }
  return chain;
}

TFoundTiffDirectory TTiffParser::ReadDirectory(std::int64_t offset, int index,
                                               std::int64_t internal_offset) const {
  TFoundTiffDirectory directory;
  directory.Index = index;
  const std::int64_t size = static_cast<std::int64_t>(Size());
  const std::int64_t base = static_cast<std::int64_t>(base_);
  const std::int64_t start = base + offset;
  if (start < 0 || start + 2 > size) {
    directory.LoadErrors = leBadOffset;
    return directory;
  }
  std::size_t count = ReadU16(Fetch(static_cast<std::uint64_t>(start), 2), endianness_);
  // Whole entries that fit behind the two count bytes: with size 100 and start 50, 48 bytes hold
  // 4, so a stated count of 10 is cut to 4 and the fetch below stays inside the stream.
  const std::size_t fits = static_cast<std::size_t>(size - start - 2) / kEntrySize;
  const bool cut = count > fits;
  if (cut) {
    count = fits;
    directory.LoadErrors |= leBadTagCount;
  }
  const std::vector<std::uint8_t> entries =
      Fetch(static_cast<std::uint64_t>(start) + 2, count * kEntrySize);
  bool previous_well_formed = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(start) + 2 + i * kEntrySize;
    const auto entry_bytes =
        std::span<const std::uint8_t>(entries).subspan(i * kEntrySize, kEntrySize);
    TTiffTagInfo entry;
    entry.HeaderOffset = static_cast<std::uint32_t>(static_cast<std::int64_t>(at) - base);
    entry.ID = ReadU16(entry_bytes, endianness_);
    entry.DataType = ReadU16(entry_bytes.subspan(2), endianness_);
    // A count of 2^31 or more turns negative here, and the entry then fails IsWellFormed.
    entry.ElementCount = static_cast<std::int32_t>(ReadU32(entry_bytes.subspan(4), endianness_));
    // Up to four bytes lie in the entry itself: two SHORTs in an entry at HeaderOffset 10 get
    // DataOffset 18, while three take 6 bytes and are found by offset. internal_offset does not
    // apply to inline values.
    if (entry.DataSize() < 5) {
      entry.DataOffset = entry.HeaderOffset + 8;
    } else {
      const std::int64_t value_offset =
          std::int64_t{ReadU32(entry_bytes.subspan(8), endianness_)} + internal_offset;
      // A value may neither overlap the 8-byte header nor leave the stream at either end.
      if (value_offset < 8 || base + value_offset < 0 ||
          base + value_offset + entry.DataSize() > size) {
        entry.ElementCount = -1;
      } else {
        entry.DataOffset = static_cast<std::uint32_t>(value_offset);
      }
    }
    if (!entry.IsWellFormed()) {
      // One malformed entry is kept and reading goes on, but a second in a row ends the directory.
      // HasNext is still false at this point, so MainChain stops here too.
      if (!previous_well_formed) {
        directory.LoadErrors |= leBadTagCount;
        return directory;
      }
      directory.LoadErrors |= leBadTagHeader;
      // A count too large for the stream together with a malformed first entry leaves nothing
      // credible, so the directory comes back empty.
      if (i == 0 && cut) {
        directory.Entries.clear();
        return directory;
      }
    }
    previous_well_formed = entry.IsWellFormed();
    directory.Entries.push_back(entry);
  }
  const std::int64_t next_at = start + 2 + static_cast<std::int64_t>(count * kEntrySize);
  // A stream that ends before the next link is no error; the directory simply counts as the last
  // one.
  if (next_at + 4 <= size) {
    directory.NextOffset = ReadU32(Fetch(static_cast<std::uint64_t>(next_at), 4), endianness_);
    const std::int64_t largest = size - base - 4;
    directory.HasNext = directory.NextOffset != 0 && directory.NextOffset <= largest;
  }
  return directory;
}

std::optional<TFoundTiffDirectory> TTiffParser::OpenSubDirectory(
    const TTiffTagInfo& pointer) const {
  if (!IsSubDirectoryPointer(pointer)) return std::nullopt;
  const std::vector<std::uint8_t> value = ReadValue(pointer);
  if (value.size() != 4) return std::nullopt;
  // ReadValue has already converted the bytes, so they are read in machine order and not in
  // endianness_.
  const std::uint32_t offset = ReadU32(value, MachineOrder());
  TFoundTiffDirectory directory = ReadDirectory(offset, pointer.ID);
  // Damage is tolerated once at least three entries were read; with fewer, the pointer probably
  // led to something that is no directory.
  if (directory.LoadErrors != 0 && directory.Entries.size() < 3) return std::nullopt;
  return directory;
}

std::vector<std::uint8_t> TTiffParser::ReadValue(const TTiffTagInfo& entry) const {
  if (!entry.IsWellFormed()) return {};
  std::vector<std::uint8_t> value =
      Fetch(std::uint64_t{base_} + entry.DataOffset, static_cast<std::size_t>(entry.DataSize()));
  ConvertValueOrder(value, entry.DataType, endianness_, MachineOrder());
  return value;
}

std::vector<std::uint64_t> ReadTiffNumbers(const TTiffParser& parser, const TTiffTagInfo& entry) {
  const std::vector<std::uint8_t> value = parser.ReadValue(entry);
  const std::size_t width = entry.DataType == kTiffShort ? 2 : 4;
  std::vector<std::uint64_t> numbers;
  numbers.reserve(value.size() / width);
  // Types other than SHORT are read four bytes at a time, and a remainder shorter than one number
  // is dropped.
  for (std::size_t at = 0; at + width <= value.size(); at += width) {
    const auto bytes = std::span(value).subspan(at, width);
    numbers.push_back(width == 2 ? ReadU16(bytes, MachineOrder()) : ReadU32(bytes, MachineOrder()));
  }
  return numbers;
}

}  // namespace stampwise

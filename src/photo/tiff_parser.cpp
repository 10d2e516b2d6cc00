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
  if (base > stream.size() || stream.size() - base < 8) throw EInvalidTiffData(kMsgInvalidTiffData);
  const auto header = stream.subspan(base, 8);
  if (header[0] == 'I' && header[1] == 'I') {
    endianness_ = TEndianness::SmallEndian;
  } else if (header[0] == 'M' && header[1] == 'M') {
    endianness_ = TEndianness::BigEndian;
  } else {
    throw EInvalidTiffData(kMsgInvalidTiffData);
  }
  if (ReadU16(header.subspan(2), endianness_) != 42) throw EInvalidTiffData(kMsgInvalidTiffData);
  first_offset_ = ReadU32(header.subspan(4), endianness_);
}

std::vector<TFoundTiffDirectory> TTiffParser::MainChain(std::size_t max_count) const {
  std::vector<TFoundTiffDirectory> chain;
  std::set<std::uint32_t> visited;
  std::uint32_t offset = first_offset_;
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
  const std::int64_t size = static_cast<std::int64_t>(stream_.size());
  const std::int64_t base = static_cast<std::int64_t>(base_);
  const std::int64_t start = base + offset;
  if (start < 0 || start + 2 > size) {
    directory.LoadErrors = leBadOffset;
    return directory;
  }
  std::size_t count = ReadU16(stream_.subspan(static_cast<std::size_t>(start)), endianness_);
  const std::size_t fits = static_cast<std::size_t>(size - start - 2) / kEntrySize;
  const bool cut = count > fits;
  if (cut) {
    count = fits;
    directory.LoadErrors |= leBadTagCount;
  }
  bool previous_well_formed = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(start) + 2 + i * kEntrySize;
    const auto entry_bytes = stream_.subspan(at, kEntrySize);
    TTiffTagInfo entry;
    entry.HeaderOffset = static_cast<std::uint32_t>(static_cast<std::int64_t>(at) - base);
    entry.ID = ReadU16(entry_bytes, endianness_);
    entry.DataType = ReadU16(entry_bytes.subspan(2), endianness_);
    entry.ElementCount = static_cast<std::int32_t>(ReadU32(entry_bytes.subspan(4), endianness_));
    if (entry.DataSize() < 5) {
      entry.DataOffset = entry.HeaderOffset + 8;
    } else {
      const std::int64_t value_offset =
          std::int64_t{ReadU32(entry_bytes.subspan(8), endianness_)} + internal_offset;
      if (value_offset < 8 || base + value_offset < 0 ||
          base + value_offset + entry.DataSize() > size) {
        entry.ElementCount = -1;
      } else {
        entry.DataOffset = static_cast<std::uint32_t>(value_offset);
      }
    }
    if (!entry.IsWellFormed()) {
      if (!previous_well_formed) {
        directory.LoadErrors |= leBadTagCount;
        return directory;
      }
      directory.LoadErrors |= leBadTagHeader;
      if (i == 0 && cut) {
        directory.Entries.clear();
        return directory;
      }
    }
    previous_well_formed = entry.IsWellFormed();
    directory.Entries.push_back(entry);
  }
  const std::int64_t next_at = start + 2 + static_cast<std::int64_t>(count * kEntrySize);
  if (next_at + 4 <= size) {
    directory.NextOffset = ReadU32(stream_.subspan(static_cast<std::size_t>(next_at)), endianness_);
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
  const std::uint32_t offset = ReadU32(value, MachineOrder());
  TFoundTiffDirectory directory = ReadDirectory(offset, pointer.ID);
  if (directory.LoadErrors != 0 && directory.Entries.size() < 3) return std::nullopt;
  return directory;
}

std::vector<std::uint8_t> TTiffParser::ReadValue(const TTiffTagInfo& entry) const {
  if (!entry.IsWellFormed()) return {};
  const std::size_t start = base_ + entry.DataOffset;
  const std::size_t size = static_cast<std::size_t>(entry.DataSize());
  if (start > stream_.size() || stream_.size() - start < size)
    throw EReadError(kMsgStreamReadError);
  std::vector<std::uint8_t> value(stream_.begin() + static_cast<std::ptrdiff_t>(start),
                                  stream_.begin() + static_cast<std::ptrdiff_t>(start + size));
  ConvertValueOrder(value, entry.DataType, endianness_, MachineOrder());
  return value;
}

}  // namespace stampwise

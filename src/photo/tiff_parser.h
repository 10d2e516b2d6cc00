#pragma once
// Reads the directories of a TIFF structure into raw entries, recording damage instead of failing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "photo/byte_order.h"
#include "photo/byte_source.h"

namespace stampwise {

struct TTiffTagInfo {
  std::uint32_t HeaderOffset = 0;  // the 12-byte entry, relative to the TIFF header
  std::uint32_t DataOffset = 0;    // the value, relative to the TIFF header
  std::uint16_t ID = 0;
  std::uint16_t DataType = 0;
  std::int32_t ElementCount = 0;  // -1: the value lies outside the stream
  [[nodiscard]] std::int64_t DataSize() const;
  [[nodiscard]] bool IsWellFormed() const;
};

enum TMetadataLoadError : std::uint8_t {
  leBadOffset = 1,
  leBadTagCount = 2,
  leBadTagHeader = 4,
};
using TMetadataLoadErrors = std::uint8_t;

struct TFoundTiffDirectory {
  int Index = 0;  // place in the main chain; for a sub-directory, the ID of its pointer tag
  std::vector<TTiffTagInfo> Entries;
  TMetadataLoadErrors LoadErrors = 0;
  bool HasNext = false;
  std::uint32_t NextOffset = 0;
};

// The number after the byte order in a TIFF header; some raw formats put their own there.
inline constexpr std::uint16_t kTiffMagic = 42;

// True when the stream starts with "II" or "MM" and 42 in that byte order.
bool HasTiffHeader(std::span<const std::uint8_t> stream);

class TTiffParser {
 public:
  // The TIFF header lies at base; raises EInvalidTiffData when it is malformed or cut off.
  TTiffParser(std::span<const std::uint8_t> stream, std::size_t base);
  // Reads only the directories and values asked for from a source that outlives the parser,
  // for a file whose metadata may lie anywhere in it; the header carries magic.
  TTiffParser(const TByteSource& source, std::size_t base, std::uint16_t magic = kTiffMagic);

  [[nodiscard]] TEndianness Endianness() const { return endianness_; }
  [[nodiscard]] std::size_t Base() const { return base_; }
  [[nodiscard]] std::uint32_t FirstDirectoryOffset() const { return first_offset_; }
  // Empty for a parser that reads a source.
  [[nodiscard]] std::span<const std::uint8_t> Stream() const { return stream_; }
  // The same structure read in another byte order, for a maker note that has its own.
  [[nodiscard]] TTiffParser InByteOrder(TEndianness order) const {
    TTiffParser reordered = *this;
    reordered.endianness_ = order;
    return reordered;
  }

  // The first max_count directories of the main chain.
  [[nodiscard]] std::vector<TFoundTiffDirectory> MainChain(std::size_t max_count) const;
  // One directory at an offset from the TIFF header; internal_offset is added to value offsets.
  [[nodiscard]] TFoundTiffDirectory ReadDirectory(std::int64_t offset, int index,
                                                  std::int64_t internal_offset = 0) const;
  // The directory a pointer entry points to; nullopt when the entry is no pointer or the
  // directory read is too damaged to trust.
  [[nodiscard]] std::optional<TFoundTiffDirectory> OpenSubDirectory(
      const TTiffTagInfo& pointer) const;
  // The entry's value in the machine's byte order; empty for a malformed entry.
  [[nodiscard]] std::vector<std::uint8_t> ReadValue(const TTiffTagInfo& entry) const;

 private:
  void ReadHeader(std::uint16_t magic);
  [[nodiscard]] std::uint64_t Size() const { return source_ ? source_->Size() : stream_.size(); }
  // Raises EReadError for bytes past the end.
  [[nodiscard]] std::vector<std::uint8_t> Fetch(std::uint64_t at, std::size_t size) const;

  std::span<const std::uint8_t> stream_;
  const TByteSource* source_ = nullptr;
  std::size_t base_;
  TEndianness endianness_ = TEndianness::SmallEndian;
  std::uint32_t first_offset_ = 0;
};

// A pointer entry: one element of type IFD, or of type LONG for a tag whose LONG is an offset.
bool IsSubDirectoryPointer(const TTiffTagInfo& entry);

// The SHORT or LONG numbers of an entry, in the machine's byte order; empty for a malformed one.
[[nodiscard]] std::vector<std::uint64_t> ReadTiffNumbers(const TTiffParser& parser,
                                                         const TTiffTagInfo& entry);

}  // namespace stampwise

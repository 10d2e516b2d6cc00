#pragma once
// Where the container parsers read a file from: only the places they ask for, so that the
// metadata of a large photo or video is found without reading its image or media data.
#include <cstdint>
#include <span>
#include <vector>

namespace stampwise {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  [[nodiscard]] virtual std::uint64_t Size() const = 0;
  // Fills into with the bytes at offset; false when they cannot all be read.
  [[nodiscard]] virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
};

// The bytes of a buffer that outlives the source.
class TMemoryByteSource final : public TByteSource {
 public:
  explicit TMemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] std::uint64_t Size() const override { return bytes_.size(); }
  [[nodiscard]] bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// size bytes at offset. Raises EReadError when they lie past the source's end and EFileError
// when the source cannot read them.
[[nodiscard]] std::vector<std::uint8_t> ReadSourceBytes(const TByteSource& source,
                                                        std::uint64_t offset, std::uint64_t size);

// True when size bytes at offset lie inside the source.
[[nodiscard]] inline bool SourceHolds(const TByteSource& source, std::uint64_t offset,
                                      std::uint64_t size) {
  return offset <= source.Size() && source.Size() - offset >= size;
}

}  // namespace stampwise

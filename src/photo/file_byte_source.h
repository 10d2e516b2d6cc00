#pragma once
// A byte source over an open file: positioned reads, the small ones served from a few cached
// blocks, since the box and chunk walks read many headers of a few bytes close to each other.
// Only the blocks and values the parsers ask for are read, never the whole file.
#include <array>
#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

#include "photo/byte_source.h"
#include "platform/file.h"

namespace stampwise {

class TFileByteSource final : public TByteSource {
 public:
  // The file must outlive the source, nothing be written through it first, and its size stay as
  // it was when it was opened, which is the size the source reads to.
  // Raises EFileError when the size cannot be read.
  explicit TFileByteSource(const platform::File& file);

  [[nodiscard]] std::uint64_t Size() const override { return size_; }
  [[nodiscard]] bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override;

  // The system's reason for the first read that failed; empty while none did.
  [[nodiscard]] const std::error_code& ReadError() const { return read_error_; }
  // The bytes read from the file so far, cached blocks counted once.
  [[nodiscard]] std::uint64_t BytesRead() const { return bytes_read_; }

  static constexpr std::size_t kBlockSize = 4096;

 private:
  struct Block {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;  // empty: not filled
    std::uint64_t last_use = 0;
  };
  static constexpr std::size_t kBlockCount = 8;

  // The cached block that begins at offset (a multiple of the block size), read when missing.
  const Block* BlockAt(std::uint64_t offset) const;
  bool ReadFile(std::uint64_t offset, std::span<std::uint8_t> into) const;

  const platform::File& file_;
  std::uint64_t size_ = 0;
  mutable std::array<Block, kBlockCount> blocks_;
  mutable std::uint64_t uses_ = 0;
  mutable std::uint64_t bytes_read_ = 0;
  mutable std::error_code read_error_;
};

}  // namespace stampwise

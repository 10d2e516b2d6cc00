/*
 * Serves positioned reads from an open file through a small cache of aligned blocks. ReadAt sends
 * large requests straight to ReadFile and assembles small ones from BlockAt, which replaces the
 * least recently used block on a miss. The const methods change the cache and counters, so
 * concurrent readers need their own locking.
 */
#include "photo/file_byte_source.h"

#include <algorithm>

#include "photo/errors.h"

namespace stampwise {

TFileByteSource::TFileByteSource(const platform::File& file) : file_(file) {
  const auto size = file.SizeAsOpened();
  if (!size.ok()) throw EFileError("Cannot read the file's size", size.error());
  size_ = *size;
}

bool TFileByteSource::ReadFile(std::uint64_t offset, std::span<std::uint8_t> into) const {
  bytes_read_ += into.size();
  const platform::Status read = file_.ReadAt(offset, into);
  if (!read.ok() && !read_error_) read_error_ = read.error();
  return read.ok();
}

const TFileByteSource::Block* TFileByteSource::BlockAt(std::uint64_t offset) const {
  const auto cached = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& block) {
    return !block.bytes.empty() && block.offset == offset;
  });
  Block* block = cached == blocks_.end() ? nullptr : &*cached;
  if (!block) {
    // Blocks not used yet have a last_use of 0 and are therefore taken first.
    block = &*std::min_element(blocks_.begin(), blocks_.end(), [](const Block& a, const Block& b) {
      return a.last_use < b.last_use;
    });
    block->bytes.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size_ - offset)));
    if (!ReadFile(offset, block->bytes)) {
      // Emptied so that the half-read block cannot be found as cached later.
      block->bytes.clear();
      return nullptr;
    }
    block->offset = offset;
  }
  block->last_use = ++uses_;
  return block;
}

bool TFileByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  // Must come first: BlockAt subtracts the offset from the file size.
  if (!SourceHolds(*this, offset, into.size())) return false;
  if (into.size() >= kBlockSize) return ReadFile(offset, into);
  while (!into.empty()) {
    const std::uint64_t start = offset - offset % kBlockSize;
    const Block* block = BlockAt(start);
    if (!block) return false;
    const std::size_t at = static_cast<std::size_t>(offset - start);
    // Ten bytes at offset 4090 take 6 from the block at 0 and 4 from the block at 4096.
    const std::size_t taken = std::min(into.size(), block->bytes.size() - at);
    std::copy_n(block->bytes.begin() + static_cast<std::ptrdiff_t>(at), taken, into.begin());
    into = into.subspan(taken);
    offset += taken;
  }
  return true;
}

}  // namespace stampwise

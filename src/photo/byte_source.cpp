/*
 * Copies byte ranges out of a source, and checks a range against the source's size before any byte
 * is touched.
 */
#include "photo/byte_source.h"

#include <algorithm>

#include "photo/errors.h"

namespace stampwise {

bool TMemoryByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  if (!SourceHolds(*this, offset, into.size())) return false;
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
  return true;
}

std::vector<std::uint8_t> ReadSourceBytes(const TByteSource& source, std::uint64_t offset,
                                          std::uint64_t size) {
  // Checked before the vector is made, so a size taken from a damaged file cannot ask for more
  // memory than the file is long.
  if (!SourceHolds(source, offset, size)) throw EReadError(kMsgStreamReadError);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!source.ReadAt(offset, bytes)) throw EFileError("Cannot read the file");
  return bytes;
}

}  // namespace stampwise

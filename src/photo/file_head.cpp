/*
 * Reads a growing prefix of a file until its metadata is covered. For a JPEG the prefix goes from
 * 64 KiB to 256 KiB, 1 MiB and so on while the segment walk runs out of bytes; each pass reads and
 * walks from the start again.
 */
#include "photo/file_head.h"

#include <limits>

#include "photo/errors.h"
#include "photo/photoshop_resources.h"
#include "photo/tiff_parser.h"

namespace stampwise {
namespace {

// Covers the segments of most camera files in one read.
constexpr std::size_t kFirstRead = std::size_t{64} * 1024;
constexpr std::size_t kGrowth = 4;

}  // namespace

TFileHead ReadFileHead(const platform::File& file) {
  for (std::size_t wanted = kFirstRead;; wanted *= kGrowth) {
    auto bytes = file.ReadPrefix(wanted);
    if (!bytes.ok()) throw EFileError("Cannot read the file", bytes.error());
    TFileHead head;
    // Only a short read proves the end: a file of exactly 64 KiB needs a second pass to count as
    // whole.
    head.whole = bytes->size() < wanted;
    head.bytes = std::move(*bytes);
    if (HasJpegHeader(head.bytes)) {
      head.chain = WalkSegmentChain(head.bytes);
      if (head.whole || !head.chain.ran_out) return head;
    } else if (head.whole || (!IsPhotoshopDocument(head.bytes) && !HasTiffHeader(head.bytes))) {
      return head;
    } else {
      auto whole = file.ReadPrefix(std::numeric_limits<std::size_t>::max());
      if (!whole.ok()) throw EFileError("Cannot read the file", whole.error());
      head.bytes = std::move(*whole);
      head.whole = true;
      return head;
    }
  }
}

}  // namespace stampwise

#include "photo/file_head.h"

#include "photo/photoshop_resources.h"
#include "photo/tiff_parser.h"
#include "platform/file_system.h"

namespace stampwise {
namespace {

// Covers the segments of most camera files in one read.
constexpr std::size_t kFirstRead = 64 * 1024;
constexpr std::size_t kGrowth = 4;

}  // namespace

std::optional<TFileHead> ReadFileHead(const std::u16string& path) {
  for (std::size_t wanted = kFirstRead;; wanted *= kGrowth) {
    auto bytes = platform::ReadFilePrefix(path, wanted);
    if (!bytes) return std::nullopt;
    TFileHead head;
    head.whole = bytes->size() < wanted;
    head.bytes = std::move(*bytes);
    if (HasJpegHeader(head.bytes)) {
      head.chain = WalkSegmentChain(head.bytes);
      if (head.whole || !head.chain.ran_out) return head;
    } else if (head.whole || (!IsPhotoshopDocument(head.bytes) && !HasTiffHeader(head.bytes))) {
      return head;
    } else {
      auto file = platform::ReadWholeFile(path);
      if (!file) return std::nullopt;
      head.bytes = std::move(*file);
      head.whole = true;
      return head;
    }
  }
}

}  // namespace stampwise

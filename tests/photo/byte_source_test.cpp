// A TIFF structure read through a byte source: the same directories and values as from memory,
// only the bytes asked for read, and a source that fails raises instead of giving zeros.
#include <gtest/gtest.h>

#include <set>

#include "composer.h"
#include "photo/byte_source.h"
#include "photo/errors.h"
#include "photo/tiff_parser.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::TiffComposer;

// Remembers which bytes were read, and fails reads that touch a chosen byte.
class WatchedSource final : public TByteSource {
 public:
  explicit WatchedSource(const Bytes& bytes) : memory_(bytes) {}
  std::uint64_t Size() const override { return memory_.Size(); }
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override {
    // Offsets are noted before the failure check, so a read that fails counts as read too.
    for (std::uint64_t at = offset; at < offset + into.size(); ++at) read_.insert(at);
    // The range is half open: with 10 chosen, a read of 8 bytes from offset 8 fails, and one that
    // starts at 11 does not.
    if (failing_ && *failing_ >= offset && *failing_ < offset + into.size()) return false;
    return memory_.ReadAt(offset, into);
  }
  void FailAt(std::uint64_t offset) { failing_ = offset; }
  const std::set<std::uint64_t>& Read() const { return read_; }

 private:
  TMemoryByteSource memory_;
  // Mutable because ReadAt is const in the interface but has to keep its record.
  mutable std::set<std::uint64_t> read_;
  std::optional<std::uint64_t> failing_;
};

// The filler goes after the finished structure, so every offset from the old size onwards is image
// data, and no directory or value lies there.
Bytes TiffWithImageData(TEndianness order, std::size_t image_size) {
  TiffComposer tiff = testing::CameraTiff(order);
  Bytes bytes = tiff.Build();
  bytes.resize(bytes.size() + image_size, 0xAB);
  return bytes;
}

TEST(TiffParserFromSource, ReadsWhatTheMemoryParserReads) {
  for (const TEndianness order : {TEndianness::SmallEndian, TEndianness::BigEndian}) {
    const Bytes bytes = TiffWithImageData(order, 0);
    const WatchedSource source(bytes);
    const TTiffParser from_memory(bytes, 0);
    const TTiffParser from_source(source, 0);
    const auto expected = from_memory.MainChain(4);
    const auto chain = from_source.MainChain(4);
    // Must stop the test on a mismatch, as the loop uses one index for both chains. The entry
    // counts are asserted for the same reason.
    ASSERT_EQ(chain.size(), expected.size());
    for (std::size_t d = 0; d < chain.size(); ++d) {
      ASSERT_EQ(chain[d].Entries.size(), expected[d].Entries.size());
      EXPECT_EQ(chain[d].LoadErrors, expected[d].LoadErrors);
      for (std::size_t e = 0; e < chain[d].Entries.size(); ++e) {
        EXPECT_EQ(chain[d].Entries[e].DataOffset, expected[d].Entries[e].DataOffset);
        EXPECT_EQ(from_source.ReadValue(chain[d].Entries[e]),
                  from_memory.ReadValue(expected[d].Entries[e]));
      }
    }
  }
}

TEST(TiffParserFromSource, LeavesTheImageDataUnread) {
  const Bytes bytes = TiffWithImageData(TEndianness::SmallEndian, 100000);
  const WatchedSource source(bytes);
  const TTiffParser parser(source, 0);
  for (const auto& directory : parser.MainChain(4)) {
    // The values are dropped, since only the reads they cause matter.
    for (const auto& entry : directory.Entries) (void)parser.ReadValue(entry);
  }
  ASSERT_FALSE(source.Read().empty());
  // The set is ordered, so its last element is the highest offset read, and that must lie before
  // the filler begins. The check above makes sure there is a last element.
  EXPECT_LT(*source.Read().rbegin(), bytes.size() - 100000);
}

TEST(TiffParserFromSource, OtherMagicNumbersAreAskedFor) {
  Bytes bytes = TiffComposer(TEndianness::SmallEndian).Build();
  // The magic number follows the two byte-order bytes. In little-endian order R (52) and O (4F)
  // read as 0x4F52, which the parser accepts only when it is asked for.
  bytes[2] = 'R';
  bytes[3] = 'O';
  const TMemoryByteSource source(bytes);
  EXPECT_THROW(TTiffParser(source, 0), EInvalidTiffData);
  EXPECT_NO_THROW(TTiffParser(source, 0, 0x4F52));
}

TEST(TiffParserFromSource, AFailingSourceRaises) {
  const Bytes bytes = TiffWithImageData(TEndianness::SmallEndian, 0);
  WatchedSource source(bytes);
  // Byte 10 lies past the eight-byte header. The parser is built and the chain read in one
  // expression, so the error may come from either step.
  source.FailAt(10);
  EXPECT_THROW((void)TTiffParser(source, 0).MainChain(1), EFileError);
  // Six bytes cannot hold the eight-byte header. Too little data counts as invalid TIFF, unlike a
  // read that fails, which is a file error.
  const TMemoryByteSource short_source(std::span<const std::uint8_t>(bytes).first(6));
  EXPECT_THROW(TTiffParser(short_source, 0), EInvalidTiffData);
}

}  // namespace
}  // namespace stampwise

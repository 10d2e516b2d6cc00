/*
 * Checks how TTiffParser reads TIFF streams, many of them damaged on purpose. A test describes
 * directories to a TiffComposer, builds the bytes, sometimes cuts or extends them, and parses them
 * from position 0. MainChain lists the linked directories, and an entry from that list is passed
 * to ReadValue or OpenSubDirectory. A bad header throws, while damage inside a directory is
 * reported as LoadErrors flags next to the entries that were kept.
 */
#include "photo/tiff_parser.h"

#include <gtest/gtest.h>

#include "composer.h"
#include "photo/errors.h"
#include "photo/field_types.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::ComposedEntry;
using testing::TiffComposer;

// The first header has 4 of the 8 bytes needed, and the second mixes the two byte order marks. The
// third says big-endian but stores 42 low byte first, which reads as 0x2A00. Only the fourth is
// consistent.
TEST(TiffParser, HeaderMustBeTiff) {
  EXPECT_THROW(TTiffParser(Bytes{'I', 'I', 42, 0}, 0), EInvalidTiffData);
  EXPECT_THROW(TTiffParser(Bytes{'I', 'M', 42, 0, 8, 0, 0, 0}, 0), EInvalidTiffData);
  EXPECT_THROW(TTiffParser(Bytes{'M', 'M', 42, 0, 0, 0, 0, 8}, 0), EInvalidTiffData);
  EXPECT_NO_THROW(TTiffParser(Bytes{'M', 'M', 0, 42, 0, 0, 0, 8}, 0));
}

TEST(TiffParser, BothByteOrdersGiveTheSameValues) {
  for (const TEndianness order : {TEndianness::SmallEndian, TEndianness::BigEndian}) {
    TiffComposer tiff(order);
    tiff.Short(0, 40962, 4000);
    // A rational is two 4-byte numbers, too long for the 4 bytes inside an entry, so this value is
    // reached through an offset. The SHORT above fits in the entry itself.
    tiff.Add(0, {282, kTiffRational, 1, [&] {
                   Bytes v = tiff.U32(72);
                   auto d = tiff.U32(1);
                   v.insert(v.end(), d.begin(), d.end());
                   return v;
                 }()});
    const Bytes bytes = tiff.Build();
    const TTiffParser parser(bytes, 0);
    EXPECT_EQ(parser.Endianness(), order);
    const auto chain = parser.MainChain(4);
    ASSERT_EQ(chain.size(), 1u);
    ASSERT_EQ(chain[0].Entries.size(), 2u);
    // Entries keep the order in which they were added, 40962 before 282, so they are not sorted by
    // tag.
    const auto width = parser.ReadValue(chain[0].Entries[0]);
    // ReadValue returns numbers in the machine's byte order, so the same check holds for both
    // streams.
    EXPECT_EQ(ReadU16(width, MachineOrder()), 4000);
    const auto rational = parser.ReadValue(chain[0].Entries[1]);
    ASSERT_EQ(rational.size(), 8u);
    EXPECT_EQ(ReadU32(rational, MachineOrder()), 72u);
    EXPECT_EQ(ReadU32(std::span(rational).subspan(4), MachineOrder()), 1u);
  }
}

TEST(TiffParser, DirectoryBeyondTheStreamIsEmptyWithBadOffset) {
  Bytes bytes = TiffComposer().Build();
  bytes.resize(1000, 0);
  const TTiffParser parser(bytes, 0);
  const TFoundTiffDirectory directory = parser.ReadDirectory(100000, 0);
  EXPECT_TRUE(directory.Entries.empty());
  EXPECT_EQ(directory.LoadErrors, leBadOffset);
  // The offset is signed, and a negative one gets the same flag as one past the end.
  EXPECT_EQ(parser.ReadDirectory(-20, 0).LoadErrors, leBadOffset);
}

TEST(TiffParser, CountThatDoesNotFitIsCut) {
  TiffComposer tiff;
  for (std::uint16_t id = 1; id <= 10; ++id) tiff.Short(0, id, id);
  tiff.DeclareCount(0, 500);
  Bytes bytes = tiff.Build();
  // This is 130 bytes. After the 8-byte header and 2-byte count, 120 remain, which is ten entries
  // of 12 bytes, so the declared 500 is cut to 10. Nothing is left for the next offset, hence no
  // HasNext.
  bytes.resize(8 + 2 + 10 * 12);  // room for exactly ten entries, no next offset
  const auto chain = TTiffParser(bytes, 0).MainChain(4);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].Entries.size(), 10u);
  EXPECT_EQ(chain[0].LoadErrors, leBadTagCount);
  EXPECT_FALSE(chain[0].HasNext);
}

TEST(TiffParser, BadEntries) {
  struct Case {
    const char* name;
    std::vector<ComposedEntry> entries;
    std::vector<std::uint16_t> ids;
    TMetadataLoadErrors errors;
  };
  // A single bad entry stays in the list and only raises a flag. In the second case entry 2 is
  // kept, entry 3 is the second bad one in a row and is dropped, and entry 4 is not reached. In
  // the third, 100 LONGs need 400 bytes at an offset far past the end. In the last, ten characters
  // do not fit in the entry, and offset 4 lies within the 8-byte header.
  const Case cases[] = {
      {"a bad type, then a good entry",
       {{1, 14, 1, {1, 0, 0, 0}}, {2, kTiffShort, 1, {2, 0, 0, 0}}},
       {1, 2},
       leBadTagHeader},
      {"two bad entries in a row end the directory",
       {{1, kTiffShort, 1, {1, 0, 0, 0}},
        {2, 0, 1, {}},
        {3, 99, 1, {}},
        {4, kTiffShort, 1, {4, 0, 0, 0}}},
       {1, 2},
       leBadTagHeader | leBadTagCount},
      {"a value outside the stream",
       {{1, kTiffLong, 100, {}, 0x7FFF0000u}, {2, kTiffShort, 1, {2, 0, 0, 0}}},
       {1, 2},
       leBadTagHeader},
      {"a value offset below 8", {{1, kTiffAscii, 10, {}, 4u}}, {1}, leBadTagHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffComposer tiff;
    for (const ComposedEntry& entry : c.entries) tiff.Add(0, entry);
    const Bytes bytes = tiff.Build();
    const auto chain = TTiffParser(bytes, 0).MainChain(1);
    ASSERT_EQ(chain.size(), 1u);
    std::vector<std::uint16_t> ids;
    for (const TTiffTagInfo& entry : chain[0].Entries) ids.push_back(entry.ID);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(chain[0].LoadErrors, c.errors);
  }
}

TEST(TiffParser, FirstEntryBadAfterACutCountEmptiesTheDirectory) {
  TiffComposer tiff;
  tiff.Add(0, {1, 14, 1, {}});
  tiff.DeclareCount(0, 9);
  Bytes bytes = tiff.Build();
  // The 26 bytes hold one entry and a next offset, so the declared 9 is cut to 1. A lone bad entry
  // is normally kept, but together with a cut count it is dropped.
  bytes.resize(8 + 2 + 12 + 4);
  const auto chain = TTiffParser(bytes, 0).MainChain(1);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_TRUE(chain[0].Entries.empty());
  EXPECT_EQ(chain[0].LoadErrors, leBadTagCount | leBadTagHeader);
}

TEST(TiffParser, PointerRules) {
  struct Case {
    const char* name;
    ComposedEntry pointer;
    bool opens;
  };
  // An entry opens a directory only if its tag is a pointer tag, its type is LONG or IFD and its
  // count is one. Each refused case breaks one of these.
  const Case cases[] = {
      {"LONG with one element", {34665, kTiffLong, 1}, true},
      {"IFD with one element", {34665, kTiffIfd, 1}, true},
      {"LONG with two elements", {34665, kTiffLong, 2}, false},
      {"SHORT", {34665, kTiffShort, 1}, false},
      {"LONG of a tag that holds a size", {40962, kTiffLong, 1}, false},
      {"LONG of the thumbnail offset", {513, kTiffLong, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffComposer tiff;
    const int sub = tiff.AddDirectory();
    tiff.Short(sub, 1, 1);
    ComposedEntry& entry = tiff.Add(0, c.pointer);
    // The four zero bytes hold the place of the offset, and points_to names the directory it leads
    // to.
    entry.value = tiff.U32(0);
    entry.points_to = sub;
    // Two LONGs take 8 bytes, so the value is lengthened to match its count.
    if (c.pointer.count == 2) entry.value.resize(8, 0);
    const Bytes bytes = tiff.Build();
    const TTiffParser parser(bytes, 0);
    const auto chain = parser.MainChain(1);
    EXPECT_EQ(parser.OpenSubDirectory(chain.at(0).Entries.at(0)).has_value(), c.opens);
  }
}

TEST(TiffParser, DamagedSubDirectoryNeedsThreeEntries) {
  // One bad entry among them, so the directory carries a load error.
  for (const std::size_t entries : {std::size_t{2}, std::size_t{3}}) {
    TiffComposer tiff;
    const int sub = tiff.AddDirectory();
    // Adds one good entry fewer than the total, as the bad one follows: 1 + 1 is refused and 2 + 1
    // is opened.
    for (std::uint16_t id = 1; id < entries; ++id) tiff.Short(sub, id, id);
    tiff.Add(sub, {99, 14, 1, {}});
    tiff.Pointer(0, 34665, sub);
    const Bytes bytes = tiff.Build();
    const TTiffParser parser(bytes, 0);
    const auto opened = parser.OpenSubDirectory(parser.MainChain(1).at(0).Entries.at(0));
    EXPECT_EQ(opened.has_value(), entries == 3) << entries << " entries";
  }
}

TEST(TiffParser, ChainEndsAtZeroAndDoesNotLoop) {
  TiffComposer tiff;
  const int second = tiff.AddDirectory();
  tiff.Short(0, 1, 1);
  tiff.Short(second, 2, 2);
  tiff.Link(0, second);
  tiff.Link(second, 0);  // back to IFD0
  const Bytes bytes = tiff.Build();
  // Called with 10, it still returns two directories, because the link from the second to IFD0 is
  // not followed again.
  EXPECT_EQ(TTiffParser(bytes, 0).MainChain(10).size(), 2u);
}

}  // namespace
}  // namespace stampwise

// Reads of an open file at an offset, and the byte source the container readers walk a file
// through: the bytes asked for, from a few cached blocks, and never the rest of the file.
#include "photo/file_byte_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "composer.h"
#include "photo/field_types.h"
#include "photo/tiff_file_dates.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::Bytes;

platform::File Opened(const std::filesystem::path& path) {
  auto file =
      platform::File::OpenPath(platform::PathFromNative(path.string()), platform::FileAccess::Read);
  EXPECT_TRUE(file.ok()) << path;
  return std::move(*file);
}

Bytes Numbered(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

class FileReadsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteFile(path_.string(), contents_); }
  stampwise::testing::TempDir dir_;
  std::filesystem::path path_ = dir_ / "photo.tif";
  Bytes contents_ = Numbered(20000);
};

TEST_F(FileReadsTest, ReadAtReadsExactlyTheBytesAtItsOffsetOrFails) {
  const platform::File file = Opened(path_);
  // Where the file's position stands does not matter.
  ASSERT_TRUE(file.ReadPrefix(5).ok());
  const struct {
    std::uint64_t offset;
    std::size_t size;
    bool read;
  } cases[] = {{0, 3, true},      {19997, 3, true},  {19998, 3, false},
               {20000, 0, true},  {20001, 1, false}, {~std::uint64_t{0} - 2, 1, false},
               {4090, 5000, true}};
  for (const auto& c : cases) {
    Bytes into(c.size, 0xEE);
    EXPECT_EQ(file.ReadAt(c.offset, into).ok(), c.read) << c.offset;
    if (c.read) {
      EXPECT_TRUE(std::equal(into.begin(), into.end(), contents_.begin() + c.offset)) << c.offset;
    }
  }
}

TEST_F(FileReadsTest, TheSourceGivesTheFilesBytesAndReadsEachSmallBlockOnce) {
  const platform::File file = Opened(path_);
  const TFileByteSource source(file);
  ASSERT_EQ(source.Size(), contents_.size());
  constexpr std::size_t kBlock = TFileByteSource::kBlockSize;
  const struct {
    std::uint64_t offset;
    std::size_t size;
  } reads[] = {{0, 8}, {kBlock - 4, 8}, {3 * kBlock + 17, 100}, {19990, 10}, {100, 9000}};
  for (const auto& read : reads) {
    Bytes into(read.size);
    ASSERT_TRUE(source.ReadAt(read.offset, into)) << read.offset;
    EXPECT_TRUE(std::equal(into.begin(), into.end(), contents_.begin() + read.offset))
        << read.offset;
  }
  // The blocks of the small reads, whole (the last one as far as the file goes), and the large
  // read by itself.
  const std::uint64_t blocks = 3 * kBlock + (contents_.size() - 4 * kBlock);
  EXPECT_EQ(source.BytesRead(), blocks + 9000);
  Bytes again(8);
  ASSERT_TRUE(source.ReadAt(kBlock + 2, again));
  EXPECT_EQ(source.BytesRead(), blocks + 9000);
  Bytes past(6);
  EXPECT_FALSE(source.ReadAt(19995, past));
  EXPECT_FALSE(source.ReadError()) << "past the end is not read at all";
}

#ifndef _WIN32
TEST_F(FileReadsTest, AFileCutShortFailsTheReadWithTheSystemsReason) {
  const platform::File file = Opened(path_);
  const TFileByteSource source(file);
  std::filesystem::resize_file(path_, 100);
  Bytes into(8);
  EXPECT_FALSE(source.ReadAt(10000, into));
  EXPECT_TRUE(source.ReadError());
}

// The prefix is read to where the file ends now, with no size asked for first; the source keeps
// to the size the open read, which nothing was written through since.
TEST_F(FileReadsTest, APrefixReachesTheFilesEndAndTheSourceTheSizeAtTheOpen) {
  const platform::File file = Opened(path_);
  {
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out.write("tail", 4);
  }
  const struct {
    std::size_t wanted;
    std::size_t got;
  } prefixes[] = {{5, 5}, {20004, 20004}, {20005, 20004}, {~std::size_t{0}, 20004}};
  for (const auto& prefix : prefixes) {
    const auto bytes = file.ReadPrefix(prefix.wanted);
    ASSERT_TRUE(bytes.ok()) << prefix.wanted;
    EXPECT_EQ(bytes->size(), prefix.got) << prefix.wanted;
  }
  const auto now = file.Size();
  const auto as_opened = file.SizeAsOpened();
  ASSERT_TRUE(now.ok() && as_opened.ok());
  EXPECT_EQ(*now, 20004u);
  EXPECT_EQ(*as_opened, contents_.size());
  EXPECT_EQ(TFileByteSource(file).Size(), contents_.size());
}
#endif

// A TIFF of 64 MiB whose IFD0 and dates lie at its end, after the image data, as raw files often
// have them: the dates are read with a few blocks.
TEST(FileByteSourceDates, TheDatesOfALargeFileAreReadWithoutItsImageData) {
  constexpr std::uint32_t kDirectory = 64u << 20;
  testing::TiffComposer tiff;
  tiff.PlaceAt(0, kDirectory);
  tiff.Ascii(0, kTagDateTime, "2019:01:02 03:04:07");
  const Bytes bytes = tiff.Build();
  ASSERT_GT(bytes.size(), kDirectory);
  const stampwise::testing::TempDir dir;
  const auto path = dir / "large.tif";
  {
    // Sparse: only the header and the tail are written.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), 16);
    out.seekp(kDirectory);
    out.write(reinterpret_cast<const char*>(bytes.data()) + kDirectory,
              static_cast<std::streamsize>(bytes.size() - kDirectory));
  }
  const platform::File file = Opened(path);
  const TFileByteSource source(file);
  const auto dates = ReadTiffFileDates(source);
  ASSERT_TRUE(dates.Ok()) << dates.Failure().Reason;
  EXPECT_EQ(dates.Get().Exif.DateTime.Value(), *EncodeDateTime({2019, 1, 2, 3, 4, 7, 0}));
  EXPECT_LE(source.BytesRead(), 4 * TFileByteSource::kBlockSize);
}

}  // namespace
}  // namespace stampwise

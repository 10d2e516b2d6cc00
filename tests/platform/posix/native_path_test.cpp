/*
 * Checks how native POSIX names, which may hold arbitrary bytes, are carried in UTF-16 strings.
 * PathFromNative turns valid UTF-8 into ordinary text and each invalid byte into a lone low
 * surrogate, and PathToNative reverses that. The last test runs the same mapping against a real
 * folder, from listing to lookup to reading.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/text.h"
#include "posix_test_support.h"
#include "support/path_calls.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

using testing::EnumerateFolder;
using testing::FindEntry;
using testing::ReadWholeFile;

TEST(NativePath, EveryByteStringSurvivesTheRoundTrip) {
  // The encoded surrogate ED B2 80 has to be taken as three invalid bytes. Decoded as U+DC80 it
  // would come back as the single byte 80.
  const std::string names[] = {
      "plain.jpg",          "caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg",
      "latin1 caf\xE9.jpg", "\xFF\xFE",
      "truncated \xE2\x82", "encoded surrogate \xED\xB2\x80",
      "overlong \xC0\xAF",  std::string("\x80\x81\xBF\xC1\xF5", 5),
  };
  for (const std::string& name : names) {
    EXPECT_EQ(PathToNative(PathFromNative(name)), name) << name;
  }
}

TEST(NativePath, InvalidBytesBecomeLoneSurrogatesAndValidTextStaysText) {
  // The surrogate is 0xDC00 plus the byte, so FF gives DCFF.
  EXPECT_EQ(PathFromNative("a\xFF"), (std::u16string{u'a', u'\xDCFF'}));
  EXPECT_EQ(PathFromNative("caf\xC3\xA9"), u"caf\u00E9");
  EXPECT_EQ(PathFromNative("\xF0\x9F\x93\xB7"), u"\U0001F4F7");
  // A lone surrogate that no native name produces cannot name a file: it never aliases one.
  EXPECT_EQ(PathToNative(std::u16string{u'\xD800'}), "\xEF\xBF\xBD");
  // DC41 would stand for byte 41, which is valid text and never needs escaping, so U+FFFD is
  // written instead.
  EXPECT_EQ(PathToNative(std::u16string{u'\xDC41'}), "\xEF\xBF\xBD");
}

TEST(NativePath, FileWithNonUtf8NameIsFoundAndOpened) {
  const testing::TempDir dir;
  const std::string name = "photo \xFF\xFE.jpg";
  testing::WriteFile(dir.path() / name, "contents");
  std::u16string found;
  ASSERT_TRUE(EnumerateFolder(testing::U16(dir.path()), [&](const DirectoryEntry& entry) {
    found = entry.name;
    return true;
  }));
  ASSERT_EQ(found, PathFromNative(name));
  const std::u16string path = testing::U16(dir.path()) + u"/" + found;
  ASSERT_TRUE(FindEntry(path).has_value());
  EXPECT_EQ(FindEntry(path)->name, found);
  EXPECT_EQ(ReadWholeFile(path), testing::Bytes("contents"));
}

}  // namespace
}  // namespace stampwise::platform

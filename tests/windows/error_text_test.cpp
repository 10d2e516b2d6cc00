// A failure's reason reads as Windows words it, and compares equal to the portable condition it
// means; MinGW's std::system_category would take a Win32 code for an errno value.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/folder.h"
#include "platform/text.h"
#include "platform/win32/win32_error.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

// The system's own text of a code in a language, as its message table holds it, without the
// final period.
std::string SystemText(DWORD code, LANGID language = 0) {
  wchar_t buffer[512] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, language, buffer, 512, nullptr);
  std::u16string text(buffer, buffer + length);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u'.' ||
                           text.back() == u' ')) {
    text.pop_back();
  }
  return ToUtf8(text);
}

std::u16string Native(const std::filesystem::path& path) {
  std::filesystem::path native = path;
  native.make_preferred();
  return native.u16string();
}

TEST(Win32ErrorText, RefusalsGiveTheSystemsReason) {
  const testing::TempDir dir;
  const auto missing = Folder::Open(Native(dir / "missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing.error().message(), SystemText(static_cast<DWORD>(missing.error().value())));
  EXPECT_FALSE(missing.error().message().empty());

  std::ofstream(dir / "held.txt") << "x";
  auto folder = Folder::Open(Native(dir.path()));
  ASSERT_TRUE(folder.ok());
  const auto entry = folder->Describe(u"held.txt");
  ASSERT_TRUE(entry.ok());
  const auto holder = folder->OpenFile(*entry, FileAccess::ReadWrite);
  ASSERT_TRUE(holder.ok());
  const Status refused = folder->SetTimes(*entry, {std::nullopt, std::nullopt, 129654834710000000});
  ASSERT_EQ(refused.error().value(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(refused.error().message(), SystemText(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(refused.error(), std::errc::device_or_resource_busy);
}

// A text in the user's language keeps its letters: German's "Ungültiger Parameter" comes as
// UTF-8, where std::system_category gives the ANSI code page. ctest runs this once more in a
// German Wine prefix of its own (CMakeLists.txt).
TEST(Win32ErrorText, ReasonsComeInTheUsersLanguageAsUtf8) {
  const std::string expected = SystemText(ERROR_INVALID_PARAMETER);
  if (std::all_of(expected.begin(), expected.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    GTEST_SKIP() << "the user's language words it in ASCII: " << expected;
  }
  EXPECT_EQ(win32::Win32Error(ERROR_INVALID_PARAMETER).message(), expected);
}

}  // namespace
}  // namespace stampwise::platform

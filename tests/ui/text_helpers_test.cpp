// The texts of the offset fields and of the selection labels.
#include <gtest/gtest.h>

#include "ui/main_window/offset_text.h"
#include "ui/main_window/selection_label_text.h"
#include "ui/widgets/glyphs.h"

namespace stampwise::ui {
namespace {

// StoredOffset reads a text from its start and yields 0 for whatever it can't take whole. Leading
// blanks and a plus sign pass ("  +7" gives 7), but a trailing blank does not ("12 " gives 0).
// Hexadecimal may begin with $, x, 0x or 0X, and a minus goes in front of that prefix: "-$10"
// gives -16. A sign or prefix without digits also gives 0.
TEST(OffsetText, StoresWhatConvertsAndZeroForTheRest) {
  // The last values around the 32-bit limits show that an overflow gives 0 instead of wrapping or
  // stopping at the limit. The smallest value is written as -2147483647 - 1 because 2147483648
  // does not fit an int.
  const std::pair<const char16_t*, std::int32_t> cases[] = {{u"15", 15},
                                                            {u"-2", -2},
                                                            {u"  +7", 7},
                                                            {u"$10", 16},
                                                            {u"x10", 16},
                                                            {u"0x10", 16},
                                                            {u"0X1f", 31},
                                                            {u"-$10", -16},
                                                            {u"abc", 0},
                                                            {u"1.5", 0},
                                                            {u"", 0},
                                                            {u" ", 0},
                                                            {u"12 ", 0},
                                                            {u"2147483647", 2147483647},
                                                            {u"-2147483648", -2147483647 - 1},
                                                            {u"2147483648", 0},
                                                            {u"99999999999", 0},
                                                            {u"$", 0},
                                                            {u"-", 0}};
  for (const auto& [text, stored] : cases) {
    EXPECT_EQ(StoredOffset(QString::fromUtf16(text)), stored)
        << QString::fromUtf16(text).toStdString();
  }
}

// This check is stricter than StoredOffset: "0x10" and "x10" are stored as 16 above yet fail here,
// while "$10" passes both. In "$1X" the X alone is enough to fail. Numbers outside the range are
// refused too.
TEST(OffsetText, NumericCheckRefusesEveryX) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"12", true},   {u"-3", true}, {u"$10", true},  {u"0x10", false}, {u"x10", false},
      {u"$1X", false}, {u"", false},  {u"abc", false}, {u"1.5", false},  {u"99999999999", false}};
  for (const auto& [text, passes] : cases) {
    EXPECT_EQ(PassesNumericCheck(QString::fromUtf16(text)), passes)
        << QString::fromUtf16(text).toStdString();
  }
}

// Every character one unit wide, so widths are lengths.
int Length(const QString& text) { return static_cast<int>(text.size()); }

// The full path is 28 units long. Folders are dropped from the left, one at a time, until the text
// fits, giving lengths of 26, 21 and 15; only then does the drive go, leaving 12. Width 25 thus
// skips the 26-unit form and gets the one of 21. Width 3 still gets 12 units, as the file name is
// never cut.
TEST(SelectionText, ShortensFoldersAfterTheDriveThenTheDrive) {
  const QString path = QStringLiteral("C:\\alpha\\beta\\gamma\\file.txt");
  const std::pair<int, const char*> cases[] = {
      {100, "C:\\alpha\\beta\\gamma\\file.txt"},
      {28, "C:\\alpha\\beta\\gamma\\file.txt"},
      {27, "C:\\...\\beta\\gamma\\file.txt"},
      {26, "C:\\...\\beta\\gamma\\file.txt"},
      {25, "C:\\...\\gamma\\file.txt"},
      {21, "C:\\...\\gamma\\file.txt"},
      {20, "C:\\...\\file.txt"},
      {15, "C:\\...\\file.txt"},
      {14, "...\\file.txt"},
      {3, "...\\file.txt"},
  };
  for (const auto& [width, expected] : cases) {
    EXPECT_EQ(ShortenPath(path, width, Length), QString::fromLatin1(expected)) << width;
  }
}

// A text without a folder to drop comes back whole even when it is wider than allowed, so a plain
// message or a file in the root is never damaged.
TEST(SelectionText, KeepsTextsWithoutFoldersAndShortensPosixPaths) {
  EXPECT_EQ(ShortenPath(QStringLiteral("2 files are selected"), 5, Length),
            QStringLiteral("2 files are selected"));
  EXPECT_EQ(ShortenPath(QStringLiteral("/file.txt"), 3, Length), QStringLiteral("/file.txt"));
  // 19 units, one too many for width 18; the first result is exactly 18 long, so a text as wide as
  // the limit counts as fitting.
  const QString posix = QStringLiteral("/home/user/file.txt");
  EXPECT_EQ(ShortenPath(posix, 18, Length), QStringLiteral("/.../user/file.txt"));
  EXPECT_EQ(ShortenPath(posix, 16, Length), QStringLiteral("/.../file.txt"));
  EXPECT_EQ(ShortenPath(posix, 12, Length), QStringLiteral(".../file.txt"));
  // Server and share together are treated like a drive: only the folder after them is dropped,
  // which takes the 30 units down to 24.
  EXPECT_EQ(ShortenPath(QStringLiteral("\\\\server\\share\\directory\\f.txt"), 25, Length),
            QStringLiteral("\\\\server\\share\\...\\f.txt"));
}

// A larger unit appears once the size reaches a tenth of it, judged before rounding: 102 / 1024 is
// 0.0996, which would print as 0.10 but is left out, while 103 / 1024 is 0.1006 and is shown. The
// largest size rounds up to 4.00 GB.
TEST(SelectionText, SizeHintNamesEachUnitFromOneTenth) {
  const SizeWords words;
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "0 Bytes"},
      {1536, "1536 Bytes / 1.50 KB"},
      {102, "102 Bytes"},
      {103, "103 Bytes / 0.10 KB"},
      {1048576, "1048576 Bytes / 1024.00 KB / 1.00 MB"},
      {4294967295u, "4294967295 Bytes / 4194304.00 KB / 4096.00 MB / 4.00 GB"},
  };
  for (const auto& [bytes, expected] : cases)
    EXPECT_EQ(SizeHintText(bytes, words), QString::fromLatin1(expected));
}

// The pairs sit on both sides of each step: 144, 168 and 288 are 1.5, 1.75 and 3 times 96. Nothing
// changes at 192.
TEST(Glyphs, ResourceScaleFollowsTheScreenResolution) {
  const std::pair<int, int> cases[] = {{96, 1},  {143, 1}, {144, 2}, {167, 2},
                                       {168, 3}, {192, 3}, {287, 3}, {288, 4}};
  for (const auto& [dpi, scale] : cases) EXPECT_EQ(GetResourceScale(dpi), scale) << dpi;
}

TEST(Glyphs, SizesPerScale) {
  // Sides in pixels for scales 1 to 4, hence the index s - 1.
  const int cells[] = {16, 24, 32, 48};
  const int about[] = {48, 72, 80, 128};
  for (int s = 1; s <= 4; ++s) {
    // Glyphs with two cells side by side are twice as wide as high, so scale 2 gives 48 by 24.
    EXPECT_EQ(CopyAttributesGlyph(s, 1.0).size(), QSize(2 * cells[s - 1], cells[s - 1]));
    EXPECT_EQ(ToggleGlyph(s, 1.0).size(), QSize(2 * cells[s - 1], cells[s - 1]));
    EXPECT_EQ(FilterIndicatorImage(s, 1.0).size(), QSize(cells[s - 1], cells[s - 1]));
    EXPECT_EQ(AboutPicture(s, 1.0).size(), QSize(about[s - 1], about[s - 1]));
  }
  EXPECT_EQ(PhotoToggleGlyph(2.0).size(), QSize(32, 16));
}

}  // namespace
}  // namespace stampwise::ui

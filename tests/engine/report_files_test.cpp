/*
 * Checks the report writer by producing reports in temporary folders and reading them back byte
 * for byte. LoggedItem builds a finished log entry, SuccessRow and FailureColumns turn items into
 * columns, and ReportFiles takes summary lines, rows and failures until Finish names the reports
 * it wrote. The tests that read files let the ReportFiles object leave its scope first, so the
 * comparison does not depend on when it closes them.
 */
#include "engine/report_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/run_fixture.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::Native;
using testing::U16;

std::string Utf8(const std::u16string& text) { return ToUtf8(text); }

// Binary mode keeps each CR LF as it is on disk on every platform. A file that cannot be opened
// reads as empty, so a missing report shows up as a failed comparison.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Old and new values differ in the attributes and in each stamp (c0 and c1, m0 and m1), so two
// swapped columns make a test fail. A new_name of "-" stands for an item that kept its name.
TLog LoggedItem(const std::u16string& full_name, const std::u16string& new_name) {
  TLog log;
  log.Initialize(full_name);
  log.Success = true;
  log.Old = {u"----A-", u"-", u"c0", u"m0", u"a0", u"-"};
  log.New = {u"R---A-", new_name, u"c1", u"m1", u"a1", u"-"};
  return log;
}

TEST(ReportFiles, RowsHoldNamesFoldersAndBothValues) {
  // The new name goes in as a full path, but the row holds only its last part, A.TXT.
  EXPECT_EQ(SuccessRow(ItemKind::File, LoggedItem(Native(u"/data/a.txt"), Native(u"/data/A.TXT"))),
            (std::vector<std::u16string>{u"a.txt", Native(u"/data"), u"A.TXT", u"----A-", u"R---A-",
                                         u"c0", u"c1", u"m0", u"m1", u"a0", u"a1", u"-", u"-"}));
  // A folder's folder is its parent; without a name change the new name is "-".
  EXPECT_EQ(SuccessRow(ItemKind::Folder, LoggedItem(Native(u"/data/old"), u"-")),
            (std::vector<std::u16string>{u"old", Native(u"/data"), u"-", u"----A-", u"R---A-",
                                         u"c0", u"c1", u"m0", u"m1", u"a0", u"a1"}));
  // A failed folder is listed with its own full path, where the success row above gives the
  // parent; a failed file gets its parent.
  EXPECT_EQ(FailureColumns(ItemKind::Folder, Native(u"/data/old")),
            (std::array<std::u16string, 2>{u"old", Native(u"/data/old")}));
  EXPECT_EQ(FailureColumns(ItemKind::File, Native(u"/data/a.txt")),
            (std::array<std::u16string, 2>{u"a.txt", Native(u"/data")}));
  // The captions must match the rows in width: a file has two photo columns more than a folder, 13
  // against 11.
  EXPECT_EQ(SuccessCaptions(ItemKind::File).size(), 13u);
  EXPECT_EQ(SuccessCaptions(ItemKind::Folder).size(), 11u);
}

TEST(ReportFiles, WritesOnlyTheReportsThatHaveLinesByteForByte) {
  stampwise::testing::TempDir dir;
  std::vector<std::u16string> written;
  {
    ReportFiles reports(U16(dir.path()), u"Report.txt", Messages());
    reports.AddSummaryLine(u"Processing started: x");
    // An empty line is still a line: it appears in the file as a second CR LF straight after the
    // first.
    reports.AddSummaryLine(u"");
    reports.AddSummaryLine(Native(u"/data/old failed"));
    reports.AddSuccess(
        ItemKind::File,
        SuccessRow(ItemKind::File, LoggedItem(Native(u"/data/ä.txt"), Native(u"/data/Ä.TXT"))));
    reports.AddFailure(ItemKind::Folder, Native(u"/data/old"));
    // Finish comes before ClosingMessage, which lists the names that Finish returned.
    written = reports.Finish();
    EXPECT_EQ(reports.ClosingMessage(written),
              u"The following reports were generated:\r\rSW Summary - Report.txt\r"
              u"SW File Success - Report.txt\rSW Folder Failure - Report.txt\r\rin folder " +
                  U16(dir.path()));
  }
  EXPECT_EQ(written, (std::vector<std::u16string>{u"SW Summary - Report.txt",
                                                  u"SW File Success - Report.txt",
                                                  u"SW Folder Failure - Report.txt"}));
  // The summary starts without a byte order mark, while the tab-separated reports below begin with
  // EF BB BF.
  EXPECT_EQ(Contents(dir / "SW Summary - Report.txt"),
            "Processing started: x\r\n\r\n" + Utf8(Native(u"/data/old")) + " failed\r\n");
  EXPECT_EQ(Contents(dir / "SW File Success - Report.txt"),
            "\xEF\xBB\xBFName - O\tFolder\tName - N\tAttributes - O\tAttributes - N\t"
            "Created - O\tCreated - N\tModified - O\tModified - N\tAccessed - O\tAccessed - N\t"
            "Photo - O\tPhoto - N\r\n"
            "\xC3\xA4.txt\t" +
                Utf8(Native(u"/data")) +
                "\t\xC3\x84.TXT\t----A-\tR---A-\tc0\tc1\tm0\tm1\ta0\ta1\t-\t-\r\n");
  EXPECT_EQ(Contents(dir / "SW Folder Failure - Report.txt"),
            "\xEF\xBB\xBFName\tFolder\r\nold\t" + Utf8(Native(u"/data/old")) + "\r\n");
  // No file success or folder success was confused with these: nothing was added for them, so no
  // file may appear, not even one with only a header.
  EXPECT_FALSE(std::filesystem::exists(dir / "SW File Failure - Report.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "SW Folder Success - Report.txt"));
}

TEST(ReportFiles, SuccessHeaderTakesTheCaptionsAsShown) {
  stampwise::testing::TempDir dir;
  {
    ReportFiles reports(U16(dir.path()), u"Report.txt", Messages());
    std::vector<std::u16string> captions = SuccessCaptions(ItemKind::Folder);
    // Only the first caption changes, and it is set before the first row is added.
    captions[0] = u"Name - alt";
    reports.SetSuccessCaptions(ItemKind::Folder, captions);
    reports.AddSuccess(ItemKind::Folder,
                       SuccessRow(ItemKind::Folder, LoggedItem(Native(u"/d/x"), u"-")));
    reports.Finish();
  }
  const std::string folders = Contents(dir / "SW Folder Success - Report.txt");
  // rfind with position 0 can match only at the start, so this checks the mark and the first three
  // captions and leaves the row open.
  EXPECT_EQ(folders.rfind("\xEF\xBB\xBFName - alt\tFolder\tName - N\t", 0), 0u) << folders;
}

#ifndef _WIN32
// The summary is plain text in the system's code page, UTF-8 here: a name that is no UTF-8
// keeps its bytes, so the summary names the file as the disk does.
TEST(ReportFiles, SummaryKeepsTheBytesOfEveryName) {
  stampwise::testing::TempDir dir;
  {
    ReportFiles reports(U16(dir.path()), u"Report.txt", Messages());
    reports.AddSummaryLine(u"/data/\u00E9t\u00E9 " + std::u16string(1, char16_t{0xDCE9}) +
                           u" failed");
    reports.Finish();
  }
  EXPECT_EQ(Contents(dir / "SW Summary - Report.txt"), "/data/\xC3\xA9t\xC3\xA9 \xE9 failed\r\n");
}
#endif

TEST(ReportFiles, UnwritableFolderRaises) {
  stampwise::testing::TempDir dir;
  // The folder is never created, so the constructor itself has to throw, before any line is added.
  EXPECT_THROW(ReportFiles(U16(dir / "missing"), u"Report.txt", Messages()), std::runtime_error);
}

}  // namespace
}  // namespace stampwise

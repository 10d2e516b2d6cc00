// The export of the summary log and the report lists: which files, their names and their bytes.
#include <gtest/gtest.h>

#include <QTextEdit>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text.h"
#include "shell/global_data.h"
#include "support/temp_dir.h"
#include "ui/main_window/report_export.h"
#include "ui/report_window/report_window.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {
namespace {

std::u16string U16(const std::filesystem::path& path) {
  return platform::PathFromNative(path.string());
}
std::string Utf8(const std::u16string& text) { return platform::PathToNative(text); }

// Binary mode keeps the line ends and the byte-order mark as they are on disk, since the tests
// compare both.
std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ExportTest : public ::testing::Test {
 protected:
  ExportTest() {
    std::filesystem::create_directories(tree_ / "Old");
    std::ofstream(tree_ / "a.txt").put('x');
    std::ofstream(tree_ / "é.txt").put('x');
    std::filesystem::create_directory(out_ / "reports");
    summary_.setPlainText("Processing started: now\n\nbold line");
    // Code 0 is sent before any row; Item() then sends code 1 for each row it adds.
    report_.Log_Messages(0);
  }
  // Files one log row. The success flag and IsFile together pick one of four lists. IsFile is read
  // from the disk, so the path has to exist: a missing folder would count as a file.
  void Item(const std::filesystem::path& path, bool success) {
    data_.Log.Initialize(U16(path));
    data_.Log.Success = success;
    data_.Current.IsFile = !std::filesystem::is_directory(path);
    // The new name is the old one, so the "Name - N" column is expected to repeat "Name - O".
    data_.Log.New.NameCase = U16(path);
    report_.Log_Messages(1);
  }
  // The name passed in is a pattern: each list goes to its own file beside it, such as "SW Summary
  // - Report.txt".
  std::u16string Export() {
    return ExportReports(ToQString(U16(out_ / "reports" / "Report.txt")), summary_, report_);
  }
  [[nodiscard]] std::vector<std::string> Written() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out_ / "reports")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  stampwise::testing::TempDir tree_;
  stampwise::testing::TempDir out_;
  // Declared before report_, which is constructed from it; members are built in this order and
  // destroyed in reverse.
  TData data_;
  TREP_Form report_{data_};
  QTextEdit summary_;
};

TEST_F(ExportTest, WithoutRowsOnlyTheSummaryIsWritten) {
  const std::u16string message = Export();
  EXPECT_EQ(Written(), std::vector<std::string>{"SW Summary - Report.txt"});
  // Each line ends in \r\n, the last one included, and the empty line between the two texts is
  // kept.
  EXPECT_EQ(Bytes(out_ / "reports" / "SW Summary - Report.txt"),
            "Processing started: now\r\n\r\nbold line\r\n")
      << "plain text, no byte-order mark";
  // The message separates its lines with a bare \r, unlike the files.
  EXPECT_EQ(message,
            u"The following reports were generated:\r\rSW Summary - Report.txt\r\rin folder " +
                U16(out_ / "reports"));
}

TEST_F(ExportTest, EveryListWithItsHeaderAndColumns) {
  data_.Settings.OtherDetail = true;
  // One row for each pairing of file or folder with success or failure, so each of the four lists
  // gets a file besides the summary.
  Item(tree_ / "a.txt", true);
  Item(tree_ / "é.txt", false);
  Item(tree_ / "Old", true);
  Item(tree_ / "Old", false);
  const std::u16string message = Export();
  EXPECT_EQ(Written(), (std::vector<std::string>{
                           "SW File Failure - Report.txt", "SW File Success - Report.txt",
                           "SW Folder Failure - Report.txt", "SW Folder Success - Report.txt",
                           "SW Summary - Report.txt"}));
  // The lists start with a UTF-8 byte-order mark; the summary has none.
  const std::string bom = "\xEF\xBB\xBF";
  const std::string tree = Utf8(U16(tree_.path()));
  // Eight empty columns: old and new values of attributes, created, modified and accessed. With
  // the three name columns that makes 11 for folders; files add two for the photo date, making 13.
  const std::string dashes = "\t-\t-\t-\t-\t-\t-\t-\t-";
  EXPECT_EQ(Bytes(out_ / "reports" / "SW File Success - Report.txt"),
            bom +
                "Name - O\tFolder\tName - N\tAttributes - O\tAttributes - N\tCreated - O\tCreated "
                "- N\tModified - O"
                "\tModified - N\tAccessed - O\tAccessed - N\tPhoto - O\tPhoto - N\r\n"
                "a.txt\t" +
                tree + "\ta.txt" + dashes + "\t-\t-\r\n");
  EXPECT_EQ(Bytes(out_ / "reports" / "SW Folder Success - Report.txt"),
            bom +
                "Name - O\tFolder\tName - N\tAttributes - O\tAttributes - N\tCreated - O\tCreated "
                "- N\tModified - O"
                "\tModified - N\tAccessed - O\tAccessed - N\r\n"
                "Old\t" +
                tree + "\tOld" + dashes + "\r\n");
  // The two escaped bytes are the UTF-8 form of the é in the file's name.
  EXPECT_EQ(Bytes(out_ / "reports" / "SW File Failure - Report.txt"),
            bom + "Name\tFolder\r\n\xC3\xA9.txt\t" + tree + "\r\n");
  EXPECT_EQ(Bytes(out_ / "reports" / "SW Folder Failure - Report.txt"),
            bom + "Name\tFolder\r\nOld\t" + tree + "/Old\r\n")
      << "a failed folder is listed with its own path";
  // Names success before failure for each kind, while Written() sorts by name and so puts failure
  // first.
  EXPECT_EQ(message,
            u"The following reports were generated:\r\rSW Summary - Report.txt\rSW File Success - "
            u"Report.txt\rSW File Failure - Report.txt\rSW Folder Success - Report.txt\rSW Folder "
            u"Failure "
            u"- Report.txt\r\rin folder " +
                U16(out_ / "reports"));
}

TEST_F(ExportTest, ExportingAgainOverwrites) {
  Item(tree_ / "a.txt", false);
  Export();
  report_.Log_Messages(0);
  summary_.setPlainText("second");
  Export();
  // Appending would have left the first summary text in front of "second".
  EXPECT_EQ(Bytes(out_ / "reports" / "SW Summary - Report.txt"), "second\r\n");
  // Cuts the folder and its separator off the full path: with "/tmp/t" of 6 characters,
  // "/tmp/t/a.txt" is taken from position 7, which leaves "a.txt".
  EXPECT_EQ(Bytes(out_ / "reports" / "SW File Failure - Report.txt"),
            "\xEF\xBB\xBFName\tFolder\r\n" +
                Utf8(U16(tree_ / "a.txt")).substr(Utf8(U16(tree_.path())).size() + 1) + "\t" +
                Utf8(U16(tree_.path())) + "\r\n")
      << "files of the earlier export are replaced, not appended to";
}

TEST_F(ExportTest, AnUnwritableFolderRaises) {
  summary_.setPlainText("x");
  // The folder "missing" is not created by the fixture, and the export must throw instead of
  // creating it.
  EXPECT_THROW(ExportReports(ToQString(U16(out_ / "missing" / "Report.txt")), summary_, report_),
               std::runtime_error);
}

}  // namespace
}  // namespace stampwise::ui

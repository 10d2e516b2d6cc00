#include "app/stampwise/path_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <fstream>

#include "support/temp_dir.h"

namespace stampwise::app {
namespace {

QString Native(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Open with a folder and a file selected takes both as they are: Qt's own dialog would enter
// the folder instead.
TEST(PathChooser, OpenTakesFoldersAndFilesAlike) {
  const testing::TempDir dir;
  std::filesystem::create_directory(dir / "photos");
  std::ofstream(dir / "notes.txt") << "x";
  PathChooser chooser;
  chooser.setDirectory(Native(dir.path()));
  chooser.findChild<QLineEdit*>()->setText(QStringLiteral("\"photos\" \"notes.txt\""));
  chooser.accept();
  ASSERT_EQ(chooser.result(), QDialog::Accepted);
  QStringList chosen = chooser.Chosen();
  chosen.sort();
  EXPECT_EQ(chosen, QStringList({Native(dir / "notes.txt"), Native(dir / "photos")}));
}

TEST(PathChooser, ANameThatNamesNothingKeepsTheDialogOpen) {
  const testing::TempDir dir;
  PathChooser chooser;
  chooser.setDirectory(Native(dir.path()));
  chooser.findChild<QLineEdit*>()->setText(QStringLiteral("missing.txt"));
  chooser.accept();
  EXPECT_NE(chooser.result(), QDialog::Accepted);
  EXPECT_TRUE(chooser.Chosen().isEmpty());
}

}  // namespace
}  // namespace stampwise::app

// The dialog needs no display: it runs on the offscreen platform.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

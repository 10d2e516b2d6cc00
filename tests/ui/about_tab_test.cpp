// The About tab's Help button: which file it asks the shell to open.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTextBrowser>
#include <QUrl>

#include "main_window_fixture.h"

namespace stampwise::ui::testing {
namespace {

// Takes the place of the shell's file handler and keeps what it was asked to open.
class OpenedUrls : public QTextBrowser {
 public:
  std::vector<QUrl> urls;

 protected:
  void doSetSource(const QUrl& url, QTextDocument::ResourceType) override { urls.push_back(url); }
};

class AboutTabTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "setSource");
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    MainWindowTest::TearDown();
  }
  OpenedUrls opened_;
};

TEST_F(AboutTabTest, HelpOpensTheGuideBesideTheProgram) {
  const QString beside =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sw.pdf"));
  FillWithFileAndFolder();

  Click("AB_ButUserGuide");

  ASSERT_EQ(opened_.urls.size(), 1u);
  EXPECT_EQ(opened_.urls.front(), QUrl::fromLocalFile(beside));
}

}  // namespace
}  // namespace stampwise::ui::testing

// Where the program's message boxes appear: over their window, or on the screen's centre while
// that window is not shown yet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>

#include "ui/widgets/message_box.h"

namespace stampwise::ui {
namespace {

// Shows the box and answers it as soon as it is up, returning the centre it was shown at.
QPoint CentreOfBoxShownBy(const std::function<void()>& show) {
  QPoint centre;
  QTimer::singleShot(0, [&centre] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    centre = box->geometry().center();
    box->accept();
  });
  show();
  return centre;
}

void ExpectNear(QPoint actual, QPoint expected) {
  EXPECT_LE((actual - expected).manhattanLength(), 4) << actual.x() << "," << actual.y();
}

TEST(MessageBoxTest, BoxOfAWindowNotYetShownIsCentredOnTheScreen) {
  QWidget not_shown;
  not_shown.resize(414, 457);
  const QPoint screen_centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  ExpectNear(CentreOfBoxShownBy([&] {
               ShowErrorBox(&not_shown, QStringLiteral("The settings file cannot be read."));
             }),
             screen_centre);
  ExpectNear(CentreOfBoxShownBy([&] { ShowInformationBox(&not_shown, QStringLiteral("A hint.")); }),
             screen_centre);
}

TEST(MessageBoxTest, BoxOfAShownWindowIsCentredOverIt) {
  QWidget shown;
  shown.setGeometry(40, 30, 414, 457);
  shown.show();
  ExpectNear(CentreOfBoxShownBy([&] { ShowErrorBox(&shown, QStringLiteral("Something failed.")); }),
             shown.frameGeometry().center());
}

}  // namespace
}  // namespace stampwise::ui

#include "app/stampwise/path_chooser.h"

#include <QDir>
#include <QFileInfo>

namespace stampwise::app {

PathChooser::PathChooser(QWidget* parent) : QFileDialog(parent) {
  setWindowTitle(QStringLiteral("Stampwise: choose files and folders"));
  setOption(QFileDialog::DontUseNativeDialog);
  setFileMode(QFileDialog::ExistingFiles);
  setDirectory(QDir::home());
}

void PathChooser::accept() {
  const QStringList selected = selectedFiles();
  if (selected.isEmpty()) return;
  for (const QString& path : selected) {
    // A typed name that names nothing leaves the dialog open, as Qt's own Open does.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) return;
  }
  chosen_ = selected;
  // NOLINTNEXTLINE(bugprone-parent-virtual-call): QFileDialog's own would enter a chosen folder.
  QDialog::accept();
}

QStringList ChoosePaths() {
  PathChooser chooser;
  return chooser.exec() == QDialog::Accepted ? chooser.Chosen() : QStringList();
}

}  // namespace stampwise::app

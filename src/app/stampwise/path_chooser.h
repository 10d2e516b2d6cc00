#pragma once
// The chooser the application menu's start offers: files and folders in one dialog.
#include <QFileDialog>
#include <QStringList>

namespace stampwise::app {

// Qt's own file dialog, since the system's dialogs pick either files or folders. Open takes the
// selected folders as they are (a double click still enters one).
class PathChooser final : public QFileDialog {
 public:
  explicit PathChooser(QWidget* parent = nullptr);

  // The items taken by Open; empty until then.
  [[nodiscard]] const QStringList& Chosen() const { return chosen_; }

  void accept() override;

 private:
  QStringList chosen_;
};

// Shows the chooser; the chosen paths, or none when the user cancelled.
[[nodiscard]] QStringList ChoosePaths();

}  // namespace stampwise::app

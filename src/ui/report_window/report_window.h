#pragma once
// TREP_Form: the detailed report window. Lists the old and new values of every processed folder
// and file and, in red panes below, every item that failed. Hidden, never destroyed, when closed.
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <cstdint>

namespace stampwise {
class TData;
}

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace stampwise::ui {

class PageControl;
class ReportModel;
class TUND_Form;

class TREP_Form : public QWidget {
  Q_OBJECT

 public:
  explicit TREP_Form(TData& data, QWidget* parent = nullptr);

  // Called by the run: 0 before the first item, 1 after each processed item, 2 at the end.
  void Log_Messages(std::uint32_t P_State);
  // Applies "Show old values" and chooses the visible tabs.
  void UI_Update();
  // Shows the Undo button, for a run that was recorded; every run's start hides it again.
  void OfferUndo(bool offered);
  // What Undo does: asks, and on OK emits UndoConfirmed.
  void AskUndo();

  // The lists as they stand, for the export.
  [[nodiscard]] const ReportModel& FileSuccess() const { return *file_success_; }
  [[nodiscard]] const ReportModel& FolderSuccess() const { return *folder_success_; }
  [[nodiscard]] QStringList FileFailures() const;
  [[nodiscard]] QStringList FolderFailures() const;

 signals:
  // Undo was clicked and the question answered with OK.
  void UndoConfirmed();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Tab {
    QWidget* page = nullptr;
    QTableView* success = nullptr;
    QSplitter* split = nullptr;
    QPlainTextEdit* failure = nullptr;
  };
  Tab BuildTab(const QString& prefix, const QString& page_name, const QString& caption,
               ReportModel& model);
  void MarkSplitter(const Tab& tab, bool failed);
  void AddFailure(const Tab& tab, const QString& line, bool& marked);
  void RestorePlacement();
  void StorePlacement();

  TData& data_;
  ReportModel* file_success_ = nullptr;
  ReportModel* folder_success_ = nullptr;
  PageControl* REP_Selector = nullptr;
  Tab folder_tab_;
  Tab file_tab_;
  QCheckBox* REP_OldValues = nullptr;
  QPushButton* REP_ButUndo = nullptr;
  QPushButton* REP_ButClose = nullptr;
  TUND_Form* undo_question_ = nullptr;
  bool file_marked_ = false;
  bool folder_marked_ = false;
  QElapsedTimer flush_clock_;
};

}  // namespace stampwise::ui

/*
 * Shows the outcome of a run in a folder tab and a file tab, each with a table of processed items
 * above a red pane of failed ones. The run drives it through Log_Messages(): state 0 empties
 * everything, state 1 takes the current item from the shared TData, and any other state flushes
 * the rows the models still hold back. Rows gathered while the window is hidden reach the tables
 * at that flush or on showing, which also restores the placement that hiding stored. Undo is only
 * asked about here; the work is left to the receiver of UndoConfirmed.
 */
#include "ui/report_window/report_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QVBoxLayout>

#include "engine/report_files.h"
#include "shell/global_data.h"
#include "ui/report_window/report_model.h"
#include "ui/report_window/undo_question.h"
#include "ui/widgets/dialog_common.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {
namespace {

constexpr int kColumnWidth = 120;
constexpr int kFolderColumns = 11;
// Zero-based columns that UI_Update() narrows to nothing. 11 lies past the folder table's eleven
// columns (0 to 10), so it applies to the file table alone.
constexpr int kOldValueColumns[] = {3, 5, 7, 9, 11};
constexpr int kSplitterHeight = 8;
constexpr qint64 kFlushPeriodMs = 100;

QStringList Captions(ItemKind kind) {
  QStringList captions;
  for (const std::u16string& caption : SuccessCaptions(kind))
    captions.push_back(ToQString(caption));
  return captions;
}

QStringList Lines(const QPlainTextEdit& pane) {
  QStringList lines;
  // An empty document still has one block; without this test a pane with no failures would yield a
  // list of one empty string.
  if (pane.document()->isEmpty()) return lines;
  for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
    lines.push_back(block.text());
  }
  return lines;
}

}  // namespace

TREP_Form::TREP_Form(TData& records, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(records) {
  setObjectName(QStringLiteral("REP_Form"));
  setWindowTitle(QStringLiteral("Detailed Reporting"));
  setMinimumSize(650, 340);
  resize(650, 340);

  // The models and REP_Selector must exist before BuildTab() runs: it attaches the one and adds a
  // page to the other.
  file_success_ = new ReportModel(Captions(ItemKind::File), this);
  folder_success_ = new ReportModel(Captions(ItemKind::Folder), this);

  REP_Selector = new PageControl(this);
  REP_Selector->setObjectName(QStringLiteral("REP_Selector"));
  folder_tab_ = BuildTab(QStringLiteral("REP_LogFO"), QStringLiteral("REP_TSFOLog"),
                         QStringLiteral("Folder Reporting"), *folder_success_);
  file_tab_ = BuildTab(QStringLiteral("REP_LogFI"), QStringLiteral("REP_TSFILog"),
                       QStringLiteral("File Reporting"), *file_success_);

  REP_OldValues = new QCheckBox(QStringLiteral("Show old values"), this);
  REP_OldValues->setObjectName(QStringLiteral("REP_OldValues"));
  REP_OldValues->setChecked(true);
  REP_ButUndo = new QPushButton(QStringLiteral("Undo"), this);
  REP_ButUndo->setObjectName(QStringLiteral("REP_ButUndo"));
  REP_ButUndo->hide();
  REP_ButClose = new QPushButton(QStringLiteral("Close"), this);
  REP_ButClose->setObjectName(QStringLiteral("REP_ButClose"));
  undo_question_ = new TUND_Form(this);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(REP_OldValues);
  bottom->addStretch();
  bottom->addWidget(REP_ButUndo);
  bottom->addWidget(REP_ButClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(REP_Selector, 1);
  layout->addLayout(bottom);

  connect(REP_OldValues, &QCheckBox::clicked, this, [this] { UI_Update(); });
  connect(REP_ButClose, &QPushButton::clicked, this, &QWidget::hide);
  connect(REP_ButUndo, &QPushButton::clicked, this, &TREP_Form::AskUndo);
  // Escape hides the window whichever control has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::hide);
}

TREP_Form::Tab TREP_Form::BuildTab(const QString& prefix, const QString& page_name,
                                   const QString& caption, ReportModel& model) {
  Tab tab;
  tab.page = REP_Selector->addNamedPage(page_name, caption);

  tab.success = new QTableView;
  tab.success->setObjectName(prefix + QStringLiteral("Success"));
  tab.success->setModel(&model);
  tab.success->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tab.success->setSelectionBehavior(QAbstractItemView::SelectRows);
  tab.success->setFrameShape(QFrame::NoFrame);
  tab.success->setShowGrid(false);
  tab.success->setWordWrap(false);
  tab.success->setMinimumHeight(40);
  tab.success->verticalHeader()->hide();
  // Uniform rows let the view skip measuring each one: 100,000 rows scroll as fast as 100.
  tab.success->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Worked out once, from the font in use while the tab is built: a font height of 16 gives rows
  // of 20 pixels.
  tab.success->verticalHeader()->setDefaultSectionSize(tab.success->fontMetrics().height() + 4);
  tab.success->horizontalHeader()->setSectionsClickable(false);
  tab.success->horizontalHeader()->setHighlightSections(false);
  tab.success->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  // A minimum of 0 agrees with the zero width by which UI_Update() hides the old-value columns.
  tab.success->horizontalHeader()->setMinimumSectionSize(0);

  tab.failure = new QPlainTextEdit;
  tab.failure->setObjectName(prefix + QStringLiteral("Failure"));
  tab.failure->setReadOnly(true);
  tab.failure->setLineWrapMode(QPlainTextEdit::NoWrap);
  tab.failure->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tab.failure->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // An explicit minimum overrides the pane's larger minimum size hint, so the splitter can shrink
  // it to one pixel. A value of 0 would count as unset.
  tab.failure->setMinimumHeight(1);
  QPalette red = tab.failure->palette();
  red.setColor(QPalette::Text, Qt::red);
  tab.failure->setPalette(red);

  tab.split = new QSplitter(Qt::Vertical, tab.page);
  tab.split->setObjectName(prefix + QStringLiteral("Split"));
  tab.split->setHandleWidth(kSplitterHeight);
  tab.split->setChildrenCollapsible(false);
  tab.split->addWidget(tab.success);
  tab.split->addWidget(tab.failure);
  // Index 0 is the table and 1 the failure pane, from the order of the addWidget() calls; height
  // gained by enlarging the window goes to the table.
  tab.split->setStretchFactor(0, 1);
  tab.split->setStretchFactor(1, 0);
  // The failure pane starts collapsed at the bottom.
  tab.split->setSizes({10000, 1});

  auto* layout = new QVBoxLayout(tab.page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tab.split);
  return tab;
}

// The handle stays visible while the failure pane is one pixel high, so its red colour is what
// tells the user to drag it up. An empty style sheet brings the normal look back.
void TREP_Form::MarkSplitter(const Tab& tab, bool failed) {
  tab.split->setStyleSheet(failed ? QStringLiteral("QSplitter::handle { background-color: red; }")
                                  : QString());
}

// The caller passes the flag that belongs to the tab. It limits the style sheet change to the
// first failure of a run, however many lines follow.
void TREP_Form::AddFailure(const Tab& tab, const QString& line, bool& marked) {
  tab.failure->appendPlainText(line);
  if (!marked) {
    marked = true;
    MarkSplitter(tab, true);
  }
}

void TREP_Form::Log_Messages(std::uint32_t P_State) {
  switch (P_State) {
    case 0:
      file_success_->clear();
      folder_success_->clear();
      file_tab_.failure->clear();
      folder_tab_.failure->clear();
      // Reset together with the splitters below: a flag left true would keep AddFailure() from
      // colouring the handle in the next run.
      file_marked_ = folder_marked_ = false;
      OfferUndo(false);
      MarkSplitter(file_tab_, false);
      MarkSplitter(folder_tab_, false);
      flush_clock_.start();
      break;
    case 1: {
      const TLog& log = data_.Log;
      // A success is listed if details are wanted or the run is simulated, and is otherwise
      // dropped by the next line. A failure is never "listed" but passes that line, so it reaches
      // its red pane whatever the settings are.
      const bool listed = log.Success && (data_.Settings.OtherDetail || data_.Run.Simulate);
      if (!listed && log.Success) break;
      // The run has just read the item from the disk; asking the disk again would double the
      // cost of a detailed run.
      const ItemKind kind = data_.Current.IsFile ? ItemKind::File : ItemKind::Folder;
      if (listed) {
        ReportModel& model = kind == ItemKind::Folder ? *folder_success_ : *file_success_;
        // Kept in a named variable because the views handed to addRow() point into these strings,
        // which must live until the call returns.
        const std::vector<std::u16string> row = SuccessRow(kind, log);
        model.addRow(std::vector<std::u16string_view>(row.begin(), row.end()));
        // A visible list hears of new rows a few times a second, not once per row.
        if (isVisible() && flush_clock_.hasExpired(kFlushPeriodMs)) {
          file_success_->flush();
          folder_success_->flush();
          flush_clock_.restart();
        }
      } else if (kind == ItemKind::Folder) {
        AddFailure(folder_tab_, ToQString(log.FullName), folder_marked_);
      } else {
        AddFailure(file_tab_, ToQString(log.FullName), file_marked_);
      }
      break;
    }
    default:
      file_success_->flush();
      folder_success_->flush();
      break;
  }
}

void TREP_Form::UI_Update() {
  // With the box ticked, columns 3, 5, 7 and 9 of both tables and 11 of the file table become 120
  // pixels wide, replacing any width the user dragged; unticked, they become 0.
  const int width = REP_OldValues->isChecked() ? kColumnWidth : 0;
  for (const int column : kOldValueColumns) {
    if (column < kFolderColumns) folder_tab_.success->setColumnWidth(column, width);
    file_tab_.success->setColumnWidth(column, width);
  }
  const bool has_folders = data_.Shell.FolderNum() > 0;
  REP_Selector->setPageVisible(folder_tab_.page, has_folders);
  REP_Selector->setActivePage(has_folders ? folder_tab_.page : file_tab_.page);
}

void TREP_Form::OfferUndo(bool offered) { REP_ButUndo->setVisible(offered); }

void TREP_Form::AskUndo() {
  if (undo_question_->exec() == QDialog::Accepted) emit UndoConfirmed();
}

QStringList TREP_Form::FileFailures() const { return Lines(*file_tab_.failure); }
QStringList TREP_Form::FolderFailures() const { return Lines(*folder_tab_.failure); }

// Flushing first brings in rows that arrived while the window was hidden, when Log_Messages()
// skips its periodic flush.
void TREP_Form::showEvent(QShowEvent* event) {
  file_success_->flush();
  folder_success_->flush();
  TranslateWindow(*this);
  UI_Update();
  RestorePlacement();
  QWidget::showEvent(event);
}

// Close and Escape both end in hide(), so this one place keeps the position for the next showing.
void TREP_Form::hideEvent(QHideEvent* event) {
  StorePlacement();
  QWidget::hideEvent(event);
}

void TREP_Form::RestorePlacement() { RestoreWindowPlacement(*this, data_.Settings.PosREP, true); }

void TREP_Form::StorePlacement() { data_.Settings.PosREP = WindowPlacementText(*this, true); }

}  // namespace stampwise::ui

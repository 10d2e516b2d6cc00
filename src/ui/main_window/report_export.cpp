/*
 * Feeds the summary log and the report window's lists into a ReportFiles object, then has it
 * finish and word the closing message. Files come before folders, and for each kind the successes
 * come before the failures.
 */
#include "ui/main_window/report_export.h"

#include <QFileInfo>
#include <QTextEdit>

#include "engine/report_files.h"
#include "lang/messages.h"
#include "platform/paths.h"
#include "ui/report_window/report_model.h"
#include "ui/report_window/report_window.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {
namespace {

// The captions go in before the rows. One row buffer is refilled for each record, and the count
// comes from model.rows(), so rows the view has not been told about yet are exported too.
void AddRows(ReportFiles& files, ItemKind kind, const ReportModel& model) {
  std::vector<std::u16string> captions;
  for (const QString& caption : model.captions()) captions.push_back(ToU16(caption));
  files.SetSuccessCaptions(kind, std::move(captions));
  const std::size_t columns = model.captions().size();
  std::vector<std::u16string> row(columns);
  for (std::size_t r = 0; r < model.rows(); ++r) {
    for (std::size_t c = 0; c < columns; ++c) row[c] = model.cell(r, c);
    files.AddSuccess(kind, row);
  }
}

void AddFailures(ReportFiles& files, ItemKind kind, const QStringList& lines) {
  for (const QString& line : lines) files.AddFailure(kind, ToU16(line));
}

}  // namespace

std::u16string ExportReports(const QString& chosen_path, const QTextEdit& summary_log,
                             const TREP_Form& report) {
  const std::u16string path = ToU16(chosen_path);
  ReportFiles files(platform::DirectoryPart(path), platform::NamePart(path), Messages());
  const QString summary = summary_log.toPlainText();
  // Splitting an empty text would still yield one empty line, so an empty log is skipped.
  if (!summary.isEmpty()) {
    for (const QString& line : summary.split(QLatin1Char('\n'))) files.AddSummaryLine(ToU16(line));
  }
  AddRows(files, ItemKind::File, report.FileSuccess());
  AddFailures(files, ItemKind::File, report.FileFailures());
  AddRows(files, ItemKind::Folder, report.FolderSuccess());
  AddFailures(files, ItemKind::Folder, report.FolderFailures());
  // Finish() has to run first, because the message is made from its result.
  return files.ClosingMessage(files.Finish());
}

}  // namespace stampwise::ui

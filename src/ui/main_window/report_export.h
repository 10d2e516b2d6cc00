#pragma once
// The export of the Reporting tab's summary log and the report window's four lists into text
// files beside the path the user chose.
#include <QString>
#include <string>

class QTextEdit;

namespace stampwise::ui {

class TREP_Form;

// Writes the reports and returns the closing message. Throws std::runtime_error when a file
// cannot be written; the reports written before it stay.
std::u16string ExportReports(const QString& chosen_path, const QTextEdit& summary_log,
                             const TREP_Form& report);

}  // namespace stampwise::ui

#pragma once
// The export of a run: the summary log as plain text and the file and folder success and
// failure lists as tab-separated text. Rows are written as they come, so a run of any length
// can be streamed; a list file is created with its first row only.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "lang/messages.h"
#include "platform/folder.h"

namespace stampwise {

enum class ItemKind { File, Folder };

// The captions of the success lists: thirteen for files, eleven for folders.
std::vector<std::u16string> SuccessCaptions(ItemKind kind);
// One row of a success list, in the order of the captions.
std::vector<std::u16string> SuccessRow(ItemKind kind, const TLog& log);
// The two columns of a failure line: the name and, for a file, its folder, for a folder, the
// folder's own path.
std::array<std::u16string, 2> FailureColumns(ItemKind kind, const std::u16string& full_name);

class ReportFiles {
 public:
  // folder: where the reports go; base_name: the chosen file name, which every report name ends
  // with. The summary file is created at once. Throws std::runtime_error when a file cannot be
  // written.
  ReportFiles(const std::u16string& folder, std::u16string base_name, const MessageTexts& texts);
  ~ReportFiles();
  ReportFiles(const ReportFiles&) = delete;
  ReportFiles& operator=(const ReportFiles&) = delete;

  // The header of a success list, as the window shows it (a language file may translate it);
  // the English captions until set. Takes effect for a list not yet begun.
  void SetSuccessCaptions(ItemKind kind, std::vector<std::u16string> captions);
  void AddSummaryLine(const std::u16string& text);
  void AddSuccess(ItemKind kind, const std::vector<std::u16string>& row);
  void AddFailure(ItemKind kind, const std::u16string& full_name);

  // Closes every file; the names of the reports written, in the order summary, file success,
  // file failure, folder success, folder failure.
  std::vector<std::u16string> Finish();
  // The closing message: the lines separated by a carriage return.
  [[nodiscard]] std::u16string ClosingMessage(const std::vector<std::u16string>& written) const;

 private:
  class Report;
  enum Slot { kSummary, kFISuccess, kFIFailure, kFOSuccess, kFOFailure, kSlotCount };

  Report& Open(Slot slot);
  [[nodiscard]] std::u16string ReportName(Slot slot) const;

  std::u16string folder_;
  std::optional<platform::Folder> opened_folder_;
  std::u16string base_name_;
  const MessageTexts& texts_;
  std::array<std::vector<std::u16string>, 2> captions_{SuccessCaptions(ItemKind::File),
                                                       SuccessCaptions(ItemKind::Folder)};
  std::array<std::unique_ptr<Report>, kSlotCount> reports_;
};

}  // namespace stampwise

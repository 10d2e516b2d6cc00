/*
 * Prints the recorded runs as tab-separated rows, with ShortName trimming both a run's own name
 * and the name of the run that an undo reverses.
 */
#include "app/run/run_list.h"

#include "engine/log_text.h"
#include "engine/run_history.h"
#include "engine/stamp_conversion.h"
#include "model/constants.h"
#include "platform/text.h"

namespace stampwise::run {

namespace {

constexpr std::string_view kRecordSuffix = ".run";

std::string ShortName(const std::string& name) {
  return name.ends_with(kRecordSuffix) ? name.substr(0, name.size() - kRecordSuffix.size()) : name;
}

// An undo is described by the run it reverses and its own selection is not looked at. Otherwise
// the paths are joined, so "a" and "b" give "a, b", and no paths give an empty column.
std::string SelectionOf(const RecordedRun& run) {
  if (!run.header.undoes.empty()) return "undo of " + ShortName(ToUtf8(run.header.undoes));
  std::string text;
  for (const std::u16string& path : run.header.selection) {
    text += (text.empty() ? "" : ", ") + ToUtf8(path);
  }
  return text;
}

}  // namespace

void PrintRunList(std::ostream& out) {
  // A failed listing and an empty one print the same line; ok() is tested first so that a failed
  // result is not dereferenced.
  const auto runs = ListRecordedRuns();
  if (!runs.ok() || runs->empty()) {
    out << "no recorded runs\n";
    return;
  }
  // Name, when, items changed, selection: tab-separated, so that scripts can cut the columns.
  for (const RecordedRun& run : *runs) {
    const TDateTime when = UTCToLocalDT(run.header.started).value_or(StartTime());
    out << ShortName(run.name) << '\t' << ToUtf8(DateTimeText(when)) << '\t' << run.items
        << (run.items == 1 ? " item changed" : " items changed")
        << (run.finished ? "" : " (cut short)") << '\t' << SelectionOf(run) << '\n';
  }
}

}  // namespace stampwise::run

#pragma once
// The lines of a run's summary log, as data: the window shows them in a rich-text box, the
// console prints them, the export writes them as plain text.
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/run_state.h"
#include "lang/messages.h"
#include "model/records.h"

namespace stampwise {

struct SummaryLine {
  std::u16string text;
  bool bold = false;
  bool operator==(const SummaryLine&) const = default;
};

// texts: the kept message texts (Messages()); now_text: the current date and time as
// SummaryDateTimeText gives it.
// State 0: the bold start line and an empty line.
std::vector<SummaryLine> RunStartLines(const MessageTexts& texts, const std::u16string& now_text);
// State 1: the failure line of an item that failed; nothing for a success.
std::optional<SummaryLine> FailureLine(const MessageTexts& texts, const TLog& log);
// State 2, up to the selection: the summary heading, the file and folder counts and the
// selection heading, each group followed by an empty line.
std::vector<SummaryLine> RunSummaryLines(const MessageTexts& texts, const TRun& run);
// State 2, one line per selected item.
SummaryLine SelectionLine(const std::u16string& item);
// State 2, after the selection: an empty line and the bold end line.
std::vector<SummaryLine> RunEndLines(const MessageTexts& texts, const std::u16string& now_text);

}  // namespace stampwise

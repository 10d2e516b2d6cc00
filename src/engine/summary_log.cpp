/*
 * Builds the lines of a run's log from the message texts and TRun's counters, keeping no state of
 * its own. Spacing is part of the data: empty lines are entries too, so a caller can append the
 * pieces in order as they come.
 */
#include "engine/summary_log.h"

#include <cstdint>

#include "platform/text.h"

namespace stampwise {

namespace {

// A count of 3 with the text "files" gives the plain line "3 files".
SummaryLine Count(std::uint32_t count, const std::u16string& text) {
  return {AsciiToU16(std::to_string(count)) + u" " + text, false};
}

const SummaryLine kEmptyLine{};

}  // namespace

std::vector<SummaryLine> RunStartLines(const MessageTexts& texts, const std::u16string& now_text) {
  return {{texts.MSG_GLLogStart + u" " + now_text, true}, kEmptyLine};
}

std::optional<SummaryLine> FailureLine(const MessageTexts& texts, const TLog& log) {
  if (log.Success) return std::nullopt;
  return SummaryLine{log.FullName + u" " + texts.MSG_GLLogFail, false};
}

// The analysed figure is no counter of its own but the sum of the other three: 5 modified, 1
// failed and 2 excluded give 8. After a cancel it therefore covers only the items counted until
// then.
std::vector<SummaryLine> RunSummaryLines(const MessageTexts& texts, const TRun& run) {
  std::u16string heading = texts.MSG_GLLogSummary;
  if (run.Canceled) heading += u" " + texts.MSG_GLLogAborted;
  return {
      kEmptyLine,
      {heading, true},
      kEmptyLine,
      Count(run.FISuccess + run.FIFailed + run.FIExclude, texts.MSG_GLLogFIAnalyse),
      Count(run.FIExclude, texts.MSG_GLLogFIExclude),
      Count(run.FISuccess, texts.MSG_GLLogFIModify),
      Count(run.FIFailed, texts.MSG_GLLogFIFail),
      kEmptyLine,
      Count(run.FOSuccess + run.FOFailed + run.FOExclude, texts.MSG_GLLogFOAnalyse),
      Count(run.FOExclude, texts.MSG_GLLogFOExclude),
      Count(run.FOSuccess, texts.MSG_GLLogFOModify),
      Count(run.FOFailed, texts.MSG_GLLogFOFail),
      kEmptyLine,
      {texts.MSG_GLLogSelected, true},
      kEmptyLine,
  };
}

SummaryLine SelectionLine(const std::u16string& item) { return {item, false}; }

std::vector<SummaryLine> RunEndLines(const MessageTexts& texts, const std::u16string& now_text) {
  return {kEmptyLine, {texts.MSG_GLLogEnd + u" " + now_text, true}};
}

}  // namespace stampwise

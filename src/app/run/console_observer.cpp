/*
 * Turns the engine's calls during a run into console output and report rows. Log_Messages gets
 * state 0 at the start, 1 after an item and another value at the end, and reads the details from
 * the run and log objects it shares with the engine. The progress line has no line break and may
 * share a terminal with the other output, so it is wiped before a line is written. Cancelling goes
 * the other way: a signal handler sets a flag, and the next HandlePendingEvents passes it on to
 * the run.
 */
#include "app/run/console_observer.h"

#include <csignal>
#include <string>

#include "app/run/change_line.h"
#include "engine/log_text.h"
#include "lang/messages.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace stampwise::run {

namespace {

// A signal handler may write this type without a data race in the thread it interrupts. It is
// never set back here, so a request holds for the rest of the process.
volatile std::sig_atomic_t cancel_requested = 0;

constexpr std::int64_t kProgressIntervalMs = 250;

// Fills the "%d" and "%s" places of a message in order.
std::u16string FillMessage(const std::u16string& message,
                           const std::vector<std::u16string>& values) {
  std::u16string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    // With no value left a place stays as it is: "%d of %d" with only "3" gives "3 of %d".
    // Inserted values are not scanned again, so a "%s" in a file name is left alone.
    if (message[i] == u'%' && i + 1 < message.size() &&
        (message[i + 1] == u'd' || message[i + 1] == u's') && next < values.size()) {
      text += values[next++];
      ++i;
    } else {
      text += message[i];
    }
  }
  return text;
}

std::u16string Decimal(std::uint32_t value) { return AsciiToU16(std::to_string(value)); }

std::u16string NowText() { return SummaryDateTimeText(platform::LocalNow()); }

}  // namespace

// Run, log, items and settings are kept by reference, and the copied targets still point to the
// caller's streams and reports. All of them must outlive the observer.
ConsoleObserver::ConsoleObserver(TRun& run, const TLog& log, const TStringList& items,
                                 const TSettings& settings, const ConsoleTargets& targets)
    : run_(run),
      log_(log),
      items_(items),
      settings_(settings),
      targets_(targets),
      shown_paths_(targets.working_folder) {}

void ConsoleObserver::RequestCancel() { cancel_requested = 1; }

void ConsoleObserver::HandlePendingEvents() {
  if (cancel_requested != 0) run_.Canceled = true;
}

void ConsoleObserver::Log_Messages(std::uint32_t P_State) {
  const MessageTexts& texts = Messages();
  switch (P_State) {
    case 0:
      // ReportItem compares the file counters with this, so it starts again with each run.
      files_counted_ = 0;
      for (const SummaryLine& line : RunStartLines(texts, NowText())) Print(line);
      break;
    case 1:
      if (const auto line = FailureLine(texts, log_)) Print(*line);
      ShowOutcome();
      ReportItem();
      ShowProgress();
      break;
    default:
      ClearProgress();
      for (const SummaryLine& line : RunSummaryLines(texts, run_)) Print(line);
      for (const std::u16string& item : items_) Print(SelectionLine(item));
      for (const SummaryLine& line : RunEndLines(texts, NowText())) Print(line);
      targets_.out.flush();
      break;
  }
}

void ConsoleObserver::Print(const SummaryLine& line) {
  if (progress_shown_) ClearProgress();
  targets_.out << ToUtf8(line.text) << '\n';
  if (targets_.reports != nullptr) targets_.reports->AddSummaryLine(line.text);
}

void ConsoleObserver::ReportItem() {
  // The counter that moved tells which procedure took the item, also for an entry that
  // vanished and was read as a folder.
  const std::uint32_t files_counted = run_.FISuccess + run_.FIFailed;
  // With 4 files counted so far, a fifth, successful or failed, moves the sum to 5 and means a
  // file; a sum still at 4 means a folder.
  const ItemKind kind = files_counted != files_counted_ ? ItemKind::File : ItemKind::Folder;
  // Stored before the return below, so the comparison stays right without report files too.
  files_counted_ = files_counted;
  if (targets_.reports == nullptr) return;
  // Failures are reported whatever the settings; successes only with OtherDetail or in a
  // simulation.
  if (!log_.Success) {
    targets_.reports->AddFailure(kind, log_.FullName);
  } else if (settings_.OtherDetail || run_.Simulate) {
    targets_.reports->AddSuccess(kind, SuccessRow(kind, log_));
  }
}

void ConsoleObserver::ShowOutcome() {
  if (!log_.Success) {
    ClearProgress();
    const std::string reason = log_.Failure ? log_.Failure.message() : std::string("failed");
    targets_.progress << "stampwise-run: " << shown_paths_.Of(log_.FullName) << ": " << reason
                      << '\n';
    return;
  }
  if (!targets_.show_changes) return;
  // The path is put into words only for a line that shows it; each line goes out in one write.
  changes_.clear();
  const bool changed = AppendChangedValues(changes_, log_.OldValues, log_.NewValues);
  if (!changed && !log_.NameHoldsNoDate) return;
  ClearProgress();
  line_.clear();
  shown_paths_.AppendTo(line_, log_.FullName);
  line_ += "  ";
  // The second line can reuse the path: "a.txt" and two spaces make 7, and resizing to 7 drops the
  // changes and their line break.
  const std::size_t path_length = line_.size();
  if (changed) {
    line_.append(changes_).append("\n");
    targets_.out << line_;
  }
  if (log_.NameHoldsNoDate) {
    line_.resize(path_length);
    line_ += "no date in the name: the rows that take it are left as they are\n";
    targets_.out << line_;
  }
}

void ConsoleObserver::ShowProgress() {
  if (!targets_.show_progress) return;
  const TDateTime now = platform::LocalNow();
  // MNTimer holds the time of the last line shown. At exactly 250 ms the item is still skipped,
  // which keeps a fast run from flooding the terminal.
  if (ToMilliseconds(now) - ToMilliseconds(run_.MNTimer) <= kProgressIntervalMs) return;
  const MessageTexts& texts = Messages();
  const std::u16string text =
      FillMessage(texts.MSG_GLLogProgress, {Decimal(run_.FISuccess), Decimal(run_.FOSuccess)}) +
      u" - " + FillMessage(texts.MSG_GLLogCurrent, {log_.FullName});
  // The escape sequence erases what a longer previous text left behind. Without a line break the
  // stream needs the explicit flush.
  targets_.progress << '\r' << ToUtf8(text) << "\x1b[K" << std::flush;
  progress_shown_ = true;
  run_.MNTimer = now;
}

void ConsoleObserver::ClearProgress() {
  // Progress is shown only on a terminal, so this check also keeps control characters out of
  // redirected output.
  if (!progress_shown_) return;
  targets_.progress << "\r\x1b[K" << std::flush;
  progress_shown_ = false;
}

}  // namespace stampwise::run

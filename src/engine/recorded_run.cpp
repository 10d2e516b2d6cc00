/*
 * Executes a run or an undo with a record around it. Both functions keep the recorder in an
 * optional, left empty for a simulation, hand its address to the work and let a RecordScope finish
 * it on the way out. They differ when no record can be started: a run goes ahead without one, an
 * undo returns before TUndo executes.
 */
#include "engine/recorded_run.h"

#include <optional>

#include "engine/run_history.h"
#include "engine/run_record_file.h"
#include "platform/text.h"

namespace stampwise {

namespace {

std::uint32_t FailedItems(const TRun& run) { return run.FIFailed + run.FOFailed; }

// Finishes the record however the run ends, an error that ended it included.
class RecordScope {
 public:
  RecordScope(std::optional<RunRecorder>& recorder, const TRun& run)
      : recorder_(recorder), run_(run) {}
  ~RecordScope() {
    // The counters are read only now, through the reference: FIFailed 2 and FOFailed 1 finish the
    // record with 3.
    if (recorder_) (void)FinishRunRecord(*recorder_, FailedItems(run_));
  }
  RecordScope(const RecordScope&) = delete;
  RecordScope& operator=(const RecordScope&) = delete;

 private:
  std::optional<RunRecorder>& recorder_;
  const TRun& run_;
};

}  // namespace

platform::Result<std::string> ExecuteRecordedRun(ProcessContext context,
                                                 const std::u16string& program_version) {
  if (context.Run.Simulate) {
    TProcess(context).Execute();
    return std::string();
  }
  std::optional<RunRecorder> recorder;
  auto started = StartRunRecord(program_version, context.Items);
  if (started.ok()) {
    recorder.emplace(std::move(*started));
    context.Recorder = &*recorder;
  }
  // Declared after recorder, so destroyed before it: the recorder still exists when its record is
  // finished.
  const RecordScope scope(recorder, context.Run);
  TProcess(context).Execute();
  if (!recorder) return started.error();
  return recorder->Name();
}

platform::Result<std::string> ExecuteUndo(const std::string& record, TCurrent& current, TRun& run,
                                          TLog& log, ProcessObserver& observer,
                                          const std::u16string& program_version) {
  // Opened before a new record is started, so a name that cannot be read leaves no record of an
  // undo.
  const auto reader = RunRecordReader::Open(record);
  if (!reader.ok()) return reader.error();
  std::optional<RunRecorder> recorder;
  if (!run.Simulate) {
    auto started =
        StartRunRecord(program_version, reader->Header().selection, FromUtf8(reader->Name()));
    if (!started.ok()) return started.error();
    recorder.emplace(std::move(*started));
  }
  const RecordScope scope(recorder, run);
  const platform::Status undone =
      TUndo({record, current, run, log, observer, recorder ? &*recorder : nullptr}).Execute();
  if (!undone.ok()) return undone.error();
  return recorder ? recorder->Name() : std::string();
}

}  // namespace stampwise

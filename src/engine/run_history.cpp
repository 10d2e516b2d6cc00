/*
 * Keeps the stored run records within their bounds and sums them up for listing. Starting and
 * finishing a record both end in PruneRunRecords, while listing goes through FindRecordedRun for
 * each stored name. Pruning and the choice of the last run both rest on platform::ListRunRecords
 * giving the oldest record first.
 */
#include "engine/run_history.h"

#include <chrono>

#include "engine/run_record_file.h"
#include "platform/run_store.h"

namespace stampwise {

namespace {

// 100-ns units from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kUnixEpochTicks = 116'444'736'000'000'000ull;
constexpr std::uint64_t kTicksPerMicrosecond = 10;
constexpr std::string_view kRecordSuffix = ".run";

platform::FileTime NowUtc() {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // One second after 1970 is 1,000,000 microseconds, so 10,000,000 ticks are added to the epoch
  // offset.
  return kUnixEpochTicks + static_cast<std::uint64_t>(micros) * kTicksPerMicrosecond;
}

// Walks the whole record. The status is dropped on purpose: if an entry proves damaged, the items
// before it still count.
std::uint32_t CountItems(const RunRecordReader& reader) {
  std::uint32_t items = 0;
  (void)reader.Forward([&](RecordTag tag, const std::vector<std::uint8_t>&) {
    if (tag == RecordTag::Item) ++items;
    return true;
  });
  return items;
}

}  // namespace

void PruneRunRecords(const std::string& keep) {
  const auto records = platform::ListRunRecords();
  if (!records.ok()) return;
  std::uint64_t total = 0;
  for (const auto& record : *records) total += record.size;
  std::size_t count = records->size();
  // Goes from the oldest and stops once both bounds hold. With 52 records of 5 MiB each, 260 MiB
  // in all, twelve go: after two the count fits, but only at 40 records is the total down to 200
  // MiB.
  for (const auto& record : *records) {
    if (count <= kKeptRuns && total <= kKeptBytes) break;
    // The kept record is passed over but still counts towards both bounds, so a large one pushes
    // out more of the others.
    if (record.name == keep) continue;
    // A record that cannot be removed stays in the count and the total, and the next one is tried
    // in its place.
    if (platform::RemoveRunRecord(record.name).ok()) {
      --count;
      total -= record.size;
    }
  }
}

platform::Result<RunRecorder> StartRunRecord(const std::u16string& program_version,
                                             const std::vector<std::u16string>& selection,
                                             const std::u16string& undoes) {
  RunHeader header;
  header.program_version = program_version;
  header.started = NowUtc();
  header.undoes = undoes;
  header.selection = selection;
  auto writer = RunRecordWriter::Start(header);
  if (!writer.ok()) return writer.error();
  // Runs only after the new record exists, so a failed start removes no old record.
  PruneRunRecords(writer->Name());
  return RunRecorder(std::move(*writer));
}

platform::Status FinishRunRecord(RunRecorder& recorder, std::uint32_t failed) {
  const platform::Status finished = recorder.Finish(failed);
  // The record has grown since its start, so the bounds are tested again, even when finishing
  // failed; the caller gets the status of the finish alone.
  PruneRunRecords(recorder.Name());
  return finished;
}

std::optional<RecordedRun> FindRecordedRun(const std::string& name) {
  const auto reader = RunRecordReader::Open(name);
  if (!reader.ok()) return std::nullopt;
  RecordedRun run{name, reader->Header(), 0, reader->Totals().has_value()};
  // A finished record states its item count in its last entry; one that was cut short has to be
  // read through.
  run.items = run.finished ? reader->Totals()->items : CountItems(*reader);
  return run;
}

platform::Result<std::vector<RecordedRun>> ListRecordedRuns() {
  const auto records = platform::ListRunRecords();
  if (!records.ok()) return records.error();
  std::vector<RecordedRun> runs;
  for (const auto& record : *records) {
    if (auto run = FindRecordedRun(record.name)) runs.push_back(std::move(*run));
  }
  return runs;
}

platform::Result<std::string> ResolveRunName(const std::string& name) {
  if (!name.empty()) {
    // Both "a" and "a.run" give "a.run"; whether such a record exists is left to whoever opens it.
    return name.ends_with(kRecordSuffix) ? name : name + std::string(kRecordSuffix);
  }
  const auto records = platform::ListRunRecords();
  if (!records.ok()) return records.error();
  if (records->empty()) return make_error_code(std::errc::no_such_file_or_directory);
  return records->back().name;
}

}  // namespace stampwise

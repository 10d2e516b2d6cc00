#pragma once
// The recorded runs in the user's state folder: starting a new record, listing them, and keeping
// the last kKeptRuns within about kKeptBytes (the oldest go first; the newest is never cut).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_record.h"
#include "engine/run_recorder.h"
#include "platform/status.h"

namespace stampwise {

inline constexpr std::size_t kKeptRuns = 50;
inline constexpr std::uint64_t kKeptBytes = 200ull * 1024 * 1024;

// A new record with its header, the selection given and the time now; older records beyond the
// bounds are removed.
[[nodiscard]] platform::Result<RunRecorder> StartRunRecord(
    const std::u16string& program_version, const std::vector<std::u16string>& selection,
    const std::u16string& undoes = {});

// Ends the record with its totals and applies the bounds again.
[[nodiscard]] platform::Status FinishRunRecord(RunRecorder& recorder, std::uint32_t failed);

struct RecordedRun {
  std::string name;
  RunHeader header;
  std::uint32_t items = 0;  // items the run recorded before writing them
  bool finished = false;    // false: the run was cut short (a crash, a kill)
};

// Oldest first; records that cannot be read are left out.
[[nodiscard]] platform::Result<std::vector<RecordedRun>> ListRecordedRuns();

// One record's summary; none when it cannot be read.
[[nodiscard]] std::optional<RecordedRun> FindRecordedRun(const std::string& name);

// The record a name given on the command line means (with or without ".run"); the last run's
// when name is empty.
[[nodiscard]] platform::Result<std::string> ResolveRunName(const std::string& name);

// Removes the oldest records beyond kKeptRuns and, while they hold more than kKeptBytes, more;
// keep (the newest) stays whatever its size.
void PruneRunRecords(const std::string& keep);

}  // namespace stampwise

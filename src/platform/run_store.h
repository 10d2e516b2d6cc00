#pragma once
// The folder of run records in the user's state folder ($XDG_STATE_HOME/stampwise/runs,
// %LOCALAPPDATA%\Stampwise\runs on Windows), made for this user alone when first needed.
// Records are named by the backend and sort by their name in the order they were made.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace stampwise::platform {

struct StoredRunRecord {
  std::string name;
  std::uint64_t size = 0;
};

// Oldest first.
[[nodiscard]] Result<std::vector<StoredRunRecord>> ListRunRecords();
[[nodiscard]] Status RemoveRunRecord(std::string_view name);

class RunRecordFile {
 public:
  // A new record under a fresh name (the time it was made, in UTC); only this user may read it.
  [[nodiscard]] static Result<RunRecordFile> Create();
  [[nodiscard]] static Result<RunRecordFile> Open(std::string_view name);

  RunRecordFile(RunRecordFile&&) noexcept;
  RunRecordFile& operator=(RunRecordFile&&) noexcept;
  ~RunRecordFile();

  [[nodiscard]] const std::string& Name() const;
  // Hands the bytes to the system at once, so that they outlive a killed process.
  [[nodiscard]] Status Append(std::span<const std::uint8_t> bytes);
  // Waits until what was appended is on the disk.
  [[nodiscard]] Status Sync();
  // Starts putting what was appended on the disk and returns; waits for the one started before
  // while it still runs. Fails with the error of an earlier one.
  [[nodiscard]] Status SyncSoon();
  // Ends a record being written: the file holds what was appended, on the disk; no appends
  // follow.
  [[nodiscard]] Status Close();
  [[nodiscard]] Result<std::uint64_t> Size() const;
  // Fails when the record ends first.
  [[nodiscard]] Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const;

  struct State;  // the backend's

 private:
  explicit RunRecordFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace stampwise::platform

#pragma once
// Writing a run's record as the run goes, and reading one back in either direction.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/run_record.h"
#include "platform/run_store.h"
#include "platform/status.h"

namespace stampwise {

// The entries reach the system one by one (a killed process keeps them), the disk in batches of
// at least this many items and this long a stretch of the run, each flushed while the run goes
// on; and the whole record when the run ends. A flush stalls the file system's other writes a
// moment, so a quick disk gets fewer.
inline constexpr std::uint32_t kItemsPerSync = 512;
inline constexpr std::chrono::milliseconds kSyncInterval{50};

class RunRecordWriter {
 public:
  [[nodiscard]] static platform::Result<RunRecordWriter> Start(const RunHeader& header);

  [[nodiscard]] const std::string& Name() const { return file_.Name(); }
  [[nodiscard]] platform::Status Add(const RecordedItem& item);
  // The edits of one change of a file's bytes, in one write: a photo's patch makes dozens.
  [[nodiscard]] platform::Status Add(std::span<const ContentsEdit> edits);
  [[nodiscard]] platform::Status Add(const RecordedSidecar& sidecar);
  [[nodiscard]] platform::Status Finish(const RunTotals& totals);

 private:
  explicit RunRecordWriter(platform::RunRecordFile file) : file_(std::move(file)) {}

  platform::RunRecordFile file_;
  std::uint32_t unsynced_items_ = 0;
  std::chrono::steady_clock::time_point last_sync_ = std::chrono::steady_clock::now();
};

class RunRecordReader {
 public:
  using Visit = std::function<bool(RecordTag, const std::vector<std::uint8_t>& payload)>;

  [[nodiscard]] static platform::Result<RunRecordReader> Open(const std::string& name);

  [[nodiscard]] const std::string& Name() const { return file_.Name(); }
  [[nodiscard]] const RunHeader& Header() const { return header_; }
  // The totals of a run that finished; none for one that was cut short.
  [[nodiscard]] const std::optional<RunTotals>& Totals() const { return totals_; }
  [[nodiscard]] std::uint64_t Size() const { return end_; }
  // Every entry after the header, first to last or last to first; visit returns false to stop.
  [[nodiscard]] platform::Status Forward(const Visit& visit) const;
  [[nodiscard]] platform::Status Backward(const Visit& visit) const;

 private:
  explicit RunRecordReader(platform::RunRecordFile file) : file_(std::move(file)) {}
  struct Frame {
    RecordTag tag;
    std::uint64_t offset;  // of the payload
    std::uint32_t length;
  };
  [[nodiscard]] std::optional<Frame> FrameAt(std::uint64_t offset, std::uint64_t limit) const;
  [[nodiscard]] std::optional<Frame> FrameEndingAt(std::uint64_t end) const;
  [[nodiscard]] platform::Result<std::vector<std::uint8_t>> Payload(const Frame& frame) const;

  platform::RunRecordFile file_;
  RunHeader header_;
  std::optional<RunTotals> totals_;
  std::uint64_t first_ = 0;  // after the header
  std::uint64_t end_ = 0;    // after the last whole entry
};

}  // namespace stampwise

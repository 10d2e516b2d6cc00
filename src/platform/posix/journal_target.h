#pragma once
// A regular file as a journalled write reaches it through its descriptor.
#include <string>

#include "platform/journal.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/unique_fd.h"

namespace stampwise::platform::posix {

class DescriptorTarget final : public JournalTarget {
 public:
  // fd must be open for reading and writing; it stays the caller's. status was read from it
  // just now: its length stands until something is written through the target.
  DescriptorTarget(int fd, const EntryStatus& status) : fd_(fd), status_(status) {}
  // A descriptor of its own, for a file that recovery opened.
  DescriptorTarget(UniqueFd fd, const EntryStatus& status)
      : owned_(std::move(fd)), fd_(owned_.get()), status_(status) {}

  [[nodiscard]] FileIdentity Identity() const override;
  [[nodiscard]] std::optional<FileTime> Born() const override { return status_.born; }
  [[nodiscard]] Result<std::uint64_t> Length() const override;
  Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override;
  Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  Status Grow(std::uint64_t length) override;
  Status SetLength(std::uint64_t length) override;
  Status SetModified(FileTime modified) override;
  Status Flush() override;

 private:
  UniqueFd owned_;
  int fd_;
  EntryStatus status_;
  bool written_ = false;  // through this target: status_ no longer tells the length
};

// Where an open folder is, as a later process can reach it: the system's own path of the
// descriptor, which holds no link. A folder deeper than that path can say fails.
[[nodiscard]] Result<std::string> RealPath(int dir_fd);

// The file a journal names, opened for its recovery: never through a final link.
[[nodiscard]] Result<std::unique_ptr<JournalTarget>> OpenJournalled(const JournalSubject& subject);

}  // namespace stampwise::platform::posix

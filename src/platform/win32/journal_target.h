#pragma once
// A regular file as a journalled write reaches it through its handle, and the positioned reads
// and writes the journal and its notes share.
#include <windows.h>

#include <memory>
#include <span>

#include "platform/journal.h"
#include "platform/win32/handle.h"

namespace stampwise::platform::win32 {

// Exactly into.size() bytes from offset; a file that ends first fails.
[[nodiscard]] Status ReadAt(HANDLE file, std::uint64_t offset, std::span<std::uint8_t> into);
// May write past the end.
[[nodiscard]] Status WriteAt(HANDLE file, std::uint64_t offset,
                             std::span<const std::uint8_t> bytes);

class HandleTarget final : public JournalTarget {
 public:
  // handle must be open for reading and writing; it stays the caller's.
  HandleTarget(HANDLE handle, const FileIdentity& identity)
      : handle_(handle), identity_(identity) {}
  // A handle of its own, for a file that recovery opened.
  HandleTarget(UniqueHandle handle, const FileIdentity& identity)
      : owned_(std::move(handle)), handle_(owned_.get()), identity_(identity) {}

  [[nodiscard]] FileIdentity Identity() const override { return identity_; }
  // The file index, with the sequence number NTFS puts in it, tells a reused one already.
  [[nodiscard]] std::optional<FileTime> Born() const override { return std::nullopt; }
  [[nodiscard]] Result<std::uint64_t> Length() const override;
  Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override;
  Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  Status Grow(std::uint64_t length) override;
  Status SetLength(std::uint64_t length) override;
  Status SetModified(FileTime modified) override;
  Status Flush() override;

 private:
  UniqueHandle owned_;
  HANDLE handle_;
  FileIdentity identity_;
};

// The file a journal names, opened for its recovery: itself, never a link's target.
[[nodiscard]] Result<std::unique_ptr<JournalTarget>> OpenJournalled(const JournalSubject& subject);

}  // namespace stampwise::platform::win32

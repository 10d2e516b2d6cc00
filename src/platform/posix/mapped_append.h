#pragma once
// Appends to a file through a shared mapping of its end. A copied byte is in the system's cache
// at once, as with write(), and outlives a killed process, without a system call per append.
// The file grows in reserved steps, so that a full disk fails an append instead of faulting a
// store; the appender cuts it back to what was appended when it ends.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/status.h"

namespace stampwise::platform::posix {

class MappedAppend {
 public:
  // Appends to the descriptor's file (opened for reading and writing) after its first length
  // bytes. Nullopt when its file system cannot reserve blocks ahead: the caller writes instead.
  [[nodiscard]] static std::optional<MappedAppend> Start(int fd, std::uint64_t length);

  MappedAppend(MappedAppend&& other) noexcept;
  MappedAppend& operator=(MappedAppend&& other) noexcept;
  MappedAppend(const MappedAppend&) = delete;
  MappedAppend& operator=(const MappedAppend&) = delete;
  ~MappedAppend();

  // All of the bytes or, on an error, none.
  [[nodiscard]] Status Append(std::span<const std::uint8_t> bytes);
  [[nodiscard]] std::uint64_t Length() const { return length_; }
  // Unmaps and cuts the file to what was appended; the appender takes no more.
  [[nodiscard]] Status Trim();

 private:
  MappedAppend(int fd, std::uint64_t length, std::uint64_t reserved)
      : fd_(fd), length_(length), reserved_(reserved) {}
  [[nodiscard]] Status Reserve(std::uint64_t end);
  [[nodiscard]] Status MapAt(std::uint64_t offset);
  void Unmap();

  int fd_ = -1;  // not owned; -1 once trimmed
  std::uint64_t length_ = 0;
  std::uint64_t reserved_ = 0;  // the file's size
  std::byte* window_ = nullptr;
  std::uint64_t window_start_ = 0;
  std::size_t window_size_ = 0;
};

}  // namespace stampwise::platform::posix

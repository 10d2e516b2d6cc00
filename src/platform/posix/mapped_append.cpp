#include "platform/posix/mapped_append.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/posix/fd_io.h"

namespace stampwise::platform::posix {

namespace {

// The file is reserved a step at a time; the mapped window is small, as every page touched in
// it counts towards the process's memory while it is mapped.
constexpr std::uint64_t kReserveStep = std::uint64_t{1} << 20;
constexpr std::size_t kWindowSize = std::size_t{256} << 10;
// Larger appends are written, not copied: a window mapped from the page an append starts in
// always holds one this long.
constexpr std::size_t kLargestCopy = kWindowSize / 4;

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t step) {
  return (value + step - 1) / step * step;
}

std::uint64_t PageSize() { return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)); }

int Allocate(int fd, std::uint64_t from, std::uint64_t length) {
  int result = 0;
  do {
    result = ::fallocate(fd, 0, static_cast<off_t>(from), static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

std::optional<MappedAppend> MappedAppend::Start(int fd, std::uint64_t length) {
  const std::uint64_t reserved = RoundUp(length + 1, kReserveStep);
  if (Allocate(fd, length, reserved - length) != 0) return std::nullopt;
  MappedAppend append(fd, length, reserved);
  // Some file systems reserve but cannot map a file shared: they are written to instead.
  if (!append.MapAt(length / PageSize() * PageSize()).ok()) {
    (void)append.Trim();
    return std::nullopt;
  }
  return append;
}

MappedAppend::MappedAppend(MappedAppend&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      length_(other.length_),
      reserved_(other.reserved_),
      window_(std::exchange(other.window_, nullptr)),
      window_start_(other.window_start_),
      window_size_(other.window_size_) {}

MappedAppend& MappedAppend::operator=(MappedAppend&& other) noexcept {
  if (this != &other) {
    (void)Trim();
    fd_ = std::exchange(other.fd_, -1);
    length_ = other.length_;
    reserved_ = other.reserved_;
    window_ = std::exchange(other.window_, nullptr);
    window_start_ = other.window_start_;
    window_size_ = other.window_size_;
  }
  return *this;
}

MappedAppend::~MappedAppend() { (void)Trim(); }

Status MappedAppend::Append(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return ErrorOf(EBADF);
  const std::uint64_t end = length_ + bytes.size();
  if (const Status reserved = Reserve(end); !reserved.ok()) return reserved;
  if (bytes.size() > kLargestCopy) {
    // The same cached pages the window maps: the two never disagree.
    if (const Status written = WriteAll(fd_, bytes, static_cast<off_t>(length_)); !written.ok()) {
      return written;
    }
  } else {
    if (window_ == nullptr || end > window_start_ + window_size_) {
      if (const Status mapped = MapAt(length_ / PageSize() * PageSize()); !mapped.ok()) {
        return mapped;
      }
    }
    std::memcpy(window_ + (length_ - window_start_), bytes.data(), bytes.size());
  }
  length_ = end;
  return {};
}

Status MappedAppend::Trim() {
  if (fd_ < 0) return {};
  Unmap();
  const int fd = std::exchange(fd_, -1);
  int result = 0;
  do {
    result = ::ftruncate(fd, static_cast<off_t>(length_));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? Status() : Status(LastError());
}

Status MappedAppend::Reserve(std::uint64_t end) {
  if (end <= reserved_) return {};
  std::uint64_t reserved = RoundUp(end, kReserveStep);
  if (Allocate(fd_, reserved_, reserved - reserved_) != 0) {
    // Near a full disk, no more than the append needs: it fails where a write would.
    if (errno != ENOSPC) return LastError();
    reserved = RoundUp(end, PageSize());
    if (Allocate(fd_, reserved_, reserved - reserved_) != 0) return LastError();
  }
  reserved_ = reserved;
  return {};
}

Status MappedAppend::MapAt(std::uint64_t offset) {
  // Within what is reserved: a store past the file's end would fault.
  const std::size_t size =
      static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, reserved_ - offset));
  void* mapped =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(offset));
  if (mapped == MAP_FAILED) return LastError();
  // The window's pages made writable at once: one call instead of a fault per page, each of
  // which costs about as much as a write() of the page. Where the system cannot, they fault.
  (void)::madvise(mapped, size, MADV_POPULATE_WRITE);
  Unmap();
  window_ = static_cast<std::byte*>(mapped);
  window_start_ = offset;
  window_size_ = size;
  return {};
}

void MappedAppend::Unmap() {
  if (window_ == nullptr) return;
  ::munmap(window_, window_size_);
  window_ = nullptr;
}

}  // namespace stampwise::platform::posix

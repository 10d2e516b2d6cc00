#pragma once
// The outcome of a platform call: success, or the reason the system (or the check that refused
// to act) gave. Neither converts to bool, so a result is never read the wrong way round.
#include <optional>
#include <system_error>
#include <utility>

namespace stampwise::platform {

// Reasons of our own, for refusals no system call gives.
enum class FileError {
  ItemReplaced = 1,      // the entry is no longer the item that was read
  NotRegularFile,        // a file's contents were asked of something else
  TooLarge,              // a file over the size the reader accepts
  NameNotRepresentable,  // a name the system cannot carry (an embedded NUL)
  AlwaysHidden,          // a name beginning with "." cannot be made visible
  NotSameApartFromCase,  // a name-case rename asked for another name
  NoStateFolder,         // the user's state folder cannot be written
  PhotoNotWritable,      // the photo's metadata cannot be rewritten (damaged, unsupported)
  HiddenListUnusable,    // a folder's .hidden is not a regular file of at most 1 MiB
  HiddenListItem,        // a folder's .hidden is the program's to keep, not an item of a run
  NameNotListable,       // a name with a line break cannot be a line of .hidden
  ChangedSinceRun,       // an undo finds a value other than the one its run wrote
  ReplacedSinceRun,      // an undo finds another item where its run's item was
  RunRecordDamaged,      // a run's record cannot be read as one
};

const std::error_category& FileErrorCategory();

inline std::error_code make_error_code(FileError error) {
  return {static_cast<int>(error), FileErrorCategory()};
}

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(std::error_code error) : error_(error) {}  // NOLINT: a reason is a failed status
  Status(FileError error) : error_(make_error_code(error)) {}  // NOLINT

  [[nodiscard]] bool ok() const { return !error_; }
  [[nodiscard]] const std::error_code& error() const { return error_; }

 private:
  std::error_code error_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}     // NOLINT: a value is a successful result
  Result(std::error_code error) : error_(error) {}  // NOLINT
  Result(FileError error) : error_(make_error_code(error)) {}  // NOLINT

  [[nodiscard]] bool ok() const { return value_.has_value(); }
  [[nodiscard]] const std::error_code& error() const { return error_; }
  Status status() const { return error_; }

  T& value() & { return *value_; }
  [[nodiscard]] const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

 private:
  std::optional<T> value_;
  std::error_code error_;
};

}  // namespace stampwise::platform

template <>
struct std::is_error_code_enum<stampwise::platform::FileError> : std::true_type {};

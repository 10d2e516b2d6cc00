#pragma once
// A regular file opened through its folder (Folder::OpenFile), or by a path the user gave.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/contents_change.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace stampwise::platform {

enum class FileAccess { Read, ReadWrite };

class File;

// Told of each change of a file's contents before a byte of it is written; a failure refuses the
// write and leaves the file untouched.
using ContentsWatch = std::function<Status(const File&, const ContentsChange&)>;

class File {
 public:
  // The file a path names, its last component never a link. Refuses anything but a regular
  // file.
  [[nodiscard]] static Result<File> OpenPath(std::u16string_view path, FileAccess access);

  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  ~File();

  [[nodiscard]] FileIdentity Identity() const;
  [[nodiscard]] Result<std::uint64_t> Size() const;
  // The size read when the file was opened, no call made where the backend kept it; it says
  // nothing of the file once anything was written through it.
  [[nodiscard]] Result<std::uint64_t> SizeAsOpened() const;
  // The first max_bytes, or all of it when it is shorter.
  [[nodiscard]] Result<std::vector<std::uint8_t>> ReadPrefix(std::size_t max_bytes) const;
  // Exactly into.size() bytes from offset, wherever the file's position is; fails when the file
  // ends first.
  [[nodiscard]] Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const;
  // Overwrites bytes that are there in one write, with no journal; never grows the file.
  [[nodiscard]] Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const;
  // Writes the change over the file itself, so that it stays the same file (its identity, links,
  // owner, mode, extended attributes, and its folder untouched), crash-safe through a journal in
  // the user's state folder (platform/journal.h): a kill at any moment leaves, after the next
  // start, the old contents or the new. Fails, the file untouched, when the journal cannot be
  // written (no room, no state folder) or the name no longer holds this file. Needs ReadWrite.
  [[nodiscard]] Status WriteJournalled(const ContentsChange& change);
  [[nodiscard]] Result<DirectoryEntry> Describe() const;
  [[nodiscard]] Status SetTimes(const StampWrite& times) const;
  // Whether a write of the contents may change the file's attribute bits (Windows sets the
  // archive bit, and so does ntfs-3g), so that they are to be written again after it.
  [[nodiscard]] bool ContentsWriteMayChangeAttributes() const;
  // Every later WriteAt and WriteJournalled first calls watch.
  void WatchContents(ContentsWatch watch);

  struct State;  // the backend's

 private:
  explicit File(std::unique_ptr<State> state);
  friend struct FileAccessKey;

  std::unique_ptr<State> state_;
};

// The largest settings or language file read: far beyond any real one, and small enough that a
// device or a runaway file is refused before it fills the memory.
inline constexpr std::uint64_t kMaxUserFileSize = std::uint64_t{16} * 1024 * 1024;

// A whole file the user named, refused when over max_size bytes (FileError::TooLarge) or when
// it is no regular file (a FIFO, a device: FileError::NotRegularFile).
[[nodiscard]] Result<std::vector<std::uint8_t>> ReadUserFile(std::u16string_view path,
                                                             std::uint64_t max_size);

}  // namespace stampwise::platform

#pragma once
// The file-system calls by full path, as tests name their fixtures: each opens the item's
// folder by its path and acts through it as the engine does. The answers are reduced to
// whether the call succeeded, the reason being tested where it matters.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/folder.h"

namespace stampwise::testing {

std::optional<platform::DirectoryEntry> FindEntry(const std::u16string& path);
bool EnumerateFolder(const std::u16string& folder,
                     const std::function<bool(const platform::DirectoryEntry&)>& visit);
bool SetFileAttributes(const std::u16string& path, std::uint32_t attributes);
bool RenameItem(const std::u16string& old_path, const std::u16string& new_path);
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::u16string& path);
std::optional<std::vector<std::uint8_t>> ReadFilePrefix(const std::u16string& path,
                                                        std::size_t max_bytes);
// The whole contents, written over the file itself through its journal.
bool ReplaceFileContents(const std::u16string& path, const std::vector<std::uint8_t>& contents);
bool PatchFileBytes(const std::u16string& path, std::uint64_t offset,
                    const std::vector<std::uint8_t>& bytes);

// An item's stamps and compression, written through its folder.
class ItemHandle {
 public:
  ItemHandle(platform::Folder folder, platform::DirectoryEntry entry)
      : folder_(std::move(folder)), entry_(std::move(entry)) {}
  [[nodiscard]] bool SetTimes(platform::FileTime created, platform::FileTime accessed,
                              platform::FileTime modified) const;
  [[nodiscard]] bool SetAccessedAndModified(platform::FileTime accessed,
                                            platform::FileTime modified) const;
  [[nodiscard]] bool SetCompression(bool compressed) const;

 private:
  platform::Folder folder_;
  platform::DirectoryEntry entry_;
};

// Null when the item cannot be found.
std::unique_ptr<ItemHandle> OpenItemHandle(const std::u16string& path);

}  // namespace stampwise::testing

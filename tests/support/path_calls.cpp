/*
 * Gives tests file-system calls that take a full path, on top of the platform's folder and file
 * objects. Calls on an item's entry go through Locate, which opens the containing folder and
 * describes the item in it; calls on contents open the file directly. Failures are folded into
 * false, nullopt or null.
 */
#include "support/path_calls.h"

#include "platform/file.h"
#include "platform/paths.h"

namespace stampwise::testing {

namespace {

struct Located {
  platform::Folder folder;
  platform::DirectoryEntry entry;
};

// The open folder is returned along with the entry because later changes are made through that
// folder, with the entry naming the item.
std::optional<Located> Locate(const std::u16string& path) {
  auto folder = platform::Folder::Open(platform::ContainingFolder(path));
  if (!folder.ok()) return std::nullopt;
  auto entry = folder->Describe(platform::NamePart(path));
  if (!entry.ok()) return std::nullopt;
  return Located{std::move(*folder), std::move(*entry)};
}

}  // namespace

std::optional<platform::DirectoryEntry> FindEntry(const std::u16string& path) {
  // A drive root is turned away first, since Locate looks for a named item inside a containing
  // folder.
  if (platform::IsDriveRoot(path)) return std::nullopt;
  auto located = Locate(path);
  if (!located) return std::nullopt;
  return std::move(located->entry);
}

bool EnumerateFolder(const std::u16string& folder,
                     const std::function<bool(const platform::DirectoryEntry&)>& visit) {
  auto opened = platform::Folder::Open(folder);
  return opened.ok() && opened->List(visit).ok();
}

bool SetFileAttributes(const std::u16string& path, std::uint32_t attributes) {
  const auto located = Locate(path);
  return located && located->folder.SetAttributes(located->entry, attributes).ok();
}

bool RenameItem(const std::u16string& old_path, const std::u16string& new_path) {
  const auto located = Locate(old_path);
  // Only the name may change. The folder parts are compared as text before Rename is called, so a
  // different folder, or the same one spelled differently, gives false and renames nothing.
  return located && platform::DirectoryPart(old_path) == platform::DirectoryPart(new_path) &&
         located->folder.Rename(located->entry, platform::NamePart(new_path)).ok();
}

std::optional<std::vector<std::uint8_t>> ReadFilePrefix(const std::u16string& path,
                                                        std::size_t max_bytes) {
  auto file = platform::File::OpenPath(path, platform::FileAccess::Read);
  if (!file.ok()) return std::nullopt;
  auto bytes = file->ReadPrefix(max_bytes);
  if (!bytes.ok()) return std::nullopt;
  return std::move(*bytes);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::u16string& path) {
  // The largest possible limit makes the prefix the whole file.
  return ReadFilePrefix(path, SIZE_MAX);
}

bool ReplaceFileContents(const std::u16string& path, const std::vector<std::uint8_t>& contents) {
  auto file = platform::File::OpenPath(path, platform::FileAccess::ReadWrite);
  if (!file.ok()) return false;
  // The old contents are needed in full, as the journalled write takes the change between old and
  // new. If they cannot be read, nothing is written.
  const auto old = file->ReadPrefix(SIZE_MAX);
  return old.ok() && file->WriteJournalled(platform::ChangeBetween(*old, contents)).ok();
}

bool PatchFileBytes(const std::u16string& path, std::uint64_t offset,
                    const std::vector<std::uint8_t>& bytes) {
  auto file = platform::File::OpenPath(path, platform::FileAccess::ReadWrite);
  return file.ok() && file->WriteAt(offset, bytes).ok();
}

bool ItemHandle::SetTimes(platform::FileTime created, platform::FileTime accessed,
                          platform::FileTime modified) const {
  return folder_.SetTimes(entry_, {created, accessed, modified}).ok();
}

bool ItemHandle::SetAccessedAndModified(platform::FileTime accessed,
                                        platform::FileTime modified) const {
  // The created time is passed as nullopt, where SetTimes passes all three stamps.
  return folder_.SetTimes(entry_, {std::nullopt, accessed, modified}).ok();
}

bool ItemHandle::SetCompression(bool compressed) const {
  return folder_.SetCompression(entry_, compressed).ok();
}

std::unique_ptr<ItemHandle> OpenItemHandle(const std::u16string& path) {
  auto located = Locate(path);
  if (!located) return nullptr;
  // The handle takes over the folder and the entry as found now; its methods do not look the path
  // up again.
  return std::make_unique<ItemHandle>(std::move(located->folder), std::move(located->entry));
}

}  // namespace stampwise::testing

#pragma once
// An open folder, and every entry in it reached relative to it: a write lands on the entry of
// that name in this folder and nowhere else, a link in it is never followed, and a write first
// checks that the entry is still the item that was read (its identity). The walk holds one open
// folder per level, so the length of the path above it does not matter.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/replacement_file.h"
#include "platform/status.h"

namespace stampwise::platform {

class Folder {
 public:
  // A folder the user named: links on the way are followed, a final one too (a selected folder
  // link is walked like any folder).
  [[nodiscard]] static Result<Folder> Open(std::u16string_view path);
  // A folder inside this one, never through a link, and only while it is the item that was
  // read.
  [[nodiscard]] Result<Folder> OpenChild(const DirectoryEntry& child) const;

  // The path the folder was reached by, with a trailing delimiter: for display and the log.
  [[nodiscard]] const std::u16string& Path() const;
  [[nodiscard]] FileIdentity Identity() const;
  // The folder's own modified stamp as it is now, to the system's precision: an entry added,
  // removed or renamed in it moves it.
  struct ContentsStamp {
    FileTime modified = 0;
    std::uint8_t modified_rest_ns = 0;
    bool operator==(const ContentsStamp&) const = default;
  };
  [[nodiscard]] Result<ContentsStamp> CurrentContentsStamp() const;

  // Every entry but "." and "..", described without following links; visit returns false to
  // stop. An entry that vanishes while the folder is read is left out; one that cannot be
  // described is still visited, with what the listing tells of its kind.
  [[nodiscard]] Status List(const std::function<bool(const DirectoryEntry&)>& visit) const;
  // The names alone, in the listing's order; List is ListNames and DescribeListed of each.
  [[nodiscard]] Result<FolderListing> ListNames() const;
  // Entry index of listing, described as it is now; none when it has gone since. One that
  // cannot be described still comes back, with what the listing tells of its kind.
  [[nodiscard]] std::optional<DirectoryEntry> DescribeListed(const FolderListing& listing,
                                                             std::size_t index) const;
  // One entry by name, a link described itself; on a volume that folds case the name comes
  // back as the folder stores it.
  [[nodiscard]] Result<DirectoryEntry> Describe(std::u16string_view name) const;

  // Writes of one entry. Each checks first that the entry is still the item described.
  [[nodiscard]] Status SetTimes(const DirectoryEntry& item, const StampWrite& times) const;
  // Read-only, hidden, system, archive and not-content-indexed; other bits are ignored. A bit
  // the item cannot carry (a link carries none) fails the write.
  [[nodiscard]] Status SetAttributes(const DirectoryEntry& item, std::uint32_t attributes) const;
  [[nodiscard]] Result<AttributeStore> ReadAttributeStore(const DirectoryEntry& item) const;
  // Puts the store back as it was read, removing a record or a line that was not there.
  [[nodiscard]] Status RestoreAttributeStore(const DirectoryEntry& item,
                                             const AttributeStore& store) const;
  [[nodiscard]] Status SetCompression(const DirectoryEntry& item, bool compressed) const;
  // Gives the entry the letter case of new_name, never replacing another entry.
  [[nodiscard]] Status Rename(const DirectoryEntry& item, std::u16string_view new_name) const;
  // A regular file's contents, never through a link; reading leaves its accessed stamp alone
  // where the system allows.
  [[nodiscard]] Result<File> OpenFile(const DirectoryEntry& item, FileAccess access) const;
  // A new file that replaces (or creates) the entry name atomically once committed; until then
  // it lives under a temporary name in this folder, which it removes when dropped.
  [[nodiscard]] Result<ReplacementFile> CreateReplacement(std::u16string_view name) const;

  struct State;  // the backend's

 private:
  explicit Folder(std::shared_ptr<const State> state) : state_(std::move(state)) {}
  friend struct FolderAccess;

  std::shared_ptr<const State> state_;
};

}  // namespace stampwise::platform

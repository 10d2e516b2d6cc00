#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/case_mapping.h"
#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/posix/describe_entry.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/hidden_list.h"
#include "platform/posix/native_path.h"
#include "platform/posix/open_item.h"
#include "platform/posix/volume.h"
#include "platform/text.h"

namespace stampwise::platform {

namespace {

using posix::LastError;
using posix::UniqueFd;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr std::size_t kListingBuffer = std::size_t{64} * 1024;

struct NativeName {
  std::string name;
  unsigned char type;
};

ListedKind KindOf(unsigned char type) {
  switch (type) {
    case DT_DIR: return ListedKind::Folder;
    case DT_LNK: return ListedKind::Link;
    case DT_UNKNOWN: return ListedKind::Unknown;
    default: return ListedKind::Other;
  }
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The names of the folder as the system lists them, from the start.
Result<std::vector<NativeName>> ReadNames(int fd) {
  if (::lseek(fd, 0, SEEK_SET) < 0) return LastError();
  std::vector<NativeName> names;
  // Filled by the kernel, so never cleared first: clearing it cost more than reading the names.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kListingBuffer);
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer.get(), kListingBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    if (got == 0) return names;
    for (ssize_t at = 0; at < got;) {
      const auto* item = reinterpret_cast<const dirent64*>(buffer.get() + at);
      if (!IsDotOrDotDot(item->d_name)) names.push_back({item->d_name, item->d_type});
      at += item->d_reclen;
    }
  }
}

Result<Folder> MakeFolder(UniqueFd fd, const std::u16string& path,
                          const std::optional<FileIdentity>& expected) {
  const auto status = posix::StatOpenFile(fd.get());
  if (!status) return LastError();
  const FileIdentity identity = posix::IdentityOf(*status);
  if (expected && *expected != identity) return FileError::ItemReplaced;
  auto state = std::make_shared<Folder::State>();
  state->fd = std::move(fd);
  state->path = IncludeTrailingDelimiter(path);
  state->identity = identity;
  return FolderAccess::Make(std::move(state));
}

// A spelling of name in the other letter case; empty when no letter of it has another case.
std::string OtherCaseSpelling(std::string_view name) {
  const std::u16string text = PathFromNative(name);
  std::u16string other = ToUpperCase(text);
  if (other == text) other = ToLowerCase(text);
  return other == text ? std::string() : PathToNative(other);
}

// Whether a folder folds case belongs to the folder (its volume's rule, or on ext4 its own
// flag, which only an empty folder takes): learnt from one lookup and kept for the folders met
// last, as a run's items come folder by folder. Only where the kernel names mounts uniquely: a
// folder is known by its mount, which no later volume on the same device number takes.
class CaseFoldingVerdicts {
 public:
  struct Folder {
    FileIdentity identity;
    std::uint64_t mount = 0;
    bool operator==(const Folder&) const = default;
  };
  [[nodiscard]] std::optional<bool> Of(const Folder& folder) {
    const std::lock_guard held(lock_);
    for (const Verdict& verdict : verdicts_) {
      if (verdict.known && verdict.folder == folder) return verdict.folds;
    }
    return std::nullopt;
  }
  void Learn(const Folder& folder, bool folds) {
    const std::lock_guard held(lock_);
    verdicts_[next_] = {true, folder, folds};
    next_ = (next_ + 1) % verdicts_.size();
  }

 private:
  struct Verdict {
    bool known = false;
    Folder folder;
    bool folds = false;
  };
  std::mutex lock_;
  std::array<Verdict, 8> verdicts_{};
  std::size_t next_ = 0;
};

CaseFoldingVerdicts& Verdicts() {
  static CaseFoldingVerdicts verdicts;
  return verdicts;
}

// On a volume that folds case the lookup succeeds for any spelling; the listing then knows the
// stored one. A case-sensitive volume is recognised by one lookup of the other spelling that
// does not reach the same entry.
std::string StoredName(int fd, const FileIdentity& folder_identity, const std::string& name,
                       const posix::EntryStatus& status) {
  const CaseFoldingVerdicts::Folder folder{folder_identity, status.mount_id};
  const std::optional<bool> known = status.mount_id_unique ? Verdicts().Of(folder) : std::nullopt;
  if (known == false) return name;
  if (!known) {
    const std::string other = OtherCaseSpelling(name);
    if (other.empty()) return name;
    const auto other_status = posix::StatEntry(fd, other.c_str());
    const bool folds =
        other_status && posix::IdentityOf(*other_status) == posix::IdentityOf(status);
    // Kept only when the entry stayed itself meanwhile: one removed between the two lookups
    // would pass a folding folder for a case-sensitive one.
    if (status.mount_id_unique) {
      const auto again = folds ? std::nullopt : posix::StatEntry(fd, name.c_str());
      if (folds || (again && posix::IdentityOf(*again) == posix::IdentityOf(status))) {
        Verdicts().Learn(folder, folds);
      }
    }
    if (!folds) return name;
  }
  const auto names = ReadNames(fd);
  if (!names.ok()) return name;
  const std::u16string wanted = ToLowerCase(PathFromNative(name));
  std::string folded_match;
  for (const NativeName& item : *names) {
    if (item.name == name) return name;
    if (folded_match.empty() && ToLowerCase(PathFromNative(item.name)) == wanted) {
      folded_match = item.name;
    }
  }
  return folded_match.empty() ? name : folded_match;
}

// The one component a name in a folder may be.
std::optional<std::string> EntryName(std::u16string_view name) {
  auto native = posix::SystemPath(name);
  if (!native || native->find('/') != std::string::npos || *native == "." || *native == "..") {
    return std::nullopt;
  }
  return native;
}

}  // namespace

Result<Folder> Folder::Open(std::u16string_view path) {
  const auto native = posix::SystemPath(path);
  if (!native) return FileError::NameNotRepresentable;
  UniqueFd fd = posix::OpenNoAtime(AT_FDCWD, native->c_str(), kFolderFlags);
  if (!fd) return LastError();
  return MakeFolder(std::move(fd), std::u16string(path), std::nullopt);
}

Result<Folder> Folder::OpenChild(const DirectoryEntry& child) const {
  const auto name = EntryName(child.name);
  if (!name) return FileError::NameNotRepresentable;
  UniqueFd fd = posix::OpenNoAtime(state_->fd.get(), name->c_str(), kFolderFlags | O_NOFOLLOW);
  if (!fd) return LastError();
  return MakeFolder(std::move(fd), state_->path + child.name, child.identity);
}

const std::u16string& Folder::Path() const { return state_->path; }

FileIdentity Folder::Identity() const { return state_->identity; }

Result<Folder::ContentsStamp> Folder::CurrentContentsStamp() const {
  const auto status = posix::StatOpenFile(state_->fd.get());
  if (!status) return LastError();
  return ContentsStamp{status->modified, status->modified_rest_ns};
}

Result<FolderListing> Folder::ListNames() const {
  const int fd = state_->fd.get();
  const auto names = ReadNames(fd);
  if (!names.ok()) return names.error();
  FolderListing listing;
  listing.names.reserve(names->size());
  for (const NativeName& item : *names) {
    listing.names.push_back({PathFromNative(item.name), KindOf(item.type), std::nullopt});
  }
  listing.shared = state_->hidden_list.Names(fd);
  return listing;
}

std::optional<DirectoryEntry> Folder::DescribeListed(const FolderListing& listing,
                                                     std::size_t index) const {
  const ListedName& item = listing.names.at(index);
  const std::string native = PathToNative(item.name);
  const auto status = posix::StatEntry(state_->fd.get(), native.c_str());
  // An entry removed since the folder was read is gone; any other failure still shows the
  // entry, so that the item fails visibly instead of being skipped.
  if (!status && errno == ENOENT) return std::nullopt;
  if (status) {
    const auto* hidden = static_cast<const posix::HiddenNames*>(listing.shared.get());
    return posix::DescribeEntry(state_->fd.get(), native.c_str(), *status, *hidden);
  }
  DirectoryEntry entry;
  entry.name = item.name;
  if (item.kind == ListedKind::Folder) entry.attributes = kAttrDirectory;
  if (item.kind == ListedKind::Link) entry.attributes = kAttrReparsePoint;
  entry.is_link = item.kind == ListedKind::Link;
  return entry;
}

Status Folder::List(const std::function<bool(const DirectoryEntry&)>& visit) const {
  const auto listing = ListNames();
  if (!listing.ok()) return listing.error();
  for (std::size_t index = 0; index < listing->names.size(); ++index) {
    const auto entry = DescribeListed(*listing, index);
    if (entry && !visit(*entry)) break;
  }
  return {};
}

Result<DirectoryEntry> Folder::Describe(std::u16string_view name) const {
  const auto native = EntryName(name);
  if (!native) return FileError::NameNotRepresentable;
  const int fd = state_->fd.get();
  const auto status = posix::StatEntry(fd, native->c_str());
  if (!status) return LastError();
  const std::string stored = StoredName(fd, state_->identity, *native, *status);
  return posix::DescribeEntry(fd, stored.c_str(), *status, *state_->hidden_list.Names(fd));
}

bool IsHiddenListName(std::u16string_view name) {
  // The name is ASCII: compared unit by unit, nothing converted (a run asks of every item).
  const std::string_view list = posix::kHiddenListName;
  return std::equal(name.begin(), name.end(), list.begin(), list.end(),
                    [](char16_t unit, char c) { return unit == static_cast<unsigned char>(c); });
}

bool KeepsCreatedTimeApart(const std::u16string& drive) {
  const std::u16string name = FileSystemName(drive);
  return !name.empty() && name != u"NTFS";
}

std::u16string FileSystemName(const std::u16string& drive) {
  const auto native = posix::SystemPath(drive);
  if (!native) return {};
  const UniqueFd fd(::open(native->c_str(), O_PATH | O_CLOEXEC));
  if (!fd) return {};
  const auto status = posix::StatOpenFile(fd.get());
  if (!status) return {};
  const std::string proc_path = posix::ProcPath(fd.get());
  if (posix::IsNtfsVolume({-1, proc_path.c_str()}, *status)) return u"NTFS";
  return posix::FileSystemTypeName(fd.get(), *status);
}

}  // namespace stampwise::platform

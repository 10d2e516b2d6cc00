#include "platform/posix/item_metadata.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>

#include "platform/backend_access.h"
#include "platform/posix/dos_attrib.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/file_time.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/ntfs_xattr.h"
#include "platform/posix/owner_write.h"
#include "platform/posix/volume.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform::posix {

namespace {

constexpr std::uint32_t kNtfsSettableBits =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive | kAttrNotContentIndexed;
// Elsewhere read-only is the owner's write permission (mirrored in the record); compression and
// content indexing are not offered, as on FAT.
constexpr std::uint32_t kDosBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
constexpr std::uint32_t kDosOnlyBits = kAttrHidden | kAttrSystem | kAttrArchive;

const std::error_code kCannotHold = ErrorOf(EOPNOTSUPP);

// The extended attributes of a held item, and whether it is NTFS, asked once.
class ItemXattrs {
 public:
  explicit ItemXattrs(const HeldItem& item)
      : item_(item), proc_path_(item.path_only ? ProcPath(item.fd.get()) : std::string()) {}

  [[nodiscard]] XattrTarget Target() const {
    return item_.path_only ? XattrTarget{-1, proc_path_.c_str()} : XattrTarget{item_.fd.get()};
  }
  [[nodiscard]] bool Ntfs() const { return IsNtfsVolume(Target(), item_.status); }
  // Only files and folders can hold user.DOSATTRIB, and only where the volume takes user
  // extended attributes.
  [[nodiscard]] bool MayHoldDosAttrib() const {
    const mode_t mode = item_.status.mode;
    return (S_ISREG(mode) || S_ISDIR(mode)) && !UserXattrsUnsupported(item_.status);
  }

 private:
  const HeldItem& item_;
  std::string proc_path_;
};

// The stamps asked for as the system takes them, the others left out.
Result<std::array<timespec, 2>> SystemStamps(const StampWrite& times) {
  std::array<timespec, 2> stamps = {timespec{0, UTIME_OMIT}, timespec{0, UTIME_OMIT}};
  if (times.accessed) {
    const auto converted = ToTimespec(*times.accessed, times.accessed_rest_ns);
    if (!converted) return ErrorOf(EINVAL);
    stamps[0] = *converted;
  }
  if (times.modified) {
    const auto converted = ToTimespec(*times.modified, times.modified_rest_ns);
    if (!converted) return ErrorOf(EINVAL);
    stamps[1] = *converted;
  }
  return stamps;
}

Status Times(int dir_fd, const char* name, const HeldItem* item, const StampWrite& times) {
  const auto stamps = SystemStamps(times);
  if (!stamps.ok()) return stamps.error();
  if (!times.accessed && !times.modified) return {};
  const int result = item != nullptr && !item->path_only
                         ? ::futimens(item->fd.get(), stamps->data())
                         : ::utimensat(dir_fd, name, stamps->data(), AT_SYMLINK_NOFOLLOW);
  return result == 0 ? Status() : Status(LastError());
}

// The bits a new record starts with: what the item reads as apart from its name.
std::uint32_t DefaultDosBits(const EntryStatus& status) {
  std::uint32_t bits = S_ISDIR(status.mode) ? kAttrDirectory : 0;
  if ((status.mode & S_IWUSR) == 0) bits |= kAttrReadOnly;
  return bits;
}

Status WriteDosAttrib(const HeldItem& item, const ItemXattrs& xattrs, const DosAttrib& value) {
  const std::vector<std::uint8_t> record = EncodeDosAttrib(value);
  const int error =
      WithOwnerWrite(item, [&] { return WriteXattr(xattrs.Target(), kDosAttribName, record); });
  if (error == ENOTSUP || error == EOPNOTSUPP) NoteUserXattrsUnsupported(item.status);
  return error == 0 ? Status() : Status(ErrorOf(error));
}

Status SetCreated(const HeldItem& item, FileTime created) {
  const ItemXattrs xattrs(item);
  if (xattrs.Ntfs()) {
    const int error = WriteXattr(xattrs.Target(), kNtfsCrtimeName, EncodeBigEndian(created, 8));
    return error == 0 ? Status() : Status(ErrorOf(error));
  }
  if (!xattrs.MayHoldDosAttrib()) return kCannotHold;
  const XattrValue current = ReadXattr(xattrs.Target(), kDosAttribName);
  if (current.status == XattrStatus::Unsupported) {
    NoteUserXattrsUnsupported(item.status);
    return kCannotHold;
  }
  if (current.status == XattrStatus::Failed) return ErrorOf(current.error);
  std::optional<DosAttrib> stored;
  if (current.status == XattrStatus::Found) stored = DecodeDosAttrib(current.bytes);
  const std::optional<FileTime> current_created =
      stored && stored->create_time ? stored->create_time : item.status.born;
  if (current_created == created) return {};
  DosAttrib updated = stored.value_or(DosAttrib{DefaultDosBits(item.status), std::nullopt});
  updated.create_time = created;
  return WriteDosAttrib(item, xattrs, updated);
}

Status SetNtfsAttributes(const ItemXattrs& xattrs, std::uint32_t attributes) {
  const XattrValue current = ReadXattr(xattrs.Target(), kNtfsAttribName);
  const auto bits = DecodeBigEndian(current.bytes, 4);
  if (!bits) return current.error != 0 ? ErrorOf(current.error) : kCannotHold;
  const std::uint64_t wanted =
      (*bits & ~std::uint64_t{kNtfsSettableBits}) | (attributes & kNtfsSettableBits);
  if (wanted == *bits) return {};
  const int error = WriteXattr(xattrs.Target(), kNtfsAttribName, EncodeBigEndian(wanted, 4));
  return error == 0 ? Status() : Status(ErrorOf(error));
}

Status SetOwnerWritable(const HeldItem& item, bool writable) {
  const mode_t mode = item.status.mode;
  if (((mode & S_IWUSR) != 0) == writable) return {};
  // A link has no permissions of its own to change.
  if (S_ISLNK(mode)) return kCannotHold;
  const mode_t permissions = mode & 07777;
  const int error =
      ChangeMode(item, writable ? (permissions | S_IWUSR) : (permissions & ~mode_t{S_IWUSR}));
  return error == 0 ? Status() : Status(ErrorOf(error));
}

// The hidden state elsewhere: a name beginning with ".", the record's bit, or a line of the
// folder's .hidden; set, it is both the bit and the line.
struct HiddenState {
  bool dot_name = false;
  bool bit = false;
  bool listed = false;
  [[nodiscard]] bool Hidden() const { return dot_name || bit || listed; }
};

// Hidden, system and archive live in user.DOSATTRIB, with read-only mirrored beside them, and a
// change of hidden in the folder's .hidden too. An item whose hidden state stays is left as it
// is in both. A request that needs the record on a volume (or an item) that cannot hold it
// fails; hidden alone then lives in .hidden. Nothing is changed when the list cannot be.
Status SetDosAttributes(const HeldItem& item, const ItemXattrs& xattrs, const Folder& folder,
                        const std::string& name, std::uint32_t attributes) {
  std::optional<DosAttrib> stored;
  bool record_possible = xattrs.MayHoldDosAttrib();
  if (record_possible) {
    const XattrValue current = ReadXattr(xattrs.Target(), kDosAttribName);
    if (current.status == XattrStatus::Unsupported) {
      NoteUserXattrsUnsupported(item.status);
      record_possible = false;
    } else if (current.status == XattrStatus::Failed) {
      return ErrorOf(current.error);
    } else if (current.status == XattrStatus::Found) {
      stored = DecodeDosAttrib(current.bytes);
    }
  }
  const FolderHiddenList& list = FolderAccess::Of(folder).hidden_list;
  const HiddenState hidden{name.starts_with('.'), stored && (stored->attributes & kAttrHidden) != 0,
                           list.Names(FolderAccess::Of(folder).fd.get())->contains(name)};
  const bool want_hidden = (attributes & kAttrHidden) != 0;

  std::uint32_t requested = attributes & kDosBits & ~kAttrHidden;
  std::optional<HiddenListEdit> edit;
  if (want_hidden == hidden.Hidden()) {
    if (hidden.bit) requested |= kAttrHidden;
  } else if (want_hidden) {
    // A link carries no attributes: it is not hidden through the list alone either.
    if (S_ISLNK(item.status.mode)) return kCannotHold;
    edit = HiddenListEdit{HiddenListEdit::Kind::Add, name, {}};
    if (record_possible) requested |= kAttrHidden;
  } else if (hidden.listed) {
    edit = HiddenListEdit{HiddenListEdit::Kind::Remove, name, {}};
  }
  const std::uint32_t needs_record = requested & kDosOnlyBits;
  if (!record_possible && needs_record != 0) return kCannotHold;

  std::optional<PendingHiddenList> pending;
  if (edit) {
    auto prepared = list.Prepare(folder, *edit);
    if (!prepared.ok()) return prepared.error();
    pending.emplace(std::move(*prepared));
  }
  if (record_possible && (stored || needs_record != 0)) {
    DosAttrib updated =
        stored.value_or(DosAttrib{S_ISDIR(item.status.mode) ? kAttrDirectory : 0u, std::nullopt});
    updated.attributes = (updated.attributes & ~kDosBits) | requested;
    if (!stored || *stored != updated) {
      if (const Status written = WriteDosAttrib(item, xattrs, updated); !written.ok()) {
        return written;
      }
    }
  }
  if (const Status writable = SetOwnerWritable(item, (attributes & kAttrReadOnly) == 0);
      !writable.ok()) {
    return writable;
  }
  return pending ? pending->Commit() : Status();
}

}  // namespace

Status SetAccessedAndModified(int dir_fd, const char* name, const StampWrite& times) {
  return Times(dir_fd, name, nullptr, times);
}

Status SetDescriptorTimes(int fd, const StampWrite& times) {
  const auto stamps = SystemStamps(times);
  if (!stamps.ok()) return stamps.error();
  if (!times.accessed && !times.modified) return {};
  return ::futimens(fd, stamps->data()) == 0 ? Status() : Status(LastError());
}

bool LeavesCreatedAsItIs(const EntryStatus& status, const StampWrite& times) {
  if (!times.created) return true;
  // Without a birth time the created time reads as another stamp, which may change: a record
  // keeps it.
  constexpr auto kSecond = static_cast<FileTime>(kTicksPerSecond);
  return times.created_optional && status.born &&
         *status.born / kSecond == *times.created / kSecond;
}

Status SetItemTimes(const HeldItem& item, int dir_fd, const char* name, const StampWrite& times) {
  if (!LeavesCreatedAsItIs(item.status, times)) {
    if (!ToTimespec(*times.created)) return ErrorOf(EINVAL);
    const Status created = SetCreated(item, *times.created);
    if (!created.ok() && !(times.created_optional && created.error() == kCannotHold)) {
      return created;
    }
  }
  return Times(dir_fd, name, &item, times);
}

Status SetItemAttributes(const HeldItem& item, const Folder& folder, const std::string& name,
                         std::uint32_t attributes) {
  const ItemXattrs xattrs(item);
  if (xattrs.Ntfs()) return SetNtfsAttributes(xattrs, attributes);
  // A name beginning with "." reads as hidden whatever is stored: it cannot be made visible,
  // and saying otherwise would report a change that did not happen.
  if (name.starts_with('.') && (attributes & kAttrHidden) == 0) return FileError::AlwaysHidden;
  return SetDosAttributes(item, xattrs, folder, name, attributes);
}

Status SetItemCompression(const HeldItem& item, bool compressed) {
  const ItemXattrs xattrs(item);
  if (!xattrs.Ntfs()) return kCannotHold;
  const XattrValue current = ReadXattr(xattrs.Target(), kNtfsAttribName);
  const auto bits = DecodeBigEndian(current.bytes, 4);
  if (!bits) return current.error != 0 ? ErrorOf(current.error) : kCannotHold;
  const std::uint64_t wanted =
      compressed ? (*bits | kAttrCompressed) : (*bits & ~std::uint64_t{kAttrCompressed});
  if (wanted == *bits) return {};
  if (const int error = WriteXattr(xattrs.Target(), kNtfsAttribName, EncodeBigEndian(wanted, 4));
      error != 0) {
    return ErrorOf(error);
  }
  const XattrValue after = ReadXattr(xattrs.Target(), kNtfsAttribName);
  if (DecodeBigEndian(after.bytes, 4) != wanted) return kCannotHold;
  return {};
}

}  // namespace stampwise::platform::posix

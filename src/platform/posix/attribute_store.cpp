/*
 * Reads and puts back what is stored about the DOS attributes of one folder item: its raw
 * user.DOSATTRIB bytes, whether the folder's hidden list names it, and whether that list exists.
 * Both operations first hold the item by the identity from its directory entry and then work
 * through that handle. Restoring compares the present state with the stored one and writes the
 * differences, the record first and the list second; a list that did not exist before is
 * considered for removal last.
 */
#include <errno.h>
#include <sys/stat.h>

#include "platform/backend_access.h"
#include "platform/folder.h"
#include "platform/posix/dos_attrib.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/native_path.h"
#include "platform/posix/open_item.h"
#include "platform/posix/owner_write.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform {

namespace {

// Only files and folders carry user.DOSATTRIB.
bool MayHoldRecord(const posix::HeldItem& item) {
  return S_ISREG(item.status.mode) || S_ISDIR(item.status.mode);
}

// The target points into proc_path, so the caller's string must outlive every use of the target.
// For an item not held path-only the string is empty and the descriptor is used.
posix::XattrTarget TargetOf(const posix::HeldItem& item, const std::string& proc_path) {
  return item.path_only ? posix::XattrTarget{-1, proc_path.c_str()}
                        : posix::XattrTarget{item.fd.get()};
}

// A missing attribute, a volume without support and an item of another kind all read as "no
// record"; only a failed read is an error.
Result<std::optional<std::string>> ReadRecord(const posix::HeldItem& item) {
  if (!MayHoldRecord(item)) return std::optional<std::string>();
  const std::string proc_path = item.path_only ? posix::ProcPath(item.fd.get()) : std::string();
  const posix::XattrValue value =
      posix::ReadXattr(TargetOf(item, proc_path), posix::kDosAttribName);
  switch (value.status) {
    case posix::XattrStatus::Found:
      // The bytes are kept undecoded, so a restore can write back even a record that
      // DecodeDosAttrib would not understand.
      return std::optional<std::string>(std::string(value.bytes.begin(), value.bytes.end()));
    case posix::XattrStatus::Missing:
    case posix::XattrStatus::Unsupported: return std::optional<std::string>();
    case posix::XattrStatus::Failed: break;
  }
  return posix::ErrorOf(value.error);
}

Status WriteRecord(const posix::HeldItem& item, const std::optional<std::string>& record) {
  const std::string proc_path = item.path_only ? posix::ProcPath(item.fd.get()) : std::string();
  const posix::XattrTarget target = TargetOf(item, proc_path);
  const int error = posix::WithOwnerWrite(item, [&] {
    // No record is a state of its own: the attribute is removed, not written empty.
    if (!record) return posix::RemoveXattr(target, posix::kDosAttribName);
    return posix::WriteXattr(target, posix::kDosAttribName,
                             std::vector<std::uint8_t>(record->begin(), record->end()));
  });
  return error == 0 ? Status() : Status(posix::ErrorOf(error));
}

struct HeldEntry {
  std::string name;
  posix::HeldItem item;
};

// The result owns both the converted name and the held item. A name that cannot be converted fails
// here, before the item is touched.
Result<HeldEntry> Hold(int dir_fd, const DirectoryEntry& entry) {
  auto name = posix::SystemPath(entry.name);
  if (!name) return FileError::NameNotRepresentable;
  auto held = posix::HoldItem(dir_fd, name->c_str(), entry.identity);
  if (!held.ok()) return held.error();
  return HeldEntry{std::move(*name), std::move(*held)};
}

}  // namespace

Result<AttributeStore> Folder::ReadAttributeStore(const DirectoryEntry& item) const {
  auto held = Hold(state_->fd.get(), item);
  if (!held.ok()) return held.error();
  auto record = ReadRecord(held->item);
  if (!record.ok()) return record.error();
  AttributeStore store;
  store.record = std::move(*record);
  store.listed = state_->hidden_list.Names(state_->fd.get())->contains(held->name);
  store.list_exists = posix::FolderHiddenList::Exists(state_->fd.get());
  return store;
}

Status Folder::RestoreAttributeStore(const DirectoryEntry& item,
                                     const AttributeStore& store) const {
  auto held = Hold(state_->fd.get(), item);
  if (!held.ok()) return held.error();
  auto record = ReadRecord(held->item);
  if (!record.ok()) return record.error();
  // An equal record is not written again, so an item whose record never changed is left alone.
  if (*record != store.record) {
    if (const Status written = WriteRecord(held->item, store.record); !written.ok()) {
      return written;
    }
  }
  const bool listed = state_->hidden_list.Names(state_->fd.get())->contains(held->name);
  if (listed != store.listed) {
    using Kind = posix::HiddenListEdit::Kind;
    // Prepare and Commit can each fail, and the restore then ends with the record already put back
    // but the list unchanged by this call or in doubt.
    auto pending = state_->hidden_list.Prepare(
        *this, posix::HiddenListEdit{store.listed ? Kind::Add : Kind::Remove, held->name, {}});
    if (!pending.ok()) return pending.error();
    if (const Status committed = pending->Commit(); !committed.ok()) return committed;
  }
  if (store.list_exists) return {};
  // A list the item's run created goes once it lists nothing, whichever write took the last
  // name out.
  auto removal = state_->hidden_list.PrepareRemoval(*this);
  if (!removal.ok()) return removal.error();
  return removal->Commit();
}

}  // namespace stampwise::platform

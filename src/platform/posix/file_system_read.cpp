#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/case_mapping.h"
#include "platform/file_system.h"
#include "platform/posix/describe_entry.h"
#include "platform/posix/native_path.h"
#include "platform/posix/volume.h"
#include "platform/text.h"

namespace stampwise::platform {

namespace {

// Owns an open directory stream.
class DirectoryStream {
 public:
  explicit DirectoryStream(const std::string& path) : stream_(::opendir(path.c_str())) {}
  ~DirectoryStream() {
    if (stream_ != nullptr) ::closedir(stream_);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;

  explicit operator bool() const { return stream_ != nullptr; }
  int fd() const { return ::dirfd(stream_); }
  dirent* Next() { return ::readdir(stream_); }

 private:
  DIR* stream_;
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

// A spelling of name in the other letter case; empty when no letter of it has another case.
std::string OtherCaseSpelling(std::string_view name) {
  const std::u16string text = PathFromNative(name);
  std::u16string other = ToUpperCase(text);
  if (other == text) other = ToLowerCase(text);
  return other == text ? std::string() : PathToNative(other);
}

// On a volume that folds case the lookup succeeds for any spelling; the directory then knows
// the stored one. A case-sensitive volume is recognised by one lookup of the other spelling
// that does not reach the same entry.
std::string StoredName(const std::string& parent, const std::string& name,
                       const posix::EntryStatus& status) {
  const std::string other = OtherCaseSpelling(name);
  if (other.empty()) return name;
  const auto other_status = posix::StatEntry(AT_FDCWD, JoinPath(parent, other).c_str());
  if (!other_status || other_status->inode != status.inode ||
      other_status->device != status.device) {
    return name;
  }
  DirectoryStream dir(parent.empty() ? std::string(".") : parent);
  if (!dir) return name;
  const std::u16string wanted = ToLowerCase(PathFromNative(name));
  std::string folded_match;
  while (const dirent* item = dir.Next()) {
    if (name == item->d_name) return name;
    if (folded_match.empty() && ToLowerCase(PathFromNative(item->d_name)) == wanted) {
      folded_match = item->d_name;
    }
  }
  return folded_match.empty() ? name : folded_match;
}

}  // namespace

std::optional<DirectoryEntry> FindEntry(const std::u16string& path) {
  const auto system_path = posix::SystemPath(path);
  if (!system_path || path == u"/") return std::nullopt;
  const std::string& native = *system_path;
  const auto status = posix::StatEntry(AT_FDCWD, native.c_str());
  if (!status) return std::nullopt;
  const std::size_t slash = native.find_last_of('/');
  const std::string parent =
      slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (name.empty()) return std::nullopt;
  return posix::DescribeEntry(native.c_str(), StoredName(parent, name, *status), *status);
}

bool EnumerateFolder(const std::u16string& folder,
                     const std::function<bool(const DirectoryEntry&)>& visit) {
  const auto system_path = posix::SystemPath(folder);
  if (!system_path) return false;
  const std::string& native = *system_path;
  DirectoryStream dir(native);
  if (!dir) return false;
  std::string path;
  while (const dirent* item = dir.Next()) {
    if (IsDotOrDotDot(item->d_name)) continue;
    const auto status = posix::StatEntry(dir.fd(), item->d_name);
    // An entry removed since the folder was read is gone; any other failure still shows the
    // entry, so that the item fails visibly instead of being skipped.
    if (!status && errno == ENOENT) continue;
    DirectoryEntry entry;
    path = JoinPath(native, item->d_name);
    if (status) {
      entry = posix::DescribeEntry(path.c_str(), item->d_name, *status, dir.fd(), item->d_name);
    } else {
      entry.name = PathFromNative(item->d_name);
      if (item->d_type == DT_DIR) entry.attributes = kAttrDirectory;
      if (item->d_type == DT_LNK) entry.attributes = kAttrReparsePoint;
    }
    if (!visit(entry)) break;
  }
  return true;
}

std::u16string FileSystemName(const std::u16string& drive) {
  const auto system_path = posix::SystemPath(drive);
  if (!system_path) return {};
  const std::string& native = *system_path;
  const auto status = posix::StatEntry(AT_FDCWD, native.c_str());
  if (!status) return {};
  if (posix::IsNtfsVolume(native.c_str(), *status)) return u"NTFS";
  return posix::FileSystemTypeName(native.c_str(), *status);
}

}  // namespace stampwise::platform

/*
 * Keeps the settings as a registry tree in memory, backed by one .reg file. The registry and its
 * keys share a FileStore; a change goes to the tree at once and is also queued. Flush locks the
 * folder, reads the file again, replays the queue over it and replaces the file, so instances that
 * flush in turn keep each other's changes. A file that cannot be read makes the store read-only,
 * while one that cannot be parsed is first renamed aside.
 */
#include "platform/posix/registry_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/backend_access.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/rename_no_replace.h"
#include "platform/posix/unique_fd.h"
#include "platform/reg_file_format.h"
#include "platform/reg_file_registry.h"
#include "platform/text.h"
#include "platform/user_folders.h"

namespace stampwise::platform::posix {

namespace {

// A change made since the last flush, replayed over the file as it is on disk then, so that
// another instance's changes to other keys survive.
struct Change {
  enum class Kind { CreateKey, DeleteKey, SetValue };
  Kind kind;
  std::u16string path;
  RegValue value;
};

// Setting a value creates its key, since another instance may have deleted that key from the file
// after this one loaded it.
void Apply(RegTree& tree, const Change& change) {
  switch (change.kind) {
    case Change::Kind::CreateKey: tree.Create(change.path); break;
    case Change::Kind::DeleteKey: tree.Erase(change.path); break;
    case Change::Kind::SetValue: tree.Create(change.path).SetValue(change.value); break;
  }
}

// Three outcomes: no file (exists is false), a file that was read (no error), and a file that is
// there but could not be read (exists with an error). The last must not pass for a missing file,
// or a flush would write over it.
struct FileRead {
  bool exists = false;
  std::vector<std::uint8_t> bytes;
  std::error_code error;  // why an existing file could not be read
};

// Bounded like any settings file: a device or a runaway file is refused, not read.
FileRead ReadFile(const std::string& path) {
  FileRead result;
  auto bytes = ReadUserFile(PathFromNative(path), kMaxUserFileSize);
  if (bytes.ok()) {
    result.exists = true;
    result.bytes = std::move(*bytes);
  } else if (bytes.error() != std::errc::no_such_file_or_directory &&
             bytes.error() != std::errc::not_a_directory) {
    result.exists = true;
    result.error = bytes.error();
  }
  return result;
}

std::string LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the file to "<name>.unreadable-<time>" without replacing anything; the new name, or
// nullopt when it could not be moved.
std::optional<std::string> MoveAside(const std::string& path) {
  const std::string base = path + ".unreadable-" + LocalTimestamp();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Tries the base name, then "-1" up to "-99", moving on only when the name is taken.
    const std::string candidate = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    const int error = RenameNoReplace(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str());
    if (error == 0) return candidate;
    if (error != EEXIST) {
      // RenameNoReplace returns its error, while the callers of MoveAside fetch theirs through
      // LastError.
      errno = error;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A replacement beside the file, with the file's mode: it is always the old or the new one.
std::error_code ReplaceAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  auto folder = Folder::Open(ContainingFolder(PathFromNative(path)));
  if (!folder.ok()) return folder.error();
  auto replacement = folder->CreateReplacement(NamePart(PathFromNative(path)));
  if (!replacement.ok()) return replacement.error();
  struct stat existing {};
  // The mode is copied before any content is written, so the settings are not exposed under a
  // wider mode than the old file had. With no old file the replacement keeps the mode it was
  // created with.
  if (::stat(path.c_str(), &existing) == 0 &&
      ::fchmod(ReplacementAccess::Of(*replacement).fd.get(), existing.st_mode & 07777) != 0) {
    return LastError();
  }
  if (const Status written = replacement->Append(bytes); !written.ok()) return written.error();
  return replacement->Commit().error();
}

// The file a link points to, so that replacing the file keeps the link.
std::string ResolveLinks(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath fails for a file that does not exist yet; the path is then used as given.
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The loaded file and the changes since the last flush. Shared by the store and its keys, so
// that a key may outlive the store; the last of them to go flushes.
class FileStore {
 public:
  FileStore(const std::u16string& path, RegistryAccess access)
      : shown_path_(path),
        path_(ResolveLinks(PathToNative(path))),
        folder_(PathToNative(ContainingFolder(PathFromNative(path_)))),
        writable_(access == RegistryAccess::ReadWrite) {
    Load();
    // The hive key is there even after an empty or failed load, so a lookup of it succeeds.
    tree_.Create(kUserHive);
  }

  // The message of a failed save is lost here; a caller that wants it calls Flush first.
  ~FileStore() { Flush(); }
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  [[nodiscard]] const RegTree& Tree() const { return tree_; }
  [[nodiscard]] bool Writable() const { return writable_; }
  [[nodiscard]] const std::u16string& LoadProblem() const { return load_problem_; }

  // Does not check for write access itself: OpenKey does so before calling.
  void CreateKey(const std::u16string& path) {
    tree_.Create(path);
    pending_.push_back({Change::Kind::CreateKey, path, {}});
  }

  bool DeleteKey(const std::u16string& path) {
    // Erase comes last in the chain, so a refused deletion leaves the tree as it was, and a key
    // that was not there queues nothing.
    if (!writable_ || path == kUserHive || !tree_.Erase(path)) return false;
    pending_.push_back({Change::Kind::DeleteKey, path, {}});
    return true;
  }

  bool SetValue(const std::u16string& path, RegValue value) {
    // The key must still exist. A key object whose key was deleted meanwhile gets false instead of
    // bringing it back.
    RegKey* key = writable_ && IsValidValueName(value.name) ? tree_.Find(path) : nullptr;
    if (key == nullptr) return false;
    key->SetValue(value);
    pending_.push_back({Change::Kind::SetValue, path, std::move(value)});
    return true;
  }

  // Returns an empty string on success or when there is nothing to save, else the message to show.
  // Each failure leaves the queue as it was, so a later flush tries the same changes again.
  std::u16string Flush() {
    if (!writable_ || pending_.empty()) return {};
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    // The lock is on the folder because the file itself is replaced: a lock on the old file would
    // not hold back an instance that opens the new one. It lasts until the descriptor closes on
    // return, covering the read, the merge and the replacement.
    const UniqueFd lock(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lock) return CannotSave(LastError());
    while (::flock(lock.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return CannotSave(LastError());
    }
    const FileRead disk = ReadFile(path_);
    if (disk.error) return CannotSave(disk.error);
    RegTree merged;
    if (disk.exists) {
      RegParseResult parsed = ParseRegFile(disk.bytes);
      if (parsed.tree) {
        // When the file is missing or was moved aside, merged stays empty and takes only the
        // queued changes.
        merged = std::move(*parsed.tree);
      } else if (!MoveAside(path_)) {
        return CannotSave(LastError());
      }
    }
    // Queue order matters: deleting a key and then setting a value in it leaves the key with that
    // value alone, while the reverse leaves no key.
    for (const Change& change : pending_) Apply(merged, change);
    if (const std::error_code error = ReplaceAtomically(path_, SerializeRegFile(merged))) {
      return CannotSave(error);
    }
    // From here on reads also see what other instances saved. Tree nodes found earlier are gone,
    // which is why key objects hold a path and look it up on each use.
    tree_ = std::move(merged);
    tree_.Create(kUserHive);
    pending_.clear();
    return {};
  }

 private:
  void Load() {
    const FileRead file = ReadFile(path_);
    if (!file.exists) return;
    if (file.error) {
      // Writing now would replace settings that were never seen.
      writable_ = false;
      load_problem_ = UnreadableSettingsFile(shown_path_, FromUtf8(file.error.message()));
      return;
    }
    RegParseResult parsed = ParseRegFile(file.bytes);
    if (parsed.tree) {
      tree_ = std::move(*parsed.tree);
      return;
    }
    load_problem_ = UnparsableSettingsFile(shown_path_, parsed.problem);
    // A read-only store reports the problem but leaves the file where it is.
    if (!writable_) return;
    if (const std::optional<std::string> aside = MoveAside(path_)) {
      load_problem_ +=
          u" It was kept as " + PathFromNative(*aside) + u"; the default settings are used.";
    } else {
      // Without a kept copy, a later save would destroy the unparsable file, so saving is turned
      // off.
      writable_ = false;
      load_problem_ += u" It could not be moved aside (" + FromUtf8(LastError().message()) +
                       u"); the default settings are used and none are saved.";
    }
  }

  [[nodiscard]] std::u16string CannotSave(const std::error_code& error) const {
    return u"The settings cannot be saved to " + shown_path_ + u" (" + FromUtf8(error.message()) +
           u").";
  }

  std::u16string shown_path_;
  // Must stay declared before folder_, which the constructor derives from it: members are
  // initialized in declaration order.
  std::string path_;
  std::string folder_;
  bool writable_;
  RegTree tree_;
  std::vector<Change> pending_;
  std::u16string load_problem_;
};

// Holds no values of its own: reads go to the store's current tree and writes to its SetValue,
// both by path. The shared pointer keeps the store alive for as long as the key is.
class FileRegistryKey final : public RegTreeKeyReader {
 public:
  FileRegistryKey(std::shared_ptr<FileStore> store, std::u16string path)
      : RegTreeKeyReader(std::move(path)), store_(std::move(store)) {}

  bool WriteDword(const std::u16string& name, std::uint32_t value) override {
    return store_->SetValue(Path(), {name, kRegDword, RegDwordData(value)});
  }

  bool WriteBinary(const std::u16string& name, const std::vector<std::uint8_t>& value) override {
    return store_->SetValue(Path(), {name, kRegBinary, value});
  }

  bool WriteString(const std::u16string& name, const std::u16string& value) override {
    return store_->SetValue(Path(), {name, kRegSz, RegStringData(value)});
  }

 private:
  [[nodiscard]] const RegTree& Tree() const override { return store_->Tree(); }

  std::shared_ptr<FileStore> store_;
};

class FileRegistry final : public Registry {
 public:
  FileRegistry(const std::u16string& path, RegistryAccess access)
      : store_(std::make_shared<FileStore>(path, access)) {}

  std::unique_ptr<RegistryKey> OpenKey(const std::u16string& path, bool create) override {
    const std::optional<std::u16string> full = UserHivePath(path);
    if (!full) return nullptr;
    // Only a missing key is created, so opening an existing one queues no change and causes no
    // save.
    if (store_->Tree().Find(*full) == nullptr) {
      if (!create || !store_->Writable()) return nullptr;
      store_->CreateKey(*full);
    }
    return std::make_unique<FileRegistryKey>(store_, *full);
  }

  bool KeyExists(const std::u16string& path) override {
    const std::optional<std::u16string> full = UserHivePath(path);
    return full && store_->Tree().Find(*full) != nullptr;
  }

  bool DeleteKey(const std::u16string& path) override {
    const std::optional<std::u16string> full = UserHivePath(path);
    return full && store_->DeleteKey(*full);
  }

  std::u16string Flush() override { return store_->Flush(); }
  [[nodiscard]] std::u16string LoadProblem() const override { return store_->LoadProblem(); }

 private:
  std::shared_ptr<FileStore> store_;
};

}  // namespace

std::unique_ptr<Registry> OpenRegistryFile(const std::u16string& path, RegistryAccess access) {
  return std::make_unique<FileRegistry>(path, access);
}

std::u16string UserRegistryPath() {
  // A variable that is set but empty counts as not set.
  if (const char* named = std::getenv("STAMPWISE_REGISTRY"); named != nullptr && *named != '\0') {
    return PathFromNative(named);
  }
  return UserConfigFolder() + u"/settings.reg";
}

}  // namespace stampwise::platform::posix

namespace stampwise::platform {

std::unique_ptr<Registry> OpenUserRegistry() {
  return posix::OpenRegistryFile(posix::UserRegistryPath(), posix::RegistryAccess::ReadWrite);
}

}  // namespace stampwise::platform

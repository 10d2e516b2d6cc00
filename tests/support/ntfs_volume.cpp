/*
 * Makes a temporary NTFS volume on Linux by running the ntfs-3g tools as child processes. The
 * constructor sizes an image file, formats it and hands over to Mount, which starts the driver and
 * polls until the folder has become a mount point. Unmount undoes this and waits for the driver to
 * end, so that Remount can use the same image again. They share driver_, where -1 stands for no
 * driver to stop. On other systems Available answers false and the constructor throws.
 */
#include "support/ntfs_volume.h"

#include <stdexcept>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;
#endif

namespace stampwise::testing {

#if defined(__linux__)

namespace {

constexpr std::uintmax_t kImageSize = std::uintmax_t{16} * 1024 * 1024;

// Looks in fixed system folders rather than in PATH; an empty path means that none of them holds
// an executable of that name.
std::filesystem::path FindProgram(const std::string& name) {
  for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Starts a program without a shell, its output going to log; -1 when it cannot be started.
pid_t Start(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they were added, so descriptor 1 has to be opened on the log
  // before descriptor 2 is made a copy of it.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The pointers borrow the strings in arguments, which outlive the call; the list must end with a
  // null pointer.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : -1;
}

// Waits for a started program; its exit status, -1 when it did not exit normally.
int Wait(pid_t child) {
  int status = 0;
  // A signal handled meanwhile interrupts the wait, which is then started over; any other error
  // ends it.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Run(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
  const pid_t child = Start(arguments, log);
  return child < 0 ? -1 : Wait(child);
}

// Asks without blocking. A true answer has also reaped the child, so its id must not be waited for
// or signalled afterwards.
bool HasExited(pid_t child) {
  int status = 0;
  return ::waitpid(child, &status, WNOHANG) == child;
}

std::string ReadLog(const std::filesystem::path& log) {
  std::ifstream in(log);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A mount point is on another device than the folder holding it.
bool IsMountPoint(const std::filesystem::path& path) {
  // Both calls must succeed: a path that cannot be examined counts as not mounted.
  struct stat inside {};
  struct stat parent {};
  return ::stat(path.c_str(), &inside) == 0 && ::stat(path.parent_path().c_str(), &parent) == 0 &&
         inside.st_dev != parent.st_dev;
}

}  // namespace

bool NtfsVolume::Available(std::string& why) {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    why = "/dev/fuse is not usable here";
    return false;
  }
  for (const char* program : {"mkntfs", "ntfs-3g", "lowntfs-3g", "fusermount"}) {
    if (FindProgram(program).empty()) {
      why = std::string(program) + " is not installed (package ntfs-3g or fuse)";
      return false;
    }
  }
  if (::geteuid() != 0) {
    why = "mounting an NTFS image needs root";
    return false;
  }
  return true;
}

// The two paths are built from folder_, which is declared before them and so is ready first. The
// image must exist before it can be resized, and have its full size before it is formatted.
NtfsVolume::NtfsVolume(Driver driver)
    : image_(folder_ / "volume.img"), mount_point_(folder_ / "mnt") {
  { std::ofstream image(image_, std::ios::binary); }
  std::filesystem::resize_file(image_, kImageSize);
  std::filesystem::create_directory(mount_point_);
  const std::filesystem::path log = folder_ / "mkntfs.log";
  // The target is a plain file and not a block device, which mkntfs refuses without -F.
  if (Run({FindProgram("mkntfs").string(), "-F", "-Q", "-q", image_.string()}, log) != 0) {
    throw std::runtime_error("mkntfs failed: " + ReadLog(log));
  }
  Mount(driver);
}

// This body runs before the members are destroyed, so the volume is unmounted while folder_ still
// exists.
NtfsVolume::~NtfsVolume() { Unmount(); }

void NtfsVolume::Remount(Driver driver) {
  Unmount();
  Mount(driver);
}

// The driver runs in the foreground as our child, so that an unmount can wait until it has
// written everything back to the image.
void NtfsVolume::Mount(Driver driver) {
  const std::filesystem::path log = folder_ / "mount.log";
  std::vector<std::string> command;
  if (driver == Driver::kIgnoreCase) {
    command = {FindProgram("lowntfs-3g").string(), "-o", "no_detach,ignore_case,user_xattr"};
  } else {
    command = {FindProgram("ntfs-3g").string(), "-o", "no_detach,user_xattr"};
  }
  command.push_back(image_.string());
  command.push_back(mount_point_.string());
  driver_ = Start(command, log);
  if (driver_ < 0) throw std::runtime_error("ntfs-3g could not be started");
  // Polls up to 200 times, 50 ms apart, so about 10 seconds. If the driver ends early, HasExited
  // has reaped it, and driver_ is reset before the throw so that no later Unmount touches that id.
  for (int attempt = 0; attempt < 200 && !IsMountPoint(mount_point_); ++attempt) {
    if (HasExited(driver_)) {
      driver_ = -1;
      throw std::runtime_error("ntfs-3g could not mount the image: " + ReadLog(log));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!IsMountPoint(mount_point_)) {
    // A throw out of the constructor means the destructor does not run, so the driver has to be
    // stopped here.
    Unmount();
    throw std::runtime_error("ntfs-3g did not mount the image: " + ReadLog(log));
  }
}

// A volume still busy for a moment (a closing file) is asked again; a lazy unmount is the last
// resort, so that the folder never stays mounted.
void NtfsVolume::Unmount() {
  // Lets the destructor follow an explicit Unmount, or a failed Mount, without doing anything.
  if (driver_ < 0) return;
  const std::filesystem::path log = folder_ / "umount.log";
  const std::string fusermount = FindProgram("fusermount").string();
  // Up to 50 tries, 100 ms apart, give open files about 5 seconds to close.
  for (int attempt = 0; attempt < 50 && IsMountPoint(mount_point_); ++attempt) {
    if (Run({fusermount, "-u", "-q", mount_point_.string()}, log) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (IsMountPoint(mount_point_)) {
    Run({FindProgram("umount").string(), "-l", mount_point_.string()}, log);
  }
  // The driver can outlive the mount point while it writes back. It gets about 5 seconds more (100
  // polls of 50 ms) before SIGTERM, and exited makes sure that a child already reaped is not
  // waited for again.
  bool exited = HasExited(driver_);
  for (int attempt = 0; attempt < 100 && !exited; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    exited = HasExited(driver_);
  }
  if (!exited) {
    ::kill(driver_, SIGTERM);
    Wait(driver_);
  }
  driver_ = -1;
}

namespace {

// Reads an attribute of exactly width bytes, at most 8 as that is the buffer's size; another
// length or a failed call gives nullopt. The first byte is the most significant: 00 00 01 20
// becomes 0x120.
std::optional<std::uint64_t> BigEndianXattr(const std::filesystem::path& path, const char* name,
                                            std::size_t width) {
  std::array<unsigned char, 8> bytes{};
  if (::getxattr(path.c_str(), name, bytes.data(), width) != static_cast<ssize_t>(width)) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

std::optional<std::uint32_t> StoredNtfsAttributes(const std::filesystem::path& path) {
  const auto value = BigEndianXattr(path, "system.ntfs_attrib_be", 4);
  if (!value) return std::nullopt;
  // Four bytes were read, so the narrowing loses nothing.
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint64_t> StoredNtfsCreatedTime(const std::filesystem::path& path) {
  return BigEndianXattr(path, "system.ntfs_crtime_be", 8);
}

#else

std::optional<std::uint32_t> StoredNtfsAttributes(const std::filesystem::path&) {
  return std::nullopt;
}

std::optional<std::uint64_t> StoredNtfsCreatedTime(const std::filesystem::path&) {
  return std::nullopt;
}

bool NtfsVolume::Available(std::string& why) {
  why = "NTFS test volumes are made with ntfs-3g on Linux";
  return false;
}

NtfsVolume::NtfsVolume(Driver) { throw std::runtime_error("no NTFS test volumes here"); }

NtfsVolume::~NtfsVolume() = default;

// The constructor above always throws, so no object exists to call these on; they only give the
// declared methods a body.
void NtfsVolume::Remount(Driver) {}

void NtfsVolume::Mount(Driver) {}

void NtfsVolume::Unmount() {}

#endif

}  // namespace stampwise::testing

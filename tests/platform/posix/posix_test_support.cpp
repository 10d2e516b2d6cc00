/*
 * Implements the shared helpers with plain streams and system calls, apart from U16, which uses
 * the platform's own name conversion. Setup steps that fail throw, which ends the test, while
 * reads report absence through their result.
 */
#include "posix_test_support.h"

#include "support/temp_dir.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/text.h"

namespace stampwise::testing {

std::u16string U16(const std::filesystem::path& path) {
  return platform::PathFromNative(path.native());
}

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  // A failed open ends here too, because writing to an unopened stream sets its fail state.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::vector<std::uint8_t>> GetXattr(const std::filesystem::path& path,
                                                  const std::string& name) {
  std::vector<std::uint8_t> value(4096);
  // This call does not follow a symbolic link. A value over 4096 bytes fails and is reported as
  // absent.
  const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
  if (got < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(got));
  return value;
}

void SetXattr(const std::filesystem::path& path, const std::string& name,
              const std::vector<std::uint8_t>& value) {
  if (::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
    throw std::runtime_error("cannot set " + name + " on " + path.string());
  }
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  // The value is copied because setenv may invalidate the pointer. previous_ stays empty if TZ was
  // unset, and the destructor then removes the variable.
  if (const char* value = ::getenv("TZ")) previous_ = value;
  ::setenv("TZ", zone, 1);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (previous_) {
    ::setenv("TZ", previous_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace stampwise::testing

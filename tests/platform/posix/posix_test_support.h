#pragma once
// Small helpers the POSIX backend tests share: files with chosen bytes, extended attributes,
// a time zone for one test, and code run under another user.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_mount.h"

namespace stampwise::testing {

std::u16string U16(const std::filesystem::path& path);

void WriteFile(const std::filesystem::path& path, const std::string& contents);
std::string ReadFile(const std::filesystem::path& path);

std::optional<std::vector<std::uint8_t>> GetXattr(const std::filesystem::path& path,
                                                  const std::string& name);
void SetXattr(const std::filesystem::path& path, const std::string& name,
              const std::vector<std::uint8_t>& value);
std::vector<std::uint8_t> Bytes(const std::string& text);

// Sets TZ for the life of the object and restores the previous value.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace stampwise::testing

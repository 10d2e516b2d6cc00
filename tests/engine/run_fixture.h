#pragma once
// Small trees of real files for the engine's run tests: files with chosen stamps, the zone the
// stamps are read in, and paths in the core's text form.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/path_calls.h"

namespace stampwise::testing {

inline std::u16string U16(std::filesystem::path path) {
  path.make_preferred();
#ifdef _WIN32
  return path.u16string();
#else
  return platform::PathFromNative(path.string());
#endif
}

// A path written with "/" in the platform's own spelling.
inline std::u16string Native(std::u16string path) {
  for (char16_t& c : path) {
    if (c == u'/') c = platform::PathDelimiter();
  }
  return path;
}

// False where the file system or the system cannot make directory links (tests then skip).
inline bool MakeDirectoryLink(const std::filesystem::path& target,
                              const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::create_directory_symlink(target, link, error);
  return !error;
}

// The names a folder lists, as the directory spells them.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view contents = "x") {
  std::ofstream(path, std::ios::binary) << contents;
}

// 100-ns units since 1601 of a UTC instant given in seconds since 1970.
inline platform::FileTime FileTimeOfUnix(std::int64_t seconds, std::int64_t milliseconds = 0) {
  return static_cast<platform::FileTime>((seconds + 11644473600LL) * 10'000'000LL +
                                         milliseconds * 10'000LL);
}

inline void SetStamps(const std::filesystem::path& path, platform::FileTime modified,
                      platform::FileTime accessed) {
  auto handle = testing::OpenItemHandle(U16(path));
  if (!handle || !handle->SetTimes(modified, accessed, modified)) {
    throw std::runtime_error("cannot stamp " + path.string());
  }
}

inline platform::DirectoryEntry Entry(const std::filesystem::path& path) {
  auto entry = testing::FindEntry(U16(path));
  if (!entry) throw std::runtime_error("missing " + path.string());
  return *entry;
}

// Sets TZ for the life of the object; the zone rules are read again on both ends.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    Set(zone);
  }
  ~ScopedTimeZone() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  static void Set(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone != nullptr ? zone : "");
    _tzset();
#else
    if (zone != nullptr) {
      ::setenv("TZ", zone, 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
#endif
  }
  std::optional<std::string> old_;
};

// The smallest JPEG with an EXIF block holding only the DateTime tag (306).
inline std::string JpegWithDateTime(const char* date_time) {
  std::string tiff("II*\0\x08\0\0\0", 8);
  tiff += std::string(
      "\x01\0"
      "\x32\x01"
      "\x02\0"
      "\x14\0\0\0"
      "\x1A\0\0\0"
      "\0\0\0\0",
      18);
  tiff += std::string(date_time, 19) + '\0';
  const std::string app1 = std::string("Exif\0\0", 6) + tiff;
  const std::size_t length = app1.size() + 2;
  return std::string("\xFF\xD8\xFF\xE1", 4) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + app1 + std::string("\xFF\xD9", 2);
}

}  // namespace stampwise::testing

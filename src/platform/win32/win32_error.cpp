/*
 * Defines the error category behind the program's Win32 error codes. It turns a code into readable
 * UTF-8 text from the system, and into a portable condition through a lookup table, so that
 * callers can compare codes with std::errc values. Codes outside the table keep their own value
 * and category.
 */
#include "platform/win32/win32_error.h"

#include <array>
#include <string>
#include <utility>

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace stampwise::platform::win32 {

namespace {

// The conditions portable code tests for.
constexpr std::array<std::pair<DWORD, std::errc>, 22> kConditions = {{
    {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_INVALID_DRIVE, std::errc::no_such_device},
    {ERROR_ACCESS_DENIED, std::errc::permission_denied},
    {ERROR_PRIVILEGE_NOT_HELD, std::errc::operation_not_permitted},
    {ERROR_SHARING_VIOLATION, std::errc::device_or_resource_busy},
    {ERROR_LOCK_VIOLATION, std::errc::device_or_resource_busy},
    {ERROR_FILE_EXISTS, std::errc::file_exists},
    {ERROR_ALREADY_EXISTS, std::errc::file_exists},
    {ERROR_DIRECTORY, std::errc::not_a_directory},
    {ERROR_DIR_NOT_EMPTY, std::errc::directory_not_empty},
    {ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
    {ERROR_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_HANDLE_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_NOT_ENOUGH_MEMORY, std::errc::not_enough_memory},
    {ERROR_OUTOFMEMORY, std::errc::not_enough_memory},
    {ERROR_INVALID_PARAMETER, std::errc::invalid_argument},
    {ERROR_INVALID_NAME, std::errc::invalid_argument},
    {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
    {ERROR_NOT_SAME_DEVICE, std::errc::cross_device_link},
    {ERROR_NOT_SUPPORTED, std::errc::not_supported},
    {ERROR_INVALID_FUNCTION, std::errc::function_not_supported},
}};

// Returns an empty string when the system has no text for the code in that language. The buffer is
// then still null, and LocalFree accepts null.
std::wstring SystemText(DWORD code, LANGID language) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  LocalFree(buffer);
  return text;
}

class Win32CategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }

  // In the language of the user's interface (the thread's), else any the system has; UTF-8
  // like every text of the core, where std::system_category gives the ANSI code page.
  std::string message(int code) const override {
    std::wstring text = SystemText(static_cast<DWORD>(code), GetThreadUILanguage());
    // Language 0 lets the system search its own list of languages, for a machine that lacks the
    // texts of the user's language.
    if (text.empty()) text = SystemText(static_cast<DWORD>(code), 0);
    // The system ends its texts with a period and a line break; a reason reads without them.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
      // "Access is denied." followed by a line break becomes "Access is denied"; the loop takes
      // the four characters off in any order.
      text.pop_back();
    }
    // The cast prints the code unsigned: a stored -2147024891 appears as 2147942405.
    if (text.empty()) return "Windows error " + std::to_string(static_cast<DWORD>(code));
    return ToUtf8(Narrow16(text));
  }

  // Lets an error_code compare equal to a std::errc value. Several codes may share a condition: a
  // missing file and a missing path both mean no_such_file_or_directory.
  std::error_condition default_error_condition(int code) const noexcept override {
    for (const auto& [win32_code, condition] : kConditions) {
      if (static_cast<DWORD>(code) == win32_code) return condition;
    }
    // An unlisted code equals only the same number in this category.
    return {code, *this};
  }
};

}  // namespace

const std::error_category& Win32Category() {
  // Error categories are compared by address, so one object must serve the whole program. It is
  // built on first use, and the language makes that initialisation thread-safe.
  static const Win32CategoryImpl category;
  return category;
}

}  // namespace stampwise::platform::win32

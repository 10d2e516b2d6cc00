/*
 * Answers questions about the running process from Win32 calls: where its program lies, its
 * working folder, its arguments and how many processors it may use. Each function stands alone and
 * keeps no state. The folder functions return an empty string when Windows gives no answer.
 */
#include "platform/process.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

std::u16string ExecutableFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    // A buffer that is too small yields a cut name and a length equal to its size, so only a
    // smaller length proves the name whole. The buffer grows from 260 to 520, then 1040
    // characters, and so on.
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  return ExcludeTrailingDelimiter(DirectoryPart(win32::Narrow16(name)));
}

std::u16string WorkingFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, folder.data());
  // The size asked for counts the terminator, the length on success does not. A length not below
  // the size means the folder changed to a longer one between the two calls.
  if (length == 0 || length >= size) return {};
  folder.resize(length);
  // The root keeps its delimiter, as "C:" alone would name another folder.
  return IsDriveRoot(win32::Narrow16(folder)) ? win32::Narrow16(folder)
                                              : ExcludeTrailingDelimiter(win32::Narrow16(folder));
}

// The narrow arguments passed in are ignored; the wide command line is split again, so that
// characters outside the ANSI code page survive as UTF-8.
std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::string> result;
  if (!arguments) return result;
  // Index 0 is the program's own name.
  for (int i = 1; i < count; ++i) {
    result.push_back(ToUtf8(win32::Narrow16(arguments.get()[i])));
  }
  return result;
}

}  // namespace stampwise::platform

namespace stampwise::platform {

// Windows has no per-process limit of open handles to raise.
void RaiseOpenFileLimit() {}

unsigned UsableProcessors() {
  unsigned usable = std::thread::hardware_concurrency();
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    // Each set bit is one processor the process may run on: with 16 in hardware and a mask of 0xF,
    // the result is 4.
    const auto bound = static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    usable = usable == 0 ? bound : std::min<unsigned>(usable, bound);
  }
  return std::max<unsigned>(usable, 1);
}

}  // namespace stampwise::platform

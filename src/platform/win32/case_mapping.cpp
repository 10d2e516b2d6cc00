/*
 * Maps case through the system's tables under the invariant locale, so the user's language does
 * not alter the result. Both directions share one helper, which asks for the mapped length first
 * and then fills a buffer of that size.
 */
#include "platform/case_mapping.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace stampwise::platform {

namespace {

std::u16string MapCase(std::u16string_view text, DWORD flags) {
  // LCMapStringEx treats a source length of 0 as an error.
  if (text.empty()) return {};
  const std::wstring source = win32::Wide(text);
  const int size = static_cast<int>(source.size());
  const int needed = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, source.c_str(), size, nullptr, 0,
                                   nullptr, nullptr, 0);
  // Without a length the text comes back unmapped rather than empty.
  if (needed <= 0) return std::u16string(text);
  std::wstring mapped(static_cast<std::size_t>(needed), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, flags, source.c_str(), size, mapped.data(), needed, nullptr,
                nullptr, 0);
  return win32::Narrow16(mapped);
}

}  // namespace

std::u16string ToUpperCase(std::u16string_view text) { return MapCase(text, LCMAP_UPPERCASE); }

std::u16string ToLowerCase(std::u16string_view text) { return MapCase(text, LCMAP_LOWERCASE); }

}  // namespace stampwise::platform

/*
 * Turns a TDateTime into text in the user's own locale: the short date, a space and the time, with
 * or without seconds as the time flags say.
 */
#include "platform/locale_format.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace stampwise::platform {

namespace {

std::u16string Format(TDateTime value, DWORD time_flags) {
  const CalendarTime t = DecodeDateTime(value);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day);
  st.wHour = static_cast<WORD>(t.hour);
  st.wMinute = static_cast<WORD>(t.minute);
  st.wSecond = static_cast<WORD>(t.second);
  // Zeroed so that a call that refuses its input, such as a year before 1601, contributes empty
  // text.
  wchar_t date[128] = {};
  wchar_t time[128] = {};
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128, nullptr);
  GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, time_flags, &st, nullptr, time, 128);
  return win32::Narrow16(std::wstring(date) + L" " + time);
}

}  // namespace

std::u16string FormatShortDateTime(TDateTime value) { return Format(value, TIME_NOSECONDS); }

std::u16string FormatShortDateLongTime(TDateTime value) { return Format(value, 0); }

}  // namespace stampwise::platform

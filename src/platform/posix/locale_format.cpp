#include "platform/locale_format.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string_view>

#include "platform/posix/short_date_format.h"
#include "platform/text.h"

namespace stampwise::platform {

namespace {

// The locale name newlocale("") resolves LC_TIME to, from the environment.
std::string_view EnvironmentTimeLocale() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool IsPortableLocale(std::string_view name) {
  return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// Windows shows the user's short date and short time; glibc's D_FMT and T_FMT give the locale's
// field order and separators, but T_FMT carries seconds and some D_FMT use two-digit years or
// month names. So the locale decides the order, the separators and the 12/24-hour clock, and
// the rendering stays numeric with a four-digit year and hours and minutes only. The C and POSIX
// locales, and a locale that is named but not installed, get the unambiguous "YYYY-MM-DD HH:MM".
posix::ShortDateTimeFormat UserFormat() {
  if (IsPortableLocale(EnvironmentTimeLocale())) return posix::IsoShortFormat();
  const locale_t user = ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return posix::IsoShortFormat();
  const bool utf8 = std::string_view(::nl_langinfo_l(CODESET, user)) == "UTF-8";
  const auto text = [&](nl_item item) {
    const std::string_view value = ::nl_langinfo_l(item, user);
    return utf8 ? FromUtf8(value) : AsciiToU16(value);
  };
  posix::ShortDateTimeFormat format = posix::ParseShortDateTimeFormat(
      ::nl_langinfo_l(D_FMT, user), ::nl_langinfo_l(T_FMT, user), text(AM_STR), text(PM_STR));
  ::freelocale(user);
  return format;
}

const posix::ShortDateTimeFormat& TheUserFormat() {
  static const posix::ShortDateTimeFormat format = UserFormat();
  return format;
}

}  // namespace

std::u16string FormatShortDateTime(TDateTime value) {
  return posix::RenderShortDateTime(TheUserFormat(), DecodeDateTime(value));
}

std::u16string FormatShortDateLongTime(TDateTime value) {
  return posix::RenderShortDateLongTime(TheUserFormat(), DecodeDateTime(value));
}

}  // namespace stampwise::platform

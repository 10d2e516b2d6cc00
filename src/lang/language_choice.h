#pragma once
// Which language file the program reads. The first of these that can be read wins:
//   1. messages.ini in the user's configuration folder ($XDG_CONFIG_HOME/Stampwise/): the user's
//      own texts come before everything else;
//   2. messages.ini beside the program, where the Windows program has always looked: the
//      choice of whoever installed it;
//   3. the shipped translation of the user's language, "de_AT.ini" then "de.ini" for the locale
//      de_AT.UTF-8, in share/stampwise/lang/ of the installation (../share/stampwise/lang from
//      the program's folder) or in lang/ beside the program (a build tree).
// Without any of them every text is its English default.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/language_file.h"

namespace stampwise {

inline constexpr std::u16string_view kLanguageFileName = u"messages.ini";

// Reads one environment variable; null when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The locale that names the language of messages: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty, in the order POSIX gives them; empty when none is.
[[nodiscard]] std::string MessagesLocale(const EnvironmentLookup& variable);

// The language codes a locale name stands for, most specific first: "de_AT.UTF-8@euro" gives
// de_AT and de. None for the C and POSIX locales, a locale file path, or a name whose language
// is not two or three lower-case letters.
[[nodiscard]] std::vector<std::u16string> LocaleLanguages(std::string_view locale);

struct LanguagePlaces {
  std::u16string config_folder;  // the user's configuration folder, empty when there is none
  std::u16string program_folder;
  std::string locale;  // as MessagesLocale gives it
};

// The paths tried, in their order.
[[nodiscard]] std::vector<std::u16string> LanguageFileCandidates(const LanguagePlaces& places);

// The first candidate that can be read, parsed; nothing when none can.
[[nodiscard]] std::optional<LanguageDocument> FindLanguageFile(const LanguagePlaces& places);

// The places of this user and this program, from the environment.
[[nodiscard]] LanguagePlaces UserLanguagePlaces();

}  // namespace stampwise

/*
 * Turns the user's locale and two base folders into an ordered list of paths, then loads the first
 * one that can be read. UserLanguagePlaces gathers the inputs, LanguageFileCandidates expands them
 * with the help of LocaleLanguages, and FindLanguageFile walks the result. Nothing is kept between
 * calls, and the environment is passed in as a function, so the path logic depends on its
 * arguments alone.
 */
#include "lang/language_choice.h"

#include <cstdlib>
#include <initializer_list>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/user_folders.h"

namespace stampwise {
namespace {

constexpr std::u16string_view kLanguageExtension = u".ini";

// True for empty text as well, so both callers test the length first.
bool IsLetters(std::string_view text, char first, char last) {
  for (const char c : text) {
    if (c < first || c > last) return false;
  }
  return true;
}

bool IsLanguageCode(std::string_view code) {
  return (code.size() == 2 || code.size() == 3) && IsLetters(code, 'a', 'z');
}

// ISO 3166 letters or a UN M.49 area number.
bool IsTerritory(std::string_view code) {
  return (code.size() == 2 && IsLetters(code, 'A', 'Z')) ||
         (code.size() == 3 && IsLetters(code, '0', '9'));
}

// Puts one delimiter handling step before each part, so a path may come with or without its
// trailing one. A ".." part is appended as it stands, not resolved.
std::u16string Joined(std::u16string path, std::initializer_list<std::u16string_view> parts) {
  for (const std::u16string_view part : parts)
    path = platform::IncludeTrailingDelimiter(path) + std::u16string(part);
  return path;
}

}  // namespace

std::string MessagesLocale(const EnvironmentLookup& variable) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = variable(name);
    // An empty LC_ALL counts as unset and LANG may still decide. The value is copied into the
    // returned string, so the caller holds no pointer into the environment.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::vector<std::u16string> LocaleLanguages(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; C, POSIX and C.UTF-8 fail the language test.
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t underscore = name.find('_');
  const std::string_view language = name.substr(0, underscore);
  if (!IsLanguageCode(language)) return {};
  std::vector<std::u16string> languages;
  if (underscore != std::string_view::npos) {
    const std::string_view territory = name.substr(underscore + 1);
    // A bad territory rejects the whole name, language included: "de_at" gives nothing, not "de".
    if (!IsTerritory(territory)) return {};
    languages.push_back(AsciiToU16(name));
  }
  languages.push_back(AsciiToU16(language));
  return languages;
}

std::vector<std::u16string> LanguageFileCandidates(const LanguagePlaces& places) {
  std::vector<std::u16string> candidates;
  if (!places.config_folder.empty())
    candidates.push_back(Joined(places.config_folder, {kLanguageFileName}));
  // Without a program folder the locale is never looked at, which leaves at most the user's own
  // file.
  if (places.program_folder.empty()) return candidates;
  candidates.push_back(Joined(places.program_folder, {kLanguageFileName}));
  const std::u16string installed =
      Joined(places.program_folder, {u"..", u"share", u"stampwise", u"lang"});
  const std::u16string build_tree = Joined(places.program_folder, {u"lang"});
  // Language is the outer loop, so de_AT is tried in both folders before de is tried in either.
  // For de_AT.UTF-8 with both base folders known the list has six paths: two messages.ini and four
  // translations.
  for (const std::u16string& language : LocaleLanguages(places.locale)) {
    const std::u16string file_name = language + std::u16string(kLanguageExtension);
    for (const std::u16string& folder : {installed, build_tree})
      candidates.push_back(Joined(folder, {file_name}));
  }
  return candidates;
}

std::optional<LanguageDocument> FindLanguageFile(const LanguagePlaces& places) {
  for (const std::u16string& path : LanguageFileCandidates(places)) {
    // Parsing has no failure result, so a file that was read ends the search even when it lacks
    // most texts; candidates are never merged.
    if (auto document = LoadLanguageFile(platform::DirectoryPart(path), platform::NamePart(path)))
      return document;
  }
  return std::nullopt;
}

LanguagePlaces UserLanguagePlaces() {
  // The order must follow the fields of LanguagePlaces: the two folders have the same type, and
  // swapping them would still compile.
  return {platform::UserConfigFolder(), platform::ExecutableFolder(),
          MessagesLocale([](const char* name) { return std::getenv(name); })};
}

}  // namespace stampwise

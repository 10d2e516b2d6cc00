/*
 * Reads a language file into sections of key and value lines and holds the one copy the program
 * looks texts up in. LoadLanguageFile reads the bytes, Parse decodes them to UTF-16 and splits
 * them into lines, and Value and Section search the result. Loading does not install a document:
 * SetLanguageFile must be called with it before LanguageFile returns it.
 */
#include "lang/language_file.h"

#include <array>
#include <iostream>

#include "platform/byte_text.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace stampwise {

namespace {

// Windows-1252 at 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

// Each byte gives one UTF-16 unit: 0x80 takes table entry 0, the euro sign, while 0xE4 lies
// outside the table and becomes U+00E4 directly. The cast to unsigned char comes first because
// char may be signed, and a negative value would fail the range test.
std::u16string DecodeWindows1252(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text.push_back(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80]
                                               : static_cast<char16_t>(byte));
  }
  return text;
}

// A byte-order mark decides alone and is cut off, so it cannot end up in the first line and hide a
// section header there. After a UTF-8 mark there is no fallback to Windows-1252.
std::u16string DecodeText(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    const std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3);
    return FromUtf8(rest);
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    return Utf16FromBytes(bytes.subspan(2), false);
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    return Utf16FromBytes(bytes.subspan(2), true);
  }
  const std::string_view plain(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The choice is made for the whole text: a single invalid sequence has all of it read as
  // Windows-1252, so a correct UTF-8 "ä" elsewhere in the file turns into two characters.
  return FirstInvalidUtf8(plain) ? DecodeWindows1252(plain) : FromUtf8(plain);
}

// Blanks as the file format trims them: spaces and control characters.
std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
  return text;
}

// Compares sizes first, so texts of unequal length are settled without lowering either.
bool SameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

// The static is built on first use, so callers do not depend on the order in which source files
// are initialised.
std::optional<LanguageDocument>& LoadedFile() {
  static std::optional<LanguageDocument> file;
  return file;
}

}  // namespace

LanguageDocument LanguageDocument::Parse(std::span<const std::uint8_t> bytes) {
  return Parse(DecodeText(bytes));
}

LanguageDocument LanguageDocument::Parse(std::u16string_view text) {
  LanguageDocument document;
  // Points into document.sections_, which may move its elements when it grows; it is therefore set
  // again right after the push_back below.
  SectionLines* current = nullptr;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of(u"\r\n", at);
    const std::u16string_view raw =
        text.substr(at, end == std::u16string_view::npos ? std::u16string_view::npos : end - at);
    // Steps over one character only. In a CR LF file the LF then forms an empty line of its own,
    // which the test below skips.
    at = end == std::u16string_view::npos ? text.size() : end + 1;

    const std::u16string_view line = Trim(raw);
    if (line.empty() || line.front() == u';') continue;
    // The bracket must be the last character: "[Misc] ; note" is no header, and the lines after it
    // still go to the section before.
    if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
      const std::u16string_view name = Trim(line.substr(1, line.size() - 2));
      current = nullptr;
      // A repeated header continues the section already there, which keeps names unique and lets
      // Section stop at its first match.
      for (SectionLines& section : document.sections_) {
        if (SameText(section.name, name)) current = &section;
      }
      if (current == nullptr) {
        document.sections_.push_back({std::u16string(name), {}});
        current = &document.sections_.back();
      }
      continue;
    }
    const std::size_t equals = line.find(u'=');
    // Lines before the first section, and lines without "=", never match a key.
    if (current == nullptr || equals == std::u16string_view::npos) continue;
    // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". "a=" is kept with an
    // empty value, which Value reports as found.
    current->entries.emplace_back(std::u16string(Trim(line.substr(0, equals))),
                                  std::u16string(Trim(line.substr(equals + 1))));
  }
  return document;
}

std::optional<std::u16string> LanguageDocument::Value(std::u16string_view section,
                                                      std::u16string_view key) const {
  for (const SectionLines& lines : sections_) {
    if (!SameText(lines.name, section)) continue;
    for (const auto& [entry_key, value] : lines.entries) {
      if (SameText(entry_key, key)) return value;
    }
  }
  return std::nullopt;
}

std::vector<LanguageEntry> LanguageDocument::Section(std::u16string_view section) const {
  for (const SectionLines& lines : sections_) {
    if (SameText(lines.name, section)) return lines.entries;
  }
  return {};
}

std::optional<LanguageDocument> LoadLanguageFile(std::u16string_view file_name) {
  const std::u16string folder = platform::ExecutableFolder();
  if (folder.empty()) return std::nullopt;
  return LoadLanguageFile(folder, file_name);
}

std::optional<LanguageDocument> LoadLanguageFile(std::u16string_view folder,
                                                 std::u16string_view file_name) {
  const std::u16string path =
      platform::IncludeTrailingDelimiter(folder) + std::u16string(file_name);
  const auto bytes = platform::ReadUserFile(path, platform::kMaxUserFileSize);
  // Only an oversized file is reported; a missing or unreadable one gives nothing silently, since
  // the language file is optional.
  if (bytes.error() == platform::FileError::TooLarge) {
    std::cerr << "stampwise: the language file " << ToUtf8(path) << " is larger than "
              << platform::kMaxUserFileSize / (std::uint64_t{1024} * 1024)
              << " MiB and is not read\n";
  }
  if (!bytes.ok()) return std::nullopt;
  return LanguageDocument::Parse(*bytes);
}

// The pointer leads into the shared copy, so it must not be kept across a call of SetLanguageFile.
const LanguageDocument* LanguageFile() {
  const std::optional<LanguageDocument>& file = LoadedFile();
  return file ? &*file : nullptr;
}

// Does not refresh texts that KeepMessageTexts has already copied; call that afterwards to bring
// them up to date.
void SetLanguageFile(std::optional<LanguageDocument> file) { LoadedFile() = std::move(file); }

}  // namespace stampwise

#pragma once
// The optional language file "messages.ini": sections of key and value lines, read once.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stampwise {

using LanguageEntry = std::pair<std::u16string, std::u16string>;  // key, value

class LanguageDocument {
 public:
  // Decodes by the byte-order mark (UTF-8, UTF-16 LE or BE); without one UTF-8, and
  // Windows-1252 when the bytes are not valid UTF-8.
  static LanguageDocument Parse(std::span<const std::uint8_t> bytes);
  static LanguageDocument Parse(std::u16string_view text);

  // Section names and keys compare without regard to letter case. Of two equal keys the first
  // counts; sections of the same name are joined.
  [[nodiscard]] std::optional<std::u16string> Value(std::u16string_view section,
                                                    std::u16string_view key) const;
  // The key lines of one section in file order; empty when the section is missing.
  [[nodiscard]] std::vector<LanguageEntry> Section(std::u16string_view section) const;

 private:
  struct SectionLines {
    std::u16string name;
    std::vector<LanguageEntry> entries;
  };
  std::vector<SectionLines> sections_;
};

// Reads file_name from the executable's folder; nothing when it is missing or unreadable.
std::optional<LanguageDocument> LoadLanguageFile(std::u16string_view file_name);
// The same from another folder.
std::optional<LanguageDocument> LoadLanguageFile(std::u16string_view folder,
                                                 std::u16string_view file_name);

// The file loaded at start-up (null when there is none); later lookups use this copy.
const LanguageDocument* LanguageFile();
void SetLanguageFile(std::optional<LanguageDocument> file);

}  // namespace stampwise

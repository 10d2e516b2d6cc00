#pragma once
// The English texts of the program, keyed as the language file keys them: the message catalogue
// in section "Misc" and, for each of the five windows, every caption, hint, memo line, list item
// and column caption it holds as built. The one source of truth for the shipped translations.
#include <string>
#include <vector>

class QWidget;

namespace stampwise::testing {

struct TextEntry {
  std::u16string key;
  std::u16string text;
};

struct TextSection {
  std::u16string name;
  std::vector<TextEntry> entries;
};

// The non-empty texts of one window under the keys that translate them.
std::vector<TextEntry> WindowTexts(QWidget& window);

// Every section, with no language file loaded (it unloads one); needs a QApplication.
std::vector<TextSection> EnglishTexts();

// The sections as a language file (UTF-8, one "key=text" line each).
std::string LanguageFileText(const std::vector<TextSection>& sections);

}  // namespace stampwise::testing

// Writes the program's English texts as a language file to standard output: the template from
// which a translation starts.
#include <QApplication>
#include <iostream>

#include "english_texts.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const QApplication application(argc, argv);
  std::cout << stampwise::testing::LanguageFileText(stampwise::testing::EnglishTexts());
  return 0;
}

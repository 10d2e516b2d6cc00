/*
 * Tries the languages of a locale in turn and stops at the first for which Qt's translations
 * folder holds a base translation.
 */
#include "app/stampwise/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "lang/language_choice.h"
#include "ui/widgets/qt_text.h"

namespace stampwise {

void InstallQtTranslations(QCoreApplication& application, std::string_view locale) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const std::u16string& language : LocaleLanguages(locale)) {
    // Installing doesn't pass ownership, so the application as parent keeps the loaded translator
    // alive after this returns.
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_") + ui::ToQString(language), folder)) {
      QCoreApplication::installTranslator(translator);
      return;
    }
    delete translator;
  }
}

}  // namespace stampwise

#pragma once
// Qt's own texts (the file dialog, the buttons of message boxes) in the user's language.
#include <string_view>

class QCoreApplication;

namespace stampwise {

// Installs Qt's translation for the locale's language (the locale that chooses the shipped
// language file), when the system has one; nothing for English or a language Qt lacks.
void InstallQtTranslations(QCoreApplication& application, std::string_view locale);

}  // namespace stampwise

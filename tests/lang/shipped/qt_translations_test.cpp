// Qt's own texts follow the locale's language through the system's Qt translations.
#include "app/stampwise/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

namespace stampwise {
namespace {

struct QtTextCase {
  const char* name;
  const char* locale;
  const char* cancel;  // the message-box button's text
};

class QtTexts : public ::testing::TestWithParam<QtTextCase> {
 protected:
  void TearDown() override {
    // Installed translators are found as children of the application. Deleting one also removes it
    // from the application, so no language leaks into the next case.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
  }
};

TEST_P(QtTexts, FollowTheLocale) {
  InstallQtTranslations(*QCoreApplication::instance(), GetParam().locale);
  // Without a matching translation, translate returns the source text, which is why the portable
  // and English cases expect "Cancel" itself.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
            QString::fromUtf8(GetParam().cancel));
}

// The locales come with and without an encoding suffix, and fr_CA shows that a regional variant
// gets the general French text.
INSTANTIATE_TEST_SUITE_P(Cases, QtTexts,
                         ::testing::Values(QtTextCase{"German", "de_DE.UTF-8", "Abbrechen"},
                                           QtTextCase{"French", "fr_CA", "Annuler"},
                                           QtTextCase{"Spanish", "es_ES.UTF-8", "Cancelar"},
                                           QtTextCase{"Portable", "C.UTF-8", "Cancel"},
                                           QtTextCase{"English", "en_GB.UTF-8", "Cancel"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace stampwise

// Every text of the windows fits its control in every shipped language (and in English, which
// the windows were laid out for): where a translation does not fit, the translation is shortened,
// never the layout.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <fstream>

#include "lang/language_file.h"
#include "lang/messages.h"
#include "model/choice_lists.h"
#include "model/constants.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "shell/selection_text_builder.h"
#include "shipped_files.h"
#include "support/temp_dir.h"
#include "ui/filter_dialogs/file_filter_dialog.h"
#include "ui/filter_dialogs/folder_filter_dialog.h"
#include "ui/main_window/confirmation_dialog.h"
#include "ui/main_window/main_window.h"
#include "ui/report_window/report_window.h"
#include "ui/report_window/undo_question.h"
#include "ui/widgets/page_control.h"

namespace stampwise::testing {
namespace {

// A dialog owned by the main window is checked as a window of its own.
bool InOtherWindow(const QWidget& widget, const QWidget& window) {
  // Only ancestors below the given window are examined. Pop-up menus count as windows here, so
  // widgets inside them are not measured.
  for (const QWidget* above = widget.parentWidget(); above != nullptr && above != &window;
       above = above->parentWidget()) {
    if (above->isWindow()) return true;
  }
  return false;
}

// Uses the nearest enclosing window, so a reported name has the window and component parts of a
// language file key.
QString Name(const QWidget& widget) {
  return widget.window()->objectName() + QLatin1Char('.') + widget.objectName();
}

// The room the style gives a push button's caption (its minimum size hint is wider than that).
int CaptionRoom(const QPushButton& button) {
  // The option takes over the button's rectangle, state and font, from which the style works out
  // the contents area without painting.
  QStyleOptionButton option;
  option.initFrom(&button);
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

int ComboTextRoom(const QComboBox& combo) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  // The edit field is what remains of the combo box after the frame and the arrow.
  return combo.style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
      .width();
}

// What does not fit, one line each.
QStringList Overflows(QWidget& window) {
  QStringList problems;
  // The control's full width is printed, not the room for its text. A push button can therefore be
  // reported as needing 70 pixels with a control of 75, if its style leaves only 65 for the
  // caption.
  const auto report = [&problems](const QWidget& widget, const QString& text, int need) {
    problems << QStringLiteral("%1 \"%2\" needs %3 pixels (control %4)")
                    .arg(Name(widget), text)
                    .arg(need)
                    .arg(widget.width());
  };
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (InOtherWindow(*widget, window)) continue;
    // Push buttons are abstract buttons too, so they must be tested before the general branch,
    // which would measure them by their wider size hint.
    if (auto* push = qobject_cast<QPushButton*>(widget); push && !push->text().isEmpty()) {
      // The ampersand marks the shortcut letter and is not painted, so "&Undo" is measured as
      // "Undo". The removal works on a copy.
      const int need = push->fontMetrics().horizontalAdvance(QString(push->text()).remove('&'));
      if (need > CaptionRoom(*push)) report(*push, push->text(), need);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget);
               button && !qobject_cast<QToolButton*>(button) && !button->text().isEmpty()) {
      // Check boxes and radio buttons come here; their size hint includes the indicator beside the
      // text. Tool buttons are excluded.
      if (button->sizeHint().width() > button->width())
        report(*button, button->text(), button->sizeHint().width());
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
      // A wrapping label grows downwards, so its height at the present width decides; a label on
      // one line is judged by width.
      if (label->wordWrap() ? label->heightForWidth(label->width()) > label->height()
                            : label->sizeHint().width() > label->width())
        report(*label, label->text(), label->sizeHint().width());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // All items are measured, not just the selected one, since the user can choose any of them.
      for (int i = 0; i < combo->count(); ++i) {
        const int need = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
        if (need > ComboTextRoom(*combo)) report(*combo, combo->itemText(i), need);
      }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget); group && !group->title().isEmpty()) {
      const int need = group->fontMetrics().horizontalAdvance(group->title());
      if (need > group->width()) report(*group, group->title(), need);
    } else if (auto* pages = qobject_cast<ui::PageControl*>(widget);
               pages && pages->tabRowCount() > 1) {
      problems << Name(*pages) +
                      QStringLiteral(" wraps its tabs into %1 rows").arg(pages->tabRowCount());
    }
  }
  return problems;
}

class TextsFit : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const std::string& language = GetParam();
    // English is built in and has no file to load, so this case relies on TearDown having cleared
    // the language of the test before.
    if (language != "en") SetLanguageFile(LanguageDocument::Parse(ShippedFileBytes(language)));
    SetStartTime(EarliestDate);
    // Must follow the change of language, because the lists take their texts when they are built.
    BuildChoiceLists();
    KeepMessageTexts();
  }
  void TearDown() override {
    // The language, lists and message texts are shared by the whole process, so they return to
    // English for the next test.
    SetLanguageFile(std::nullopt);
    BuildChoiceLists();
    KeepMessageTexts();
  }

  TempDir dir_;
};

TEST_P(TextsFit, InEveryWindow) {
  std::filesystem::create_directory(dir_ / "sub");
  std::ofstream(dir_ / "a.txt") << "data";
  TData root;
  root.Files.DateTime = true;
  root.Folders.DateTime = true;
  ui::TMN_Form main_window(root);
  ui::TFIF_Form file_filter(root, &main_window);
  ui::TFOF_Form folder_filter(root, &main_window);
  ui::TREP_Form report_window(root);
  ui::TCFM_Form confirmation(root, &main_window);
  ui::TUND_Form undo_question(&report_window);
  // As after a recorded run, so that the Undo button is measured too.
  report_window.OfferUndo(true);
  // Selects one file and one folder. The selection must be stored before Analyse runs, and the
  // controls are loaded after that, so that the windows are measured with their contents.
  root.Shell.WMCopyData = BuildSelectionText(0, u"",
                                             {platform::PathFromNative((dir_ / "a.txt").string()),
                                              platform::PathFromNative((dir_ / "sub").string())});
  root.Shell.Analyse();
  main_window.LoadAllControls();

  QStringList problems;
  for (QWidget* window :
       std::initializer_list<QWidget*>{&main_window, &file_filter, &folder_filter, &report_window,
                                       &confirmation, &undo_question}) {
    // Widgets get their final sizes only once the window is shown and the pending layout events
    // have run; measuring earlier would compare against provisional widths.
    window->show();
    QApplication::processEvents();
    problems << Overflows(*window);
    window->hide();
  }
  // The problems of all windows are gathered first, so one run lists everything that has to be
  // shortened.
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

std::vector<std::string> EnglishAndShipped() {
  std::vector<std::string> languages{"en"};
  for (const std::string& language : ShippedLanguages()) languages.push_back(language);
  return languages;
}

// The language code becomes part of the test name, where GoogleTest accepts only letters, digits
// and underscores; pt_BR would do as a file name, pt-BR would not.
INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, ::testing::ValuesIn(EnglishAndShipped()),
                         [](const auto& test) { return test.param; });

}  // namespace
}  // namespace stampwise::testing

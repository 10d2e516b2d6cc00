// The confirmation dialog: its texts, its starting state and what its buttons store.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "lang/language_file.h"
#include "shell/global_data.h"
#include "ui/main_window/confirmation_dialog.h"
#include "ui/widgets/text_wrap.h"

namespace stampwise::ui {
namespace {

// The third case ticks the box and cancels: Simulate stays false, so the box reaches the data
// through OK and not at the moment it is ticked.
TEST(ConfirmDialogTest, ButtonsAndSimulation) {
  struct Case {
    bool simulate_before;
    bool tick;
    const char* button;
    int result;
    bool simulate_after;
  };
  const Case cases[] = {
      {false, true, "CFM_ButOK", QDialog::Accepted, true},
      {true, false, "CFM_ButOK", QDialog::Accepted, false},
      {false, true, "CFM_ButCancel", QDialog::Rejected, false},
  };
  for (const Case& c : cases) {
    // Fresh data and a fresh dialog for each case, so that no stored choice carries over to the
    // next.
    TData data;
    data.Run.Simulate = c.simulate_before;
    TCFM_Form dialog(data);
    dialog.show();
    auto* box = dialog.findChild<QCheckBox*>("CFM_Simulate");
    EXPECT_EQ(box->isChecked(), c.simulate_before);
    box->setChecked(c.tick);
    dialog.findChild<QPushButton*>(c.button)->click();
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_EQ(data.Run.Simulate, c.simulate_after);
  }
}

TEST(ConfirmDialogTest, TextsAndEscape) {
  TData data;
  TCFM_Form dialog(data);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Processing Confirmation");
  EXPECT_EQ(dialog.findChild<QLabel*>("CFM_Text")->text(),
            "You have choosen to make changes to your file/folder selection.  Do you want to apply "
            "these changes ?");
  EXPECT_EQ(dialog.findChild<QCheckBox*>("CFM_Simulate")->text(),
            "Preview the changes ( Simulation mode )");
  EXPECT_TRUE(dialog.findChild<QPushButton*>("CFM_ButCancel")->isDefault());
  // Escape has to end the dialog as Cancel does: rejected and hidden.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(ConfirmDialogTest, TranslatedFromItsSectionEachTimeItIsShown) {
  // Set before the dialog is shown, since the texts are looked up then. The section has no entry
  // for CFM_ButOK, which therefore keeps its built-in "OK".
  SetLanguageFile(LanguageDocument::Parse(std::u16string_view(
      u"[CFM_Form]\nCFM_Form.Caption=Bestätigung\nCFM_Form.CFM_ButCancel.Caption=Abbrechen\n")));
  TData data;
  TCFM_Form dialog(data);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Bestätigung"));
  EXPECT_EQ(dialog.findChild<QPushButton*>("CFM_ButCancel")->text(), "Abbrechen");
  EXPECT_EQ(dialog.findChild<QPushButton*>("CFM_ButOK")->text(), "OK");
  // The language file is shared by all dialogs in the process; clearing it keeps the German texts
  // out of later tests.
  SetLanguageFile(std::nullopt);
}

// Overrides the message alone, in one long line of the file, so that it wraps differently from the
// English text.
constexpr char16_t kLongerText[] =
    u"[CFM_Form]\nCFM_Form.CFM_Text.Caption=Sie haben Änderungen an den ausgewählten Dateien und "
    u"Ordnern/Unterordnern vorgenommen. Sollen diese Änderungen jetzt übernommen werden ?\n";

TEST(ConfirmDialogTest, TextBreaksOnlyAtSpacesInAnyLanguageAndFontSize) {
  for (const bool translated : {false, true}) {
    for (const int point_size : {9, 18}) {
      // An empty optional selects the built-in English texts; the loops thus cover two languages
      // at two font sizes, four layouts in all.
      SetLanguageFile(translated ? LanguageDocument::Parse(std::u16string_view(kLongerText))
                                 : std::optional<LanguageDocument>());
      TData data;
      TCFM_Form dialog(data);
      QFont font = dialog.font();
      font.setPointSize(point_size);
      // Set before show(), so the wrapping has to be worked out for this font and not for the
      // default one.
      dialog.setFont(font);
      dialog.show();
      const auto* text = dialog.findChild<QLabel*>("CFM_Text");
      SCOPED_TRACE(text->text().toStdString() + " at " + std::to_string(point_size) + "pt");
      EXPECT_TRUE(BreaksOnlyAtSpaces(text->text(), text->font(), text->width()));
      // Wrapped, yet using the width the check box under it takes anyway.
      EXPECT_LT(text->width(), text->fontMetrics().horizontalAdvance(text->text()));
      // The lower bound: the text must not be squeezed into a column narrower than the check box
      // needs.
      EXPECT_GE(text->width(), dialog.findChild<QCheckBox*>("CFM_Simulate")->sizeHint().width());
    }
  }
  SetLanguageFile(std::nullopt);
}

// One dialog is shown twice, first in English and then with the longer text, so the second show
// has to translate, grow and centre again.
TEST(ConfirmDialogTest, CentredOverItsWindowAfterTranslation) {
  QWidget owner;
  owner.setGeometry(60, 40, 414, 457);
  owner.show();
  TData data;
  TCFM_Form dialog(data, &owner);
  dialog.show();
  const int english_height = dialog.height();
  dialog.hide();
  SetLanguageFile(LanguageDocument::Parse(std::u16string_view(kLongerText)));
  dialog.show();
  // The open dialog keeps the texts it took when shown, so the language can be cleared before the
  // checks.
  SetLanguageFile(std::nullopt);
  EXPECT_GT(dialog.height(), english_height);
  // The distance is |dx| + |dy|: being one pixel off on both axes passes, while two on one axis
  // and one on the other fails.
  EXPECT_LE((dialog.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(),
            2);
}

}  // namespace
}  // namespace stampwise::ui

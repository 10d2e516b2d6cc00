// Translation of a window's components by their names.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include "lang/language_file.h"
#include "main_window_fixture.h"
#include "ui/widgets/translate_forms.h"

namespace stampwise::ui::testing {
namespace {

// Adds the pairs in the order given and does not filter duplicates, which the test of two equal
// keys depends on.
TranslationSection Section(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  TranslationSection section;
  for (const auto& [key, value] : pairs)
    section.add(QString::fromUtf8(key), QString::fromUtf8(value));
  return section;
}

// Keys find their component and property whatever their case, and a key with just the form's name
// and a property addresses the window itself. An empty value leaves the designed text, so
// FI_Hidden still reads "Hidden". A property the component lacks is passed over: the Caption key
// must not end up as the text of the edit field FI_OffsetDay.
TEST_F(MainWindowTest, LowerCaseKeysTranslateTheMainWindow) {
  TranslateForms(*window_, Section({{"mn_form.fi_readonly.caption", "Schreibgeschützt"},
                                    {"MN_FORM.MN_TSREPORTING.CAPTION", "Bericht"},
                                    {"mn_form.RS_OtherDetail.hint", "Jederzeit"},
                                    {"mn_form.DT_MenuDate.Caption", "Datum jetzt"},
                                    {"mn_form.FI_Hidden.Caption", ""},
                                    {"mn_form.FI_OffsetDay.Caption", "ignored"},
                                    {"mn_form.caption", "Fenster"}}));
  EXPECT_EQ(Find<QCheckBox>("FI_ReadOnly").text(), QStringLiteral("Schreibgeschützt"));
  EXPECT_EQ(Find<QCheckBox>("FI_Hidden").text(), QStringLiteral("Hidden"));
  EXPECT_EQ(Find<QLineEdit>("FI_OffsetDay").text(), QStringLiteral("0"));
  EXPECT_EQ(Find<QCheckBox>("RS_OtherDetail").toolTip(), QStringLiteral("Jederzeit"));
  EXPECT_EQ(window_->findChild<QAction*>(QStringLiteral("DT_MenuDate"))->text(),
            QStringLiteral("Datum jetzt"));
  // A page's caption is shown by its tab, so the tab is looked up through the page and the test
  // does not depend on the tab order.
  PageControl& tabs = Pages("MN_Selector");
  EXPECT_EQ(tabs.tabText(tabs.indexOf(&Page("MN_TSReporting"))), QStringLiteral("Bericht"));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Fenster"));
}

// A small window with one component for each kind of indexed key. The children belong to their Qt
// parents, so the raw pointers stay valid as long as the form lives and need no delete.
class Form : public QWidget {
 public:
  Form() {
    // The object names are what the keys are matched against; a component without one can only be
    // reached through its parent or its view.
    setObjectName(QStringLiteral("TT_Form"));
    combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("TT_Combo"));
    combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    memo = new QTextEdit(this);
    memo->setObjectName(QStringLiteral("TT_Memo"));
    memo->setPlainText(QStringLiteral("first\nsecond\nthird"));
    group = new QGroupBox(QStringLiteral("Group"), this);
    group->setObjectName(QStringLiteral("TT_Group"));
    // The radio buttons get no name on purpose of the keys: they are addressed as items of their
    // group, numbered in the order they are created here.
    radio_a = new QRadioButton(QStringLiteral("a"), group);
    radio_b = new QRadioButton(QStringLiteral("b"), group);
    // The form is the model's parent because setModel does not take ownership. The model has no
    // name either; its headers are reached through the table's Column keys.
    columns = new QStandardItemModel(0, 2, this);
    columns->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("TT_Table"));
    table->setModel(columns);
  }
  QComboBox* combo;
  QTextEdit* memo;
  QGroupBox* group;
  QRadioButton* radio_a;
  QRadioButton* radio_b;
  QStandardItemModel* columns;
  QTableView* table;
};

// Indexes count from 0 and reach only what is already there; a key past the end adds nothing.
// Empty values differ by kind: an empty item leaves "one" in the combo box, whereas an empty line
// does replace "second" in the memo.
TEST(TranslateForms, ItemsLinesAndColumnsThatExist) {
  Form form;
  TranslateForms(form, Section({{"TT_Form.TT_Combo.items[1]", "zwei"},
                                {"TT_Form.TT_Combo.items[5]", "sechs"},
                                {"TT_Form.TT_Combo.items[0]", ""},
                                {"TT_Form.TT_Memo.lines[0]", "erste"},
                                {"TT_Form.TT_Memo.lines[1]", ""},
                                {"TT_Form.TT_Memo.lines[2]", "fsdef"},
                                {"TT_Form.TT_Memo.lines[3]", "vierte"},
                                {"TT_Form.TT_Group.Caption", "Gruppe"},
                                {"TT_Form.TT_Group.items[1]", "B"},
                                {"TT_Form.TT_Table.Column[1].Caption", "Größe"},
                                {"TT_Form.TT_Table.Column[2].Caption", "none"}}));
  // The key items[5] must not have lengthened the list.
  EXPECT_EQ(form.combo->count(), 3);
  EXPECT_EQ(form.combo->itemText(0), QStringLiteral("one"));
  EXPECT_EQ(form.combo->itemText(1), QStringLiteral("zwei"));
  EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("erste\n\nthird"));
  EXPECT_EQ(form.group->title(), QStringLiteral("Gruppe"));
  EXPECT_EQ(form.radio_a->text(), QStringLiteral("a"));
  EXPECT_EQ(form.radio_b->text(), QStringLiteral("B"));
  EXPECT_EQ(form.columns->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  EXPECT_EQ(form.columns->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Größe"));
  // Column[2] is one past the last column and must not create a third.
  EXPECT_EQ(form.columns->columnCount(), 2);
}

// A line break ends a line, and text after the last break counts as one more line only if there is
// some. So "first\n" has one line and keeps its break, "first\n\n" has two, the second of them
// empty, and the empty memo has none to translate.
TEST(TranslateForms, MemoLinesExistUpToTheLastLineBreak) {
  struct Case {
    const char* text;
    const char* translated;
  };
  // Every key from lines[0] to lines[2] is present; only existing lines change.
  const Case cases[] = {
      {"", ""}, {"first\n", "L0\n"}, {"first\n\n", "L0\nL1\n"}, {"first\nsecond", "L0\nL1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new form for each case, so no text translated earlier is left in the memo.
    Form form;
    form.memo->setPlainText(QString::fromLatin1(c.text));
    TranslateForms(form, Section({{"TT_Form.TT_Memo.lines[0]", "L0"},
                                  {"TT_Form.TT_Memo.lines[1]", "L1"},
                                  {"TT_Form.TT_Memo.lines[2]", "L2"}}));
    EXPECT_EQ(form.memo->toPlainText(), QString::fromLatin1(c.translated));
  }
}

// The two keys differ only in case and therefore count as the same key; the later one must not
// overwrite the earlier.
TEST(TranslateForms, FirstOfTwoEqualKeysWins) {
  Form form;
  TranslateForms(form, Section({{"TT_Form.TT_Group.Caption", "first"},
                                {"tt_form.tt_group.caption", "second"}}));
  EXPECT_EQ(form.group->title(), QStringLiteral("first"));
}

// The text of a line edit is its content, not a caption, so setting Caption leaves it alone. Hint
// maps to the tool tip, and an empty text does not clear a tip that is already set.
TEST(TranslateForms, SetStringPropertyIgnoresEmptyTextsAndComponentsWithoutTheProperty) {
  QLineEdit edit(QStringLiteral("text"));
  SetStringProperty(edit, QStringLiteral("Caption"), QStringLiteral("new"));
  EXPECT_EQ(edit.text(), QStringLiteral("text"));
  SetStringProperty(edit, QStringLiteral("Hint"), QStringLiteral("tip"));
  EXPECT_EQ(edit.toolTip(), QStringLiteral("tip"));
  SetStringProperty(edit, QStringLiteral("Hint"), QString());
  EXPECT_EQ(edit.toolTip(), QStringLiteral("tip"));
}

}  // namespace
}  // namespace stampwise::ui::testing

namespace stampwise::ui::testing {
namespace {

// Clears the language file after each test, before the window's own tear-down, so that one test's
// translation does not reach the next; the test that expects "Read-only" needs this.
class LanguageFileTest : public MainWindowTest {
 protected:
  void TearDown() override {
    SetLanguageFile(std::nullopt);
    MainWindowTest::TearDown();
  }
};

TEST_F(LanguageFileTest, ShowingTheWindowAppliesItsSectionOfTheFile) {
  // Blanks around the equals sign and at the end of the value are dropped, so the check box reads
  // "Lecture seule" without its trailing space. The section and key names are matched without
  // regard to case here as well.
  SetLanguageFile(LanguageDocument::Parse(
      std::u16string_view(u"[misc]\r\n[mn_form]\r\nmn_form.fi_readonly.caption = Lecture seule "
                          u"\r\nMN_Form.MN_ButOK.Hint=Valider\r\n")));
  // The file is applied when the window is shown, so the texts can be checked only after this
  // call.
  window_->show();
  EXPECT_EQ(Find<QCheckBox>("FI_ReadOnly").text(), QStringLiteral("Lecture seule"));
  EXPECT_EQ(Find<QPushButton>("MN_ButOK").toolTip(), QStringLiteral("Valider"));
}

TEST_F(LanguageFileTest, WithoutAFileTheDesignedTextsStay) {
  window_->show();
  EXPECT_EQ(Find<QCheckBox>("FI_ReadOnly").text(), QStringLiteral("Read-only"));
}

}  // namespace
}  // namespace stampwise::ui::testing

namespace stampwise::ui::testing {
namespace {

TEST_F(MainWindowTest, TabCaptionsThatWrapGrowTheWindowAtShow) {
  struct Case {
    const char* folder_caption;
    const char* file_caption;
    bool wraps;
  };
  const Case cases[] = {
      {"Ordner", "Dateien", false},
      {"Eigenschaften der ausgewählten Ordner", "Eigenschaften der ausgewählten Dateien", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder_caption);
    // The framework has already run this once for the test. Running it again starts each case from
    // a fresh window, as one that was already translated, shown and grown would spoil the sizes
    // expected below.
    SetUp();
    // The captions must be set before the window is shown, since the rows are counted and the
    // window grown at that moment.
    TranslateForms(*window_, Section({{"MN_Form.MN_TSFolder.Caption", c.folder_caption},
                                      {"MN_Form.MN_TSFile.Caption", c.file_caption}}));
    window_->show();
    // How many rows depends on the font; the window grows by the rows past the first.
    const int rows = Pages("MN_Selector").tabRowCount();
    EXPECT_EQ(rows > 1, c.wraps);
    // The size hint covers all rows, so dividing by their number gives the height of one, and the
    // rest is the growth. With two rows and a hint of 40 that is 40 - 20 = 20; with one row it is
    // 0, and the designed sizes must hold exactly.
    const int bar = Pages("MN_Selector").tabBar()->sizeHint().height();
    const int growth = bar - bar / rows;
    // The pages keep their room: the lowest controls of the property tabs stay inside.
    const int page_height = Pages("MN_Selector").currentWidget()->height();
    for (const char* button : {"FO_ButAdvanced", "FI_ButAdvanced"}) {
      EXPECT_LT(Find<QPushButton>(button).geometry().bottom(), page_height) << button;
    }
    // Only heights change: the page control takes up the whole growth, and the controls below it
    // move down by the same amount, which keeps the gaps between them.
    EXPECT_EQ(window_->size(), QSize(414, 457 + growth));
    EXPECT_EQ(Pages("MN_Selector").geometry(), QRect(7, 8, 400, 403 + growth));
    EXPECT_EQ(Find<QCheckBox>("MN_Simulate").y(), 428 + growth);
    for (const char* button : {"MN_ButOK", "MN_ButCancel", "MN_ButApply"}) {
      EXPECT_EQ(Find<QPushButton>(button).y(), 426 + growth) << button;
    }
  }
}

}  // namespace
}  // namespace stampwise::ui::testing

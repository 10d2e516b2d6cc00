// The property tabs: modes, rebuilt choice lists, sub-pages, enabling, copy buttons.
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "lang/messages.h"
#include "main_window_fixture.h"
#include "support/ntfs_volume.h"

namespace stampwise::ui::testing {
namespace {

using Codes = std::vector<std::int32_t>;

// A row's toggle decides whether its list is shown. The click on FI_Hidden in between checks that
// handling an unrelated control does not reset the toggle, and the last line that the neighbouring
// row was not switched along.
TEST_F(MainWindowTest, ToggleSwitchesOnlyItsOwnRow) {
  FillWithFileAndFolder();
  Click("FI_CreatedToggle");
  EXPECT_TRUE(root_->Files.Created.Toggle);
  EXPECT_FALSE(List("FI_CreatedList").isHidden());
  Click("FI_Hidden");
  EXPECT_TRUE(root_->Files.Created.Toggle);
  Click("FI_CreatedToggle");
  EXPECT_FALSE(root_->Files.Created.Toggle);
  EXPECT_TRUE(List("FI_CreatedList").isHidden());
  EXPECT_FALSE(root_->Files.Modified.Toggle);
}

// The choices in one list depend on which rows are toggled. Code 2 is offered for Created while
// only Created is toggled and goes once Modified is toggled too; 3 and 4 leave both lists once
// Accessed and Photo join. Code 6 stays in the Created list and 5 in the Modified list throughout.
TEST_F(MainWindowTest, AdvancedListsOfferNeitherOwnNorOtherAdvancedEntries) {
  struct Case {
    std::vector<const char*> toggles;
    Codes created;
    Codes modified;
  };
  const Case cases[] = {
      {{"FI_CreatedToggle"}, {0, 2, 3, 4, 6, 7, 8, 15, 16, 19}, {}},
      {{"FI_CreatedToggle", "FI_ModifiedToggle"},
       {0, 3, 4, 6, 7, 8, 15, 16, 19},
       {0, 3, 4, 5, 7, 8, 15, 16, 19}},
      {{"FI_CreatedToggle", "FI_ModifiedToggle", "FI_AccessedToggle", "FI_PhotoToggle"},
       {0, 6, 7, 8, 15, 16, 19},
       {0, 5, 7, 8, 15, 16, 19}},
  };
  for (const Case& c : cases) {
    // Runs the set-up again for each case, because a click inverts a toggle: one left on by the
    // previous case would be switched off instead of on.
    SetUp();
    FillWithFileAndFolder();
    for (const char* toggle : c.toggles) Click(toggle);
    EXPECT_EQ(List("FI_CreatedList").codes(), c.created);
    // An empty list in the table means that Modified is not toggled in that case, so its list is
    // not compared.
    if (!c.modified.empty()) {
      EXPECT_EQ(List("FI_ModifiedList").codes(), c.modified);
    }
  }
}

// Even with all three folder rows toggled, 12, 14, 17 and 18 remain on offer, codes that the file
// lists above do not contain.
TEST_F(MainWindowTest, FolderListsKeepTheRedateEntries) {
  FillWithFileAndFolder();
  for (const char* toggle : {"FO_CreatedToggle", "FO_ModifiedToggle", "FO_AccessedToggle"})
    Click(toggle);
  EXPECT_EQ(List("FO_ModifiedList").codes(), (Codes{0, 12, 14, 15, 16, 17, 18, 19}));
}

TEST_F(MainWindowTest, ChoiceLostByTheRebuildBecomesNoChanges) {
  FillWithFileAndFolder();
  Click("FI_CreatedToggle");
  Pick("FI_CreatedList", 2);
  EXPECT_EQ(root_->Files.Created.List, 2);
  // Toggling Modified rebuilds the Created list without code 2, which was just picked there. The
  // choice falls back to 0 in the stored settings as well as in the widget, so the two cannot
  // disagree.
  Click("FI_ModifiedToggle");
  EXPECT_EQ(root_->Files.Created.List, 0);
  EXPECT_EQ(List("FI_CreatedList").selectedCode(), 0);
}

TEST_F(MainWindowTest, UnknownCodesLoadAsNoChanges) {
  root_->Files.NameList = 99;
  root_->Folders.Created.List = 99;
  // Toggled on so that the unknown code belongs to a row that is in use.
  root_->Folders.Created.Toggle = true;
  FillWithFileAndFolder();
  EXPECT_EQ(List("FI_NameList").selectedCode(), 0);
  EXPECT_EQ(root_->Folders.Created.List, 0);
  // Writes the controls back, so the fallback shown in the name list replaces the stored 99.
  window_->StoreAllControls(nullptr);
  EXPECT_EQ(root_->Files.NameList, 0);
}

// Three pages are shown from the start; the others follow the settings. Offset and Random each
// need a toggled row with the matching choice, 15 or 16, while Limit needs its own box ticked as
// well as such a choice.
TEST_F(MainWindowTest, SubPagesFollowTheAdvancedChoices) {
  FillWithFileAndFolder();
  PageControl& pages = Pages("FI_Selector");
  auto shown = [&](const char* page) { return pages.isPageVisible(&Page(page)); };
  for (const char* always : {"FI_TSGeneral", "FI_TSPicture", "FI_TSMask"})
    EXPECT_TRUE(shown(always)) << always;
  EXPECT_FALSE(shown("FI_TSOffset"));
  EXPECT_FALSE(shown("FI_TSRandom"));

  // Ticking the limit alone shows no page, because no row has an advanced choice yet.
  Click("FI_Limit");
  EXPECT_FALSE(shown("FI_TSOffset"));
  EXPECT_FALSE(shown("FI_TSLimit"));
  Click("FI_AccessedToggle");
  Pick("FI_AccessedList", 15);
  EXPECT_TRUE(shown("FI_TSOffset"));
  EXPECT_TRUE(shown("FI_TSLimit"));
  Click("FI_Limit");
  EXPECT_FALSE(shown("FI_TSLimit"));
  Pick("FI_AccessedList", 16);
  EXPECT_TRUE(shown("FI_TSRandom"));
  EXPECT_FALSE(shown("FI_TSOffset"));
  // Switching the row off hides the page but keeps 16 as the stored choice, so visibility has to
  // be worked out from the toggle and the list together.
  Click("FI_AccessedToggle");
  EXPECT_EQ(root_->Files.Accessed.List, 16);
  EXPECT_FALSE(shown("FI_TSRandom"));
}

TEST_F(MainWindowTest, DateTimeBoxEnablesTheRowsAndPages) {
  root_->Files.DateTime = false;
  root_->Files.Photo.Toggle = true;
  // Choice 15 on a toggled row keeps the Offset page visible while the date and time box is off.
  // Pages are shown by choice and enabled by the box, two separate rules.
  root_->Files.Photo.List = 15;
  FillWithFileAndFolder();
  for (const char* name :
       {"FI_CreatedDate", "FI_CreatedTime", "FI_CreatedToggle", "FI_PhotoList", "FI_LCreated",
        "FI_OffsetDay", "FI_MaskYear", "FI_LimitDateMin", "FI_RandomStrict", "FI_LFileHint"}) {
    EXPECT_FALSE(Find<QWidget>(name).isEnabled()) << name;
  }
  EXPECT_TRUE(Pages("FI_Selector").isPageVisible(&Page("FI_TSOffset")));
  Click("FI_DateTime");
  for (const char* name : {"FI_CreatedDate", "FI_CreatedTime", "FI_CreatedToggle", "FI_PhotoList",
                           "FI_OffsetDay", "FI_MaskYear", "FI_LimitDateMin", "FI_RandomStrict"}) {
    EXPECT_TRUE(Find<QWidget>(name).isEnabled()) << name;
  }
  // Turning the box on does not enable everything: a toggled row uses its list, so the Photo date
  // stays disabled, and Created is not toggled, so its list does.
  EXPECT_FALSE(Find<QWidget>("FI_PhotoDate").isEnabled());
  EXPECT_FALSE(Find<QWidget>("FI_CreatedList").isEnabled());
}

TEST_F(MainWindowTest, CopyButtonsNeedAFolderAndCompressNeedsNtfs) {
  Fill({MakeFile("a.txt")});
  EXPECT_FALSE(Find<QWidget>("FI_ButAttributes").isEnabled());
  EXPECT_FALSE(Find<QWidget>("FI_ButDateTime").isEnabled());
  // Holds as long as the test's temporary folder is not on an NTFS volume.
  EXPECT_FALSE(Find<QWidget>("FI_Compress").isEnabled());
  EXPECT_FALSE(Find<QWidget>("FO_Index").isEnabled());
  // The copy buttons exchange settings between the file and folder sides, so they become usable
  // once the selection holds both kinds.
  Fill({MakeFile("a.txt"), MakeFolder("d")});
  EXPECT_TRUE(Find<QWidget>("FI_ButAttributes").isEnabled());
  EXPECT_TRUE(Find<QWidget>("FI_ButDateTime").isEnabled());
}

// Where the volume keeps no settable birth time, the Created rows say where a created time goes;
// on NTFS (a real volume through ntfs-3g) they say nothing of it.
TEST_F(MainWindowTest, CreatedRowSaysWhereTheCreatedTimeIsKept) {
  const QString hint = QString::fromStdU16String(Messages().MSG_GLCreatedKeptHint);
  Fill({MakeFile("a.txt"), MakeFolder("d")});
  for (const char* name : {"FI_LCreated", "FO_LCreated"}) {
    EXPECT_EQ(Find<QLabel>(name).toolTip(), hint) << name;
  }
  // The picker has the hint at the end of its tooltip, whereas the label's tooltip is the hint and
  // nothing else.
  EXPECT_TRUE(Picker("FI_CreatedDate").toolTip().endsWith(hint));
  EXPECT_TRUE(Find<QLabel>("FI_LModified").toolTip().isEmpty());
  EXPECT_FALSE(Picker("FI_ModifiedDate").toolTip().contains(hint));

  std::string why;
  // The checks above have already run at this point; skipping only leaves out the NTFS half.
  if (!stampwise::testing::NtfsVolume::Available(why)) GTEST_SKIP() << why;
  const stampwise::testing::NtfsVolume ntfs;
  std::ofstream(ntfs / "b.txt") << "data";
  // Starts again with a fresh window before the file on the NTFS volume is selected.
  SetUp();
  Fill({platform::PathFromNative((ntfs / "b.txt").string())});
  EXPECT_TRUE(Find<QLabel>("FI_LCreated").toolTip().isEmpty());
  EXPECT_FALSE(Picker("FI_CreatedDate").toolTip().contains(hint));
}

// Each side has its own indicator: a file filter switch shows FI_Config and leaves FO_Config
// hidden.
TEST_F(MainWindowTest, FilterIndicatorFollowsTheFilterSwitches) {
  root_->Files.Filter.name = true;
  FillWithFileAndFolder();
  EXPECT_FALSE(Find<QLabel>("FI_Config").isHidden());
  EXPECT_TRUE(Find<QLabel>("FO_Config").isHidden());
  EXPECT_TRUE(Find<QWidget>("FI_ButAdvanced").isEnabled());
}

TEST_F(MainWindowTest, AdvancedShowsTheFilterDialogThenFollowsItsSwitches) {
  FillWithFileAndFolder();
  QDialog file_filter;
  // What the dialog stores when it closes.
  QObject::connect(&file_filter, &QDialog::finished, [this] { root_->Files.Filter.Size = true; });
  window_->SetCompanionWindows(nullptr, &file_filter, nullptr);
  EXPECT_TRUE(Find<QLabel>("FI_Config").isHidden());
  // Queued before the click, since the dialog blocks it. accept() emits finished, so the lambda
  // above has set the switch by the time the click returns and the indicator is read.
  QTimer::singleShot(0, &file_filter, &QDialog::accept);
  Click("FI_ButAdvanced");
  EXPECT_FALSE(Find<QLabel>("FI_Config").isHidden());
  // Only the file filter dialog was handed over; the other companion pointers are null, so this
  // click has no dialog to show and the folder indicator must stay hidden.
  Click("FO_ButAdvanced");
  EXPECT_TRUE(Find<QLabel>("FO_Config").isHidden());
}

// A copy button fills its own side from the other one: FI_ButAttributes takes the folder boxes
// over to the files. All three states must survive, so the grayed box must not turn into a checked
// or unchecked one.
TEST_F(MainWindowTest, AttributeCopyCarriesGrayedStates) {
  FillWithFileAndFolder();
  Find<TriStateCheckBox>("FO_ReadOnly").setState(cbChecked);
  Find<TriStateCheckBox>("FO_Hidden").setState(cbGrayed);
  Find<TriStateCheckBox>("FO_System").setState(cbUnchecked);
  // Picks the last name entry on the folder side, so that the comparison with file_names shows the
  // name choice is not copied along.
  Pick("FO_NameList", List("FO_NameList").codes().back());
  const std::int32_t file_names = root_->Files.NameList;
  Click("FI_ButAttributes");
  for (const char* name : {"ReadOnly", "Hidden", "Archive", "System", "Compress", "Index"}) {
    EXPECT_EQ(Find<TriStateCheckBox>(("FI_" + std::string(name)).c_str()).state(),
              Find<TriStateCheckBox>(("FO_" + std::string(name)).c_str()).state())
        << name;
  }
  EXPECT_EQ(root_->Files.readonly, cbChecked);
  EXPECT_EQ(root_->Files.Hidden, cbGrayed);
  EXPECT_EQ(root_->Files.NameList, file_names);
  EXPECT_TRUE(root_->Run.Changed);
}

// FO_ButDateTime copies from the files to the folders. The folder values set first show both
// effects: DateTime goes from false to true, while the Created toggle and RandomStrict keep their
// values, because they are not part of the copy.
TEST_F(MainWindowTest, DateTimeCopyCarriesRowsMasksOffsetsAndLimits) {
  root_->Folders.Created.Toggle = true;
  root_->Folders.RandomStrict = false;
  root_->Folders.DateTime = false;
  FillWithFileAndFolder();
  Edit("FI_ModifiedDate", QDateTime(QDate(2001, 2, 3), QTime(0, 0), Qt::UTC));
  Edit("FI_ModifiedTime", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC));
  Picker("FI_AccessedTime").setChecked(false);
  // The hour mask starts ticked, so this click clears it and false is the value to be carried
  // over.
  Click("FI_MaskHour");
  Find<QLineEdit>("FI_OffsetYear").setText(QStringLiteral("-3"));
  Click("FI_Limit");
  Click("FI_LimitMaxForce");
  Click("FO_ButDateTime");
  EXPECT_TRUE(root_->Folders.DateTime);
  EXPECT_EQ(ToMilliseconds(root_->Folders.Modified.DT), ToMilliseconds(root_->Files.Modified.DT));
  EXPECT_FALSE(root_->Folders.Accessed.Time);
  EXPECT_FALSE(root_->Folders.MaskHour);
  EXPECT_EQ(root_->Folders.OffsetYear, -3);
  EXPECT_TRUE(root_->Folders.Limit);
  EXPECT_TRUE(root_->Folders.LimitMaxForce);
  EXPECT_TRUE(root_->Folders.Created.Toggle);
  EXPECT_FALSE(root_->Folders.RandomStrict);
  EXPECT_TRUE(Find<QPushButton>("MN_ButApply").isEnabled());
}

// A row's value takes the day from its date picker and the time from its time picker. Here
// 2024-03-05 08:00 and 1999-01-01 13:45:30.250 give 2024-03-05 13:45:30; the 8 o'clock, the 1999
// day and the 250 milliseconds are dropped. The limit has a single picker, so its 10:00 is kept.
TEST_F(MainWindowTest, RowValueJoinsDatePickerDayAndTimePickerTime) {
  FillWithFileAndFolder();
  Picker("FI_CreatedDate").setValue(*EncodeDateTime({2024, 3, 5, 8, 0, 0, 0}));
  Picker("FI_CreatedTime").setValue(*EncodeDateTime({1999, 1, 1, 13, 45, 30, 250}));
  Picker("FI_LimitDateMin").setValue(*EncodeDateTime({1980, 1, 1, 10, 0, 0, 0}));
  window_->StoreAllControls(nullptr);
  EXPECT_EQ(DecodeDateTime(root_->Files.Created.DT), (CalendarTime{2024, 3, 5, 13, 45, 30, 0}));
  EXPECT_EQ(DecodeDateTime(root_->Files.LimitDateMin), (CalendarTime{1980, 1, 1, 10, 0, 0, 0}));
}

TEST_F(MainWindowTest, GivingAPickerAValueTicksItsBox) {
  root_->Files.Modified.Date = false;
  FillWithFileAndFolder();
  EXPECT_FALSE(Picker("FI_ModifiedDate").isChecked());
  // Giving the value is enough: the box is ticked and both the flag and the date reach the
  // settings without a separate store.
  Edit("FI_ModifiedDate", QDateTime(QDate(2010, 6, 7), QTime(0, 0), Qt::UTC));
  EXPECT_TRUE(Picker("FI_ModifiedDate").isChecked());
  EXPECT_TRUE(root_->Files.Modified.Date);
  EXPECT_EQ(DecodeDateTime(root_->Files.Modified.DT).year, 2010);
}

}  // namespace
// The pattern field is enabled only while a toggled row on its own side has the NameDate choice.
// The toggle alone is not enough, and the folder field stays disabled when a file row makes that
// choice.
TEST_F(MainWindowTest, DatePatternFieldServesTheRowsThatReadNames) {
  root_->Folders.DatePattern = u"YYYY-MM-DD *";
  FillWithFileAndFolder();
  EXPECT_EQ(Find<QLineEdit>("FO_DatePattern").text(), QStringLiteral("YYYY-MM-DD *"));
  QLineEdit& field = Find<QLineEdit>("FI_DatePattern");
  EXPECT_FALSE(field.isEnabled());
  Click("FI_PhotoToggle");
  EXPECT_FALSE(field.isEnabled());
  Pick("FI_PhotoList", CodeOf(DateSource::NameDate));
  EXPECT_TRUE(field.isEnabled());
  EXPECT_TRUE(Find<QLabel>("FI_LDatePattern").isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("FO_DatePattern").isEnabled());
  field.setText(QStringLiteral("Scan DD.MM.YYYY*"));
  // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand to
  // have the text stored as if it had been typed.
  emit field.textEdited(field.text());
  EXPECT_EQ(root_->Files.DatePattern, u"Scan DD.MM.YYYY*");
  Pick("FI_PhotoList", CodeOf(DateSource::NoChanges));
  EXPECT_FALSE(field.isEnabled());
}

TEST_F(MainWindowTest, MalformedDatePatternIsRefusedWhenItsFieldIsLeft) {
  FillWithFileAndFolder();
  Click("FI_ModifiedToggle");
  Pick("FI_ModifiedList", CodeOf(DateSource::NameDate));
  QLineEdit& field = Find<QLineEdit>("FI_DatePattern");
  field.setText(QStringLiteral("YYYY-MM-DD mm"));
  emit field.textEdited(field.text());
  const QString reason = QStringLiteral("'YYYY-MM-DD mm' is not a valid date pattern: mm needs hh");
  // The event is delivered straight to the field, so the check on leaving runs without the window
  // having real keyboard focus. sendEvent does not take ownership, so the same event can be used
  // twice.
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&field, &leave);
  EXPECT_EQ(messages_, std::vector<QString>{reason});
  // The refused text stays in the field, where it can be corrected.
  EXPECT_EQ(field.text(), QStringLiteral("YYYY-MM-DD mm"));
  // Adding hh supplies what mm was missing, so leaving the field again must bring no message.
  field.setText(QStringLiteral("YYYY-MM-DD hh.mm*"));
  messages_.clear();
  QApplication::sendEvent(&field, &leave);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace stampwise::ui::testing

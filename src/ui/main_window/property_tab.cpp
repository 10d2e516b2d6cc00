/*
 * Creates the widgets of a folder or file property tab and hands back their pointers in one
 * struct. BuildPropertyTab runs a short-lived Builder, which lays out the head, the paged panel
 * and the foot in that order. Each widget gets a Qt parent, the tab or something inside it, so Qt
 * destroys them with the tab and the struct owns nothing. Which controls are shown and enabled is
 * decided later by UpdatePropertyTab, which works through this struct and its lookups.
 */
#include "ui/main_window/property_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/widgets/code_combo_box.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/hint_label.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/named.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/tri_state_check_box.h"

namespace stampwise::ui {
namespace {

using Kind = DateTimePicker::Kind;

// Sizes in pixels shared by the date rows. A list is as wide as its two pickers together with the
// gap between them: 114 + 7 + 105 = 226.
constexpr int kDateWidth = 114;
constexpr int kTimeWidth = 105;
constexpr int kListWidth = 226;
constexpr int kRowHeight = 22;

const QString kRowHint =
    QStringLiteral("Right-click on date and time fields to display an enhanced context menu.");

// Holds what the build steps share: the struct being filled, the name prefix and the row menu. It
// keeps a reference to the caller's struct, so that struct must outlive the Builder.
class Builder {
 public:
  // The prefix is settled here, before any widget exists, because every object name starts with
  // it.
  Builder(PropertyTabControls& controls, bool is_file, PopupMenu* menu)
      : c_(controls),
        prefix_(is_file ? QStringLiteral("FI_") : QStringLiteral("FO_")),
        menu_(menu) {}

  // The flag is derived from the prefix and set before the parts are built, since buildPanel and
  // buildFoot branch on it.
  void build(QWidget* tab) {
    c_.is_file = prefix_ == QLatin1String("FI_");
    c_.tab = tab;
    buildHead(tab);
    buildPanel(tab);
    buildFoot(tab);
  }

 private:
  // On the folder tab the suffix "Panel" gives "FO_Panel", on the file tab "FI_Panel".
  QString name(const char* suffix) const { return prefix_ + QLatin1String(suffix); }

  QLabel* label(QWidget* parent, const char* suffix, const QString& caption, QRect geometry) {
    return Named(new QLabel(caption, parent), name(suffix), geometry);
  }
  QCheckBox* box(QWidget* parent, const char* suffix, const QString& caption, QRect geometry) {
    return Named(new QCheckBox(caption, parent), name(suffix), geometry);
  }
  // Takes a complete object name, unlike the helpers above, because the row or range name stands
  // between prefix and suffix, as in "FI_CreatedDate". The width follows from the kind.
  DateTimePicker* picker(QWidget* parent, const QString& full_name, Kind kind, bool with_box,
                         QPoint at) {
    auto* result = new DateTimePicker(kind, with_box, parent);
    return Named(result, full_name,
                 QRect(at, QSize(kind == Kind::Date ? kDateWidth : kTimeWidth, kRowHeight)));
  }
  QLabel* hintLabel(QWidget* parent, const char* suffix, int top) {
    QLabel* result = label(parent, suffix, kRowHint, QRect(8, top, 352, 32));
    result->setWordWrap(true);
    return result;
  }

  // These controls are direct children of the tab, so the enabling rule for the tab's children
  // reaches them without going through a page.
  void buildHead(QWidget* tab) {
    c_.selected = Named(new HintLabel(tab), name("Selected"), QRect(8, 10, 302, 16));
    c_.but_attributes = Named(new ImageButton(tab), name("ButAttributes"), QRect(340, 6, 20, 20));
    c_.but_date_time = Named(new ImageButton(tab), name("ButDateTime"), QRect(362, 6, 20, 20));
    // The order must match AttributeIndex, because the rules pick boxes by that index, for
    // instance kCompress and kIndex.
    const std::array<std::pair<const char*, const char*>, 6> attributes = {
        {{"ReadOnly", "Read-only"},
         {"Hidden", "Hidden"},
         {"Archive", "Archive"},
         {"System", "System"},
         {"Compress", "Compress"},
         {"Index", "Index"}}};
    for (int i = 0; i < 6; ++i) {
      const QRect geometry(16 + (i % 3) * 120, 34 + (i / 3) * 22, 112, 19);
      c_.attributes[i] = Named(new TriStateCheckBox(QString::fromLatin1(attributes[i].second), tab),
                               name(attributes[i].first), geometry);
    }
    c_.name_label = label(tab, "LName", QStringLiteral("Change name"), QRect(16, 86, 90, 16));
    c_.name_list = Named(new CodeComboBox(tab), name("NameList"), QRect(112, 82, 270, 22));
    c_.date_time =
        box(tab, "DateTime", QStringLiteral("Modify date and time stamps"), QRect(8, 114, 300, 19));
  }

  // The selector must exist before the first page is added, and each page before its controls. The
  // controls made here are deeper than the tab's direct children, so UpdatePropertyTab has to
  // switch them page by page.
  void buildPanel(QWidget* tab) {
    c_.panel = Named(new QWidget(tab), name("Panel"), QRect(6, 138, 380, 206));
    c_.selector = Named(new PageControl(c_.panel), name("Selector"), QRect(0, 0, 380, 206));
    c_.page_general = c_.selector->addNamedPage(
        name("TSGeneral"), c_.is_file ? QStringLiteral("File") : QStringLiteral("Folder"));
    addRow(c_.page_general, RowId::Created, "Created", QStringLiteral("Created"), 10);
    addRow(c_.page_general, RowId::Modified, "Modified", QStringLiteral("Modified"), 40);
    addRow(c_.page_general, RowId::Accessed, "Accessed", QStringLiteral("Accessed"), 70);
    // Hints are collected so that the rules can grey them together with the rows they explain.
    c_.row_hints.push_back(
        hintLabel(c_.page_general, c_.is_file ? "LFileHint" : "LFolderHint", 106));
    c_.date_pattern_label = label(c_.page_general, "LDatePattern",
                                  QStringLiteral("Date pattern in names"), QRect(8, 147, 140, 16));
    c_.date_pattern =
        Named(new QLineEdit(c_.page_general), name("DatePattern"), QRect(152, 144, 212, 22));
    // On the folder tab page_picture stays null and no Photo row is added, so row(RowId::Photo)
    // returns null there.
    if (c_.is_file) {
      c_.page_picture = c_.selector->addNamedPage(name("TSPicture"), QStringLiteral("Photo"));
      addRow(c_.page_picture, RowId::Photo, "Photo", QStringLiteral("Date and time"), 10);
      c_.row_hints.push_back(hintLabel(c_.page_picture, "LPhotoHint", 46));
    }
    buildOffsetPage();
    buildLimitPage();
    buildRandomPage();
    buildMaskPage();
  }

  // Adds one date row. The pickers and the list occupy the same rectangle: the pickers serve a row
  // that takes entered values, the list an Advanced row, and EnableByDateTime switches between
  // them.
  void addRow(QWidget* page, RowId id, const char* row, const QString& caption, int top) {
    const QString base = prefix_ + QLatin1String(row);
    // The photo row's longer caption moves its controls to the right.
    const int left = id == RowId::Photo ? 94 : 72;
    // All pointers start null and are filled below; the finished struct is copied into rows at the
    // end, so it must be complete by then.
    DateRowControls controls{id, nullptr, nullptr, nullptr, nullptr, nullptr};
    controls.label =
        Named(new QLabel(caption, page), prefix_ + QLatin1String("L") + QLatin1String(row),
              QRect(8, top + 3, left - 10, 16));
    controls.date = picker(page, base + QLatin1String("Date"), Kind::Date, true, QPoint(left, top));
    // Aligned with the right edge of the list: with left = 72 the time picker starts at 72 + 226 -
    // 105 = 193, which is 7 pixels after the date picker ends at 186.
    controls.time = picker(page, base + QLatin1String("Time"), Kind::Time, true,
                           QPoint(left + kListWidth - kTimeWidth, top));
    controls.date->setPopupMenu(menu_);
    controls.time->setPopupMenu(menu_);
    controls.list = Named(new CodeComboBox(page), base + QLatin1String("List"),
                          QRect(left, top, kListWidth, kRowHeight));
    controls.list->setMaxVisibleItems(15);
    const int toggle_size = id == RowId::Photo ? 22 : 20;
    // The toggle stands outside the shared rectangle, at x = 304 for an ordinary row and x = 326
    // for the Photo row, so it stays reachable in both modes.
    controls.toggle = Named(new ImageButton(page), base + QLatin1String("Toggle"),
                            QRect(left + kListWidth + 6, top, toggle_size, toggle_size));
    c_.rows.push_back(controls);
  }

  void buildOffsetPage() {
    QWidget* page = c_.page_offset =
        c_.selector->addNamedPage(name("TSOffset"), QStringLiteral("Offset"));
    label(page, "LOffset", QStringLiteral("Add/Subtract offset values to date and time"),
          QRect(8, 8, 352, 16));
    // The order must match PartIndex, as c_.offsets is filled by position.
    const std::array<std::pair<const char*, const char*>, 6> fields = {
        {{"OffsetDay", "Day +-"},
         {"OffsetMonth", "Month +-"},
         {"OffsetYear", "Year +-"},
         {"OffsetHour", "Hours +-"},
         {"OffsetMinute", "Minutes +-"},
         {"OffsetSecond", "Seconds +-"}}};
    for (int i = 0; i < 6; ++i) {
      // Fields run down two columns, date parts on the left and time parts on the right. Index 4,
      // the minutes, lands at x = 190 and y = 34 + 28 = 62.
      const int left = i < 3 ? 16 : 190;
      const int top = 34 + (i % 3) * 28;
      // The temporary std::string lives until the call ends, and name() has copied its characters
      // into a QString by then.
      label(page, (std::string("L") + fields[i].first).c_str(),
            QString::fromLatin1(fields[i].second), QRect(left, top + 3, 80, 16));
      c_.offsets[i] = Named(new QLineEdit(QStringLiteral("0"), page), name(fields[i].first),
                            QRect(left + 82, top, 70, 22));
    }
    c_.limit =
        box(page, "Limit", QStringLiteral("Limit date and time stamp"), QRect(8, 124, 300, 19));
  }

  // Builds the four pickers of a range, lower bound above upper bound, in the places given by
  // RangeIndex. The Limit and Randomize pages both use it, so a change of position moves the
  // pickers on both. The space between the pairs is for the "and" label each page adds. The
  // pickers get neither the row menu nor an entry in rows.
  void rangePickers(QWidget* page, const char* kind, std::array<DateTimePicker*, 4>& pickers) {
    const QString base = prefix_ + QLatin1String(kind);
    pickers[kDateMin] =
        picker(page, base + QLatin1String("DateMin"), Kind::Date, false, QPoint(16, 32));
    pickers[kTimeMin] =
        picker(page, base + QLatin1String("TimeMin"), Kind::Time, false, QPoint(136, 32));
    pickers[kDateMax] =
        picker(page, base + QLatin1String("DateMax"), Kind::Date, false, QPoint(16, 88));
    pickers[kTimeMax] =
        picker(page, base + QLatin1String("TimeMax"), Kind::Time, false, QPoint(136, 88));
  }

  void buildLimitPage() {
    QWidget* page = c_.page_limit =
        c_.selector->addNamedPage(name("TSLimit"), QStringLiteral("Limit"));
    label(page, "LLimit", QStringLiteral("Limit resulting offset datetime stamp to"),
          QRect(8, 8, 352, 16));
    rangePickers(page, "Limit", c_.limit_pickers);
    label(page, "LLimitOperator", QStringLiteral("and"), QRect(16, 63, 100, 16));
    // Each box is level with the pickers of the bound it belongs to: index 0 is the lower bound,
    // index 1 the upper.
    c_.forces[0] = box(page, "LimitMinForce", QStringLiteral("Force"), QRect(252, 33, 100, 19));
    c_.forces[1] = box(page, "LimitMaxForce", QStringLiteral("Force"), QRect(252, 89, 100, 19));
  }

  void buildRandomPage() {
    QWidget* page = c_.page_random =
        c_.selector->addNamedPage(name("TSRandom"), QStringLiteral("Randomize"));
    label(page, "LRandom", QStringLiteral("Generate random date and time stamps between"),
          QRect(8, 8, 352, 16));
    rangePickers(page, "Random", c_.random_pickers);
    label(page, "LRandomOperator", QStringLiteral("and"), QRect(16, 63, 100, 16));
    c_.random_strict =
        box(page, "RandomStrict",
            QStringLiteral("Use strict mode ( Created \u2264 Modified \u2264 Accessed )"),
            QRect(16, 124, 344, 19));
  }

  void buildMaskPage() {
    QWidget* page = c_.page_mask =
        c_.selector->addNamedPage(name("TSMask"), QStringLiteral("Mask"));
    label(page, "LMask", QStringLiteral("Date and time parts to update"), QRect(8, 8, 352, 16));
    // Same order as PartIndex, so a mask box and an offset field with equal index concern the same
    // date part.
    const std::array<std::pair<const char*, const char*>, 6> parts = {{{"MaskDay", "Day"},
                                                                       {"MaskMonth", "Month"},
                                                                       {"MaskYear", "Year"},
                                                                       {"MaskHour", "Hours"},
                                                                       {"MaskMinute", "Minutes"},
                                                                       {"MaskSecond", "Seconds"}}};
    for (int i = 0; i < 6; ++i) {
      // Date parts fill the first line and time parts the second: index 5 is at x = 16 + 2 * 110 =
      // 236 and y = 34 + 24 = 58.
      c_.masks[i] = box(page, parts[i].first, QString::fromLatin1(parts[i].second),
                        QRect(16 + (i % 3) * 110, 34 + (i / 3) * 24, 104, 19));
    }
    QLabel* hint =
        label(page, "LMaskHint", QStringLiteral("Only selected parts will be updated by Stampwise"),
              QRect(8, 92, 352, 32));
    hint->setWordWrap(true);
  }

  void buildFoot(QWidget* tab) {
    // On the file tab sub_dir stays null, so code that serves both tabs must test it before use.
    if (!c_.is_file)
      c_.sub_dir =
          box(tab, "SubDir", QStringLiteral("Include sub-folders"), QRect(8, 352, 200, 19));
    c_.config = Named(new QLabel(tab), name("Config"), QRect(270, 353, 16, 16));
    c_.config->setAlignment(Qt::AlignCenter);
    c_.but_advanced = Named(new QPushButton(QStringLiteral("Advanced"), tab), name("ButAdvanced"),
                            QRect(292, 349, 90, 25));
    // Stays disabled until UpdatePropertyTab runs with enabled set.
    c_.but_advanced->setEnabled(false);
  }

  PropertyTabControls& c_;
  QString prefix_;
  PopupMenu* menu_;
};

}  // namespace

// Finds the row by either of its pickers. The range pickers belong to no row and give null. The
// result points into rows, so it is valid as long as that vector is neither changed nor destroyed.
const DateRowControls* PropertyTabControls::rowOf(const QWidget* picker) const {
  for (const DateRowControls& candidate : rows) {
    if (candidate.date == picker || candidate.time == picker) return &candidate;
  }
  return nullptr;
}

const DateRowControls* PropertyTabControls::row(RowId id) const {
  for (const DateRowControls& candidate : rows) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

// The photo page is left out when it is null; the other pages are taken as built, so this must not
// be called on a struct that BuildPropertyTab has not filled.
std::vector<QWidget*> PropertyTabControls::subPages() const {
  std::vector<QWidget*> pages{page_general};
  if (page_picture) pages.push_back(page_picture);
  for (QWidget* page : {page_offset, page_limit, page_random, page_mask}) pages.push_back(page);
  return pages;
}

PropertyTabControls BuildPropertyTab(QWidget* tab, bool is_file, PopupMenu* menu) {
  PropertyTabControls controls;
  controls.is_file = is_file;
  Builder(controls, is_file, menu).build(tab);
  return controls;
}

}  // namespace stampwise::ui

#pragma once
// The controls of one property tab (Folder Properties or File Properties), built under the
// component names of their prefix (FO_ or FI_).
#include <QString>
#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace stampwise::ui {

class CodeComboBox;
class DateTimePicker;
class HintLabel;
class ImageButton;
class PageControl;
class PopupMenu;
class TriStateCheckBox;

enum class RowId { Created, Modified, Accessed, Photo };

struct DateRowControls {
  RowId id;
  QLabel* label;
  DateTimePicker* date;
  DateTimePicker* time;
  CodeComboBox* list;
  ImageButton* toggle;
};

// Order of the six attribute boxes, mask boxes and offset fields throughout the window.
enum AttributeIndex { kReadOnly, kHidden, kArchive, kSystem, kCompress, kIndex };
enum PartIndex { kDay, kMonth, kYear, kHour, kMinute, kSecond };
// Order of the range pickers of the Limit and Randomize pages.
enum RangeIndex { kDateMin, kTimeMin, kDateMax, kTimeMax };

struct PropertyTabControls {
  bool is_file = false;
  QWidget* tab = nullptr;
  HintLabel* selected = nullptr;
  ImageButton* but_attributes = nullptr;
  ImageButton* but_date_time = nullptr;
  std::array<TriStateCheckBox*, 6> attributes{};
  QLabel* name_label = nullptr;
  CodeComboBox* name_list = nullptr;
  QCheckBox* date_time = nullptr;
  QWidget* panel = nullptr;
  PageControl* selector = nullptr;
  QCheckBox* sub_dir = nullptr;  // folder tab only
  QLabel* config = nullptr;
  QPushButton* but_advanced = nullptr;

  QWidget* page_general = nullptr;
  QWidget* page_picture = nullptr;  // file tab only
  QWidget* page_offset = nullptr;
  QWidget* page_limit = nullptr;
  QWidget* page_random = nullptr;
  QWidget* page_mask = nullptr;

  std::vector<DateRowControls> rows;
  std::vector<QLabel*> row_hints;
  // The pattern for dates in names, used by the rows that take the date from the file name.
  QLabel* date_pattern_label = nullptr;
  QLineEdit* date_pattern = nullptr;
  std::array<QLineEdit*, 6> offsets{};
  QCheckBox* limit = nullptr;
  std::array<DateTimePicker*, 4> limit_pickers{};
  std::array<QCheckBox*, 2> forces{};  // lower bound, upper bound
  std::array<DateTimePicker*, 4> random_pickers{};
  QCheckBox* random_strict = nullptr;
  std::array<QCheckBox*, 6> masks{};

  const DateRowControls* rowOf(const QWidget* picker) const;
  [[nodiscard]] const DateRowControls* row(RowId id) const;
  // The pages below the selector, whose controls the tab rules enable together.
  [[nodiscard]] std::vector<QWidget*> subPages() const;
};

// Builds the tab's controls on `tab`; the row pickers get `menu` as their pop-up menu.
PropertyTabControls BuildPropertyTab(QWidget* tab, bool is_file, PopupMenu* menu);

}  // namespace stampwise::ui

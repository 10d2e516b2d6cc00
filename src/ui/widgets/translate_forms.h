#pragma once
// Replaces the texts of a window's components from the window's section of the language file.
// Keys, compared without regard to letter case, for window W and component C (its objectName):
//   W.Caption            the window title (when not empty)
//   W.C.Caption          button or label text, group title, tab text of a page, menu item text
//   W.C.Hint             tool tip
//   W.C.lines[i]         line i of a multi-line text box (an empty value empties the line)
//   W.C.items[i]         item i of a combo box or of a group of radio buttons
//   W.C.Column[i].Caption  header of column i of a table or tree view
// Only existing lines, items and columns change; empty values are never applied otherwise.
#include <QHash>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QObject;
class QWidget;

namespace stampwise::ui {

class TranslationSection {
 public:
  TranslationSection() = default;
  explicit TranslationSection(const std::vector<std::pair<std::u16string, std::u16string>>& pairs);

  // The first of two identical keys wins.
  void add(const QString& key, const QString& value);
  [[nodiscard]] std::optional<QString> find(const QString& key) const;
  [[nodiscard]] bool empty() const { return values_.isEmpty(); }

 private:
  QHash<QString, QString> values_;
};

// Sets "Caption" or "Hint" of a component that has such a text; does nothing otherwise and
// never applies an empty text.
void SetStringProperty(QObject& component, const QString& property, const QString& text);

void TranslateForms(QWidget& window, const TranslationSection& section);
// With the section of the loaded language file named after the window's objectName; does
// nothing when there is no language file.
void TranslateForms(QWidget& window);

}  // namespace stampwise::ui

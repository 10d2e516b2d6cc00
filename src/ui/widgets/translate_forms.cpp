/*
 * Looks up texts by keys made of window and component names and writes those it finds into the
 * live objects. The overload that takes only a window fetches its section from the language file
 * and passes it to the other, which walks the window's descendants. Each named component goes
 * through the caption, hint, line, item and column steps, where casts decide what applies, so a
 * key that does not suit the component has no effect. Object names must therefore be set before
 * the call.
 */
#include "ui/widgets/translate_forms.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>

#include "lang/language_file.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {
namespace {

// add() and find() both fold through here, so "Main.ButOK.Caption" and "main.butok.caption" meet
// in one entry.
QString Folded(const QString& key) { return key.toCaseFolded(); }

// A page of a tab widget sits in the widget's internal stack.
QTabWidget* OwningTabWidget(QWidget& page) {
  // The tab widget is thus the page's grandparent. The result is null for any other widget, a page
  // of a plain QStackedWidget included.
  auto* stack = qobject_cast<QStackedWidget*>(page.parentWidget());
  return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

// Buttons, labels and group boxes are widgets too, so the general QWidget branch must come after
// them; placed first, it would treat them as tab pages. Returns false when the component has no
// place for a caption.
bool SetCaption(QObject& component, const QString& text) {
  if (auto* button = qobject_cast<QAbstractButton*>(&component)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(&component)) {
    label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(&component)) {
    group->setTitle(text);
  } else if (auto* action = qobject_cast<QAction*>(&component)) {
    action->setText(text);
  } else if (auto* widget = qobject_cast<QWidget*>(&component)) {
    QTabWidget* tabs = OwningTabWidget(*widget);
    if (tabs == nullptr) return false;
    tabs->setTabText(tabs->indexOf(widget), text);
  } else {
    return false;
  }
  return true;
}

bool SetHint(QObject& component, const QString& text) {
  if (auto* widget = qobject_cast<QWidget*>(&component)) {
    widget->setToolTip(text);
  } else if (auto* action = qobject_cast<QAction*>(&component)) {
    action->setToolTip(text);
  } else {
    return false;
  }
  return true;
}

// QPlainTextEdit does not derive from QTextEdit, so each needs its own cast.
QTextDocument* MemoDocument(QObject& component) {
  if (auto* rich = qobject_cast<QTextEdit*>(&component)) return rich->document();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(&component)) return plain->document();
  return nullptr;
}

// The empty block after a final line break, or of an empty document, is no line of the text.
int LineCount(const QTextDocument& document) {
  // "a\nb\n" makes three blocks but counts as two lines; an empty document has one block and
  // counts as none.
  const int blocks = document.blockCount();
  return document.lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void TranslateLines(QTextDocument& document, const QString& prefix,
                    const TranslationSection& section) {
  // "fsdef" stands for a key that is absent, so a line translated to it stays as it is.
  const QString kUnchanged = QStringLiteral("fsdef");
  const int lines = LineCount(document);
  for (int i = 0; i < lines; ++i) {
    // Uses find() and not NonEmpty(), because an empty value is a valid translation of a line.
    const QString value =
        section.find(prefix + QStringLiteral("lines[%1]").arg(i)).value_or(kUnchanged);
    if (value == kUnchanged) continue;
    const QTextBlock block = document.findBlockByNumber(i);
    QTextCursor cursor(block);
    // The selection stops before the block separator, so replacing it does not join this line to
    // the next.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(value);
  }
}

// Gives one answer for an absent key and an empty value, so the callers need a single test to
// leave a text alone.
std::optional<QString> NonEmpty(const TranslationSection& section, const QString& key) {
  std::optional<QString> value = section.find(key);
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}

void TranslateItems(QObject& component, const QString& prefix, const TranslationSection& section) {
  auto item_key = [&prefix](int i) { return prefix + QStringLiteral("items[%1]").arg(i); };
  if (auto* combo = qobject_cast<QComboBox*>(&component)) {
    for (int i = 0; i < combo->count(); ++i) {
      if (auto value = NonEmpty(section, item_key(i))) combo->setItemText(i, *value);
    }
  }
  if (auto* group = qobject_cast<QGroupBox*>(&component)) {
    // Radio buttons of a nested group box stay out of the count; i follows the order of the
    // group's children.
    const auto radios = group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < radios.size(); ++i) {
      if (auto value = NonEmpty(section, item_key(i))) radios[i]->setText(*value);
    }
  }
}

void TranslateColumns(QObject& component, const QString& prefix,
                      const TranslationSection& section) {
  auto* view = qobject_cast<QAbstractItemView*>(&component);
  if (view == nullptr || view->model() == nullptr) return;
  // A QListView passes the first cast but has no column headers, so it stops here.
  if (qobject_cast<QTableView*>(view) == nullptr && qobject_cast<QTreeView*>(view) == nullptr)
    return;
  QAbstractItemModel& model = *view->model();
  for (int i = 0; i < model.columnCount(); ++i) {
    if (auto value = NonEmpty(section, prefix + QStringLiteral("Column[%1].Caption").arg(i))) {
      // The caption goes into the model, so views that share it show the same header. It takes
      // effect only where the model's setHeaderData() stores it, which the QAbstractItemModel
      // default does not.
      model.setHeaderData(i, Qt::Horizontal, *value);
    }
  }
}

}  // namespace

TranslationSection::TranslationSection(
    const std::vector<std::pair<std::u16string, std::u16string>>& pairs) {
  for (const auto& [key, value] : pairs) add(ToQString(key), ToQString(value));
}

void TranslationSection::add(const QString& key, const QString& value) {
  const QString folded = Folded(key);
  // insert() would replace an earlier value, so the check is what lets the first key win.
  if (!values_.contains(folded)) values_.insert(folded, value);
}

// An absent key gives nullopt, while an empty value is returned as it is; TranslateLines() depends
// on the difference.
std::optional<QString> TranslationSection::find(const QString& key) const {
  const auto found = values_.constFind(Folded(key));
  if (found == values_.constEnd()) return std::nullopt;
  return *found;
}

void SetStringProperty(QObject& component, const QString& property, const QString& text) {
  if (text.isEmpty()) return;
  if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
    // The result is dropped: a component without a caption is passed over silently.
    SetCaption(component, text);
  } else if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
    SetHint(component, text);
  }
}

void TranslateForms(QWidget& window, const TranslationSection& section) {
  const QString window_name = window.objectName();
  if (auto title = NonEmpty(section, window_name + QStringLiteral(".Caption")))
    window.setWindowTitle(*title);
  // Searches for QObject and not QWidget, as menu actions are no widgets; the search goes down
  // through all levels.
  for (QObject* component : window.findChildren<QObject*>()) {
    const QString name = component->objectName();
    if (name.isEmpty()) continue;
    // Window "Main" and component "ButOK" give "Main.ButOK.", to which each step adds its own
    // ending.
    const QString prefix = window_name + QLatin1Char('.') + name + QLatin1Char('.');
    if (auto caption = NonEmpty(section, prefix + QStringLiteral("Caption"))) {
      SetStringProperty(*component, QStringLiteral("Caption"), *caption);
    }
    if (auto hint = NonEmpty(section, prefix + QStringLiteral("Hint"))) {
      SetStringProperty(*component, QStringLiteral("Hint"), *hint);
    }
    if (QTextDocument* document = MemoDocument(*component))
      TranslateLines(*document, prefix, section);
    TranslateItems(*component, prefix, section);
    TranslateColumns(*component, prefix, section);
  }
}

void TranslateForms(QWidget& window) {
  const LanguageDocument* file = LanguageFile();
  if (file == nullptr) return;
  TranslateForms(window, TranslationSection(file->Section(ToU16(window.objectName()))));
}

}  // namespace stampwise::ui

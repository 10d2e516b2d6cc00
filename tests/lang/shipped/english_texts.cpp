/*
 * Collects the program's texts by building the real windows and reading their components back
 * through Qt. EnglishTexts clears the language file, rebuilds the choice lists, copies the message
 * catalogue and then hands its windows to WindowTexts, which walks the named descendants. A set of
 * small readers returns one kind of text each and gives an empty result for a component it does
 * not handle. Empty texts are dropped in a single place, so the walk itself needs no type checks.
 * LanguageFileText then joins the sections into one UTF-8 text.
 */
#include "english_texts.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeView>

#include "lang/language_file.h"
#include "lang/messages.h"
#include "model/choice_lists.h"
#include "model/constants.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "ui/filter_dialogs/file_filter_dialog.h"
#include "ui/filter_dialogs/folder_filter_dialog.h"
#include "ui/main_window/confirmation_dialog.h"
#include "ui/main_window/main_window.h"
#include "ui/report_window/report_window.h"
#include "ui/report_window/undo_question.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::testing {
namespace {

using ui::ToQString;
using ui::ToU16;

// The caption kinds the translation sets, in its order of preference.
QString Caption(QObject& component) {
  if (auto* button = qobject_cast<QAbstractButton*>(&component)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(&component)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(&component)) return group->title();
  if (auto* action = qobject_cast<QAction*>(&component)) return action->text();
  // Must stay the last test: buttons, labels and group boxes are widgets too and would end here
  // without their own captions.
  if (auto* page = qobject_cast<QWidget*>(&component)) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. It also owns the tab text, which the page itself does not know. A page of a
    // plain stack finds no tab widget and has no caption.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs != nullptr) return tabs->tabText(tabs->indexOf(page));
  }
  return {};
}

QString Hint(QObject& component) {
  if (auto* widget = qobject_cast<QWidget*>(&component)) return widget->toolTip();
  if (auto* action = qobject_cast<QAction*>(&component)) {
    // Without a hint of its own an action answers with its caption.
    QString caption = action->text();
    // The ampersand is removed from the local copy only: "&Open" is compared as "Open", the hint
    // Qt derives from it.
    if (action->toolTip() == caption.remove(QLatin1Char('&'))) return {};
    return action->toolTip();
  }
  return {};
}

// A dialog owned by the main window is a window of its own, with its own section; its pop-up
// menus are not.
bool InOtherWindow(const QObject& component, const QWidget& window) {
  // The walk starts at the parent, so a dialog does not count as lying in another window itself,
  // but everything inside it does. This matters for the main window, whose descendants include the
  // dialogs created with it as parent.
  for (const QObject* above = component.parent(); above != nullptr && above != &window;
       above = above->parent()) {
    // Ancestors that are not widgets give null here and are passed over.
    const auto* widget = qobject_cast<const QWidget*>(above);
    if (widget != nullptr && widget->isWindow() && qobject_cast<const QMenu*>(widget) == nullptr)
      return true;
  }
  return false;
}

// Names rather than words: the program's title (which it sets again itself) and the maker's
// address, which the build chooses.
bool IsName(const QString& key) {
  static const QStringList kNames = {QStringLiteral("MN_Form.Caption"),
                                     QStringLiteral("MN_Form.AB_Title.Caption"),
                                     QStringLiteral("MN_Form.AB_WebValue.Caption")};
  return kNames.contains(key);
}

QStringList MemoLines(QObject& component) {
  const QTextDocument* document = nullptr;
  // The two editors are unrelated classes, so each needs its own cast; for other components the
  // document stays null and the list empty.
  if (auto* rich = qobject_cast<QTextEdit*>(&component)) document = rich->document();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(&component)) document = plain->document();
  QStringList lines;
  if (document == nullptr) return lines;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    lines << block.text();
  // Text that ends in a line break has an empty last block, which is not a line of its own:
  // "a\nb\n" gives two lines. An empty document consists of one empty block and so gives none.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QStringList Items(QObject& component) {
  QStringList items;
  if (auto* combo = qobject_cast<QComboBox*>(&component)) {
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  }
  if (auto* group = qobject_cast<QGroupBox*>(&component)) {
    // Only direct children count, so the radio buttons of a nested group box are listed under that
    // box alone. Their child order decides the index in the key.
    for (auto* radio : group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
      items << radio->text();
  }
  return items;
}

QStringList Columns(QObject& component) {
  QStringList columns;
  auto* view = qobject_cast<QAbstractItemView*>(&component);
  if (view == nullptr || view->model() == nullptr) return columns;
  // List views and the header views inside tables and trees are item views with a model as well;
  // without this test their columns would be reported too.
  if (qobject_cast<QTableView*>(view) == nullptr && qobject_cast<QTreeView*>(view) == nullptr)
    return columns;
  for (int i = 0; i < view->model()->columnCount(); ++i)
    columns << view->model()->headerData(i, Qt::Horizontal).toString();
  return columns;
}

void Add(std::vector<TextEntry>& entries, const QString& key, const QString& text) {
  if (!text.isEmpty() && !IsName(key)) entries.push_back({ToU16(key), ToU16(text)});
}

void AddAll(std::vector<TextEntry>& entries, const QString& prefix, const QString& pattern,
            const QStringList& texts) {
  // The index counts the empty texts although Add drops them, so a key keeps its true position:
  // "a", "", "c" gives lines[0] and lines[2].
  for (int i = 0; i < texts.size(); ++i) Add(entries, prefix + pattern.arg(i), texts[i]);
}

TextSection Section(QWidget& window) { return {ToU16(window.objectName()), WindowTexts(window)}; }

}  // namespace

std::vector<TextEntry> WindowTexts(QWidget& window) {
  std::vector<TextEntry> entries;
  const QString name = window.objectName();
  Add(entries, name + QStringLiteral(".Caption"), window.windowTitle());
  // The search is recursive and also finds objects that are not widgets, such as actions. A
  // component without a name is skipped because no key could address it.
  for (QObject* component : window.findChildren<QObject*>()) {
    if (component->objectName().isEmpty() || InOtherWindow(*component, window)) continue;
    const QString prefix = name + QLatin1Char('.') + component->objectName() + QLatin1Char('.');
    Add(entries, prefix + QStringLiteral("Caption"), Caption(*component));
    Add(entries, prefix + QStringLiteral("Hint"), Hint(*component));
    AddAll(entries, prefix, QStringLiteral("lines[%1]"), MemoLines(*component));
    AddAll(entries, prefix, QStringLiteral("items[%1]"), Items(*component));
    AddAll(entries, prefix, QStringLiteral("Column[%1].Caption"), Columns(*component));
  }
  return entries;
}

std::vector<TextSection> EnglishTexts() {
  // The choice lists the filter dialogs copy must hold their defaults.
  SetLanguageFile(std::nullopt);
  // A constant takes the place of the clock here, before any window is built.
  SetStartTime(EarliestDate);
  BuildChoiceLists();
  TextSection misc{u"Misc", {}};
  for (const MessageDefault& message : MessageCatalog())
    misc.entries.push_back({std::u16string(message.key), std::u16string(message.text)});

  // The order of these declarations matters. Locals are destroyed in reverse, so the windows go
  // before the data they refer to, and a dialog goes before the window that is its parent;
  // otherwise the parent would delete a child that lives on the stack.
  TData root;
  ui::TMN_Form main_window(root);
  ui::TFIF_Form file_filter(root, &main_window);
  ui::TFOF_Form folder_filter(root, &main_window);
  ui::TREP_Form report_window(root);
  ui::TCFM_Form confirmation(root, &main_window);
  ui::TUND_Form undo_question(&report_window);
  return {misc,
          Section(main_window),
          Section(file_filter),
          Section(folder_filter),
          Section(report_window),
          Section(confirmation),
          Section(undo_question)};
}

std::string LanguageFileText(const std::vector<TextSection>& sections) {
  std::u16string text;
  for (const TextSection& section : sections) {
    // An entry with key MSG_GLUnitKBytes and text KBytes becomes the line MSG_GLUnitKBytes=KBytes;
    // a blank line ends the section.
    text += u"[" + section.name + u"]\n";
    for (const TextEntry& entry : section.entries) text += entry.key + u"=" + entry.text + u"\n";
    text += u"\n";
  }
  return ToUtf8(text);
}

}  // namespace stampwise::testing

/*
 * An editable, sorted list of exception names with a context menu, keyboard shortcuts and a drop
 * target for files. Menu items and shortcuts share the same QAction objects, so both end in the
 * same slots. Rows are ExceptionItem objects, which carry the sort order and the editable flag.
 * Dropped paths are not added here but passed on through pathsDropped, so the receiver of that
 * signal decides what becomes of them.
 */
#include "ui/filter_dialogs/exception_list.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>

#include "ui/widgets/popup_menu.h"

namespace stampwise::ui {
namespace {

constexpr int kColumnWidth = 340;

// Items sort by their text without regard to case, as the file manager shows names.
class ExceptionItem : public QTreeWidgetItem {
 public:
  explicit ExceptionItem(const QString& text) {
    setText(0, text);
    setFlags(flags() | Qt::ItemIsEditable);
  }
  // Names that differ only in case are ordered by the exact comparison, so "A.txt" comes before
  // "a.txt" and the order does not depend on insertion.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int folded = text(0).compare(other.text(0), Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : text(0) < other.text(0);
  }
};

// Without marks, "C&lear all" becomes "Clear all".
QString Unmarked(const QString& caption, bool marked) {
  return marked ? caption : QString(caption).remove(QLatin1Char('&'));
}

}  // namespace

ExceptionList::ExceptionList(const QString& prefix, bool marked_captions, QString new_item_text,
                             QWidget* parent)
    : QTreeWidget(parent), new_item_text_(std::move(new_item_text)) {
  setObjectName(prefix + QStringLiteral("NameList"));
  setColumnCount(1);
  setHeaderLabels({QStringLiteral("Exception")});
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setSortingEnabled(true);
  sortByColumn(0, Qt::AscendingOrder);
  // Enabling sorting makes the header clickable again; the order is fixed, so clicks are ignored.
  header()->setSectionsClickable(false);
  header()->setSortIndicatorShown(false);
  header()->resizeSection(0, kColumnWidth);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  // Rows cannot be dragged out or moved about; the list only receives.
  setDragDropMode(QAbstractItemView::DropOnly);

  menu_ = new PopupMenu(this);
  menu_->setObjectName(prefix + QStringLiteral("Menu"));
  add_ = AddAction(prefix + QStringLiteral("MenuAdd"),
                   Unmarked(QStringLiteral("&Add"), marked_captions), QKeySequence(Qt::Key_Insert));
  delete_ =
      AddAction(prefix + QStringLiteral("MenuDelete"),
                Unmarked(QStringLiteral("&Delete"), marked_captions), QKeySequence(Qt::Key_Delete));
  rename_ =
      AddAction(prefix + QStringLiteral("MenuRename"),
                Unmarked(QStringLiteral("&Rename"), marked_captions), QKeySequence(Qt::Key_F2));
  menu_->addNamedSeparator(prefix + QStringLiteral("MenuSeparator1"));
  select_all_ = AddAction(prefix + QStringLiteral("MenuSelectAll"),
                          Unmarked(QStringLiteral("&Select all"), marked_captions),
                          QKeySequence(Qt::CTRL | Qt::Key_A));
  menu_->addNamedSeparator(prefix + QStringLiteral("MenuSeparator2"));
  clear_all_ = AddAction(prefix + QStringLiteral("MenuClearAll"),
                         Unmarked(QStringLiteral("C&lear all"), marked_captions), QKeySequence());

  connect(add_, &QAction::triggered, this, &ExceptionList::Add);
  connect(delete_, &QAction::triggered, this, &ExceptionList::DeleteSelected);
  connect(rename_, &QAction::triggered, this, &ExceptionList::RenameSelected);
  connect(select_all_, &QAction::triggered, this, &ExceptionList::SelectAll);
  connect(clear_all_, &QAction::triggered, this, &ExceptionList::ClearAll);
  // The enabled states depend on the selection and the row count, so they are worked out afresh
  // for each popup.
  connect(menu_, &PopupMenu::aboutToPopupFor, this, [this] { UI_UpdatePopup(); });
}

QAction* ExceptionList::AddAction(const QString& name, const QString& caption,
                                  const QKeySequence& shortcut) {
  QAction* action = menu_->addNamedItem(name, caption);
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    // Only while the list itself has the focus, so an in-place editor keeps its own keys.
    action->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut works only for a widget that holds the action, so the list needs it
    // besides the menu. An action without a shortcut, such as Clear all, stays in the menu alone.
    addAction(action);
  }
  return action;
}

void ExceptionList::Add() {
  // While a row still carries the placeholder text, in whatever case, no second one is made.
  if (Contains(new_item_text_)) return;
  auto* item = new ExceptionItem(new_item_text_);
  // The item must belong to the tree before it can be made current or edited. Sorting may move the
  // row, but the pointer stays valid.
  addTopLevelItem(item);
  clearSelection();
  setCurrentItem(item);
  editItem(item, 0);
}

// Deleting a QTreeWidgetItem also takes it out of its tree; selectedItems returns a separate list,
// so the loop is not disturbed by that.
void ExceptionList::DeleteSelected() { qDeleteAll(selectedItems()); }

void ExceptionList::RenameSelected() {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  // The shortcut can arrive with no row or several rows selected, and then nothing happens.
  if (selected.size() == 1) editItem(selected.front(), 0);
}

void ExceptionList::SelectAll() { selectAll(); }

void ExceptionList::ClearAll() { clear(); }

void ExceptionList::UI_UpdatePopup() {
  const qsizetype selected = selectedItems().size();
  const bool has_items = topLevelItemCount() > 0;
  add_->setEnabled(true);
  rename_->setEnabled(selected == 1);
  delete_->setEnabled(selected >= 1);
  select_all_->setEnabled(has_items);
  clear_all_->setEnabled(has_items);
}

// Compares whole texts without regard to case: "Thumbs.db" matches "THUMBS.DB" but not "Thumbs".
bool ExceptionList::Contains(const QString& text) const {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (topLevelItem(i)->text(0).compare(text, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Returns false and leaves the list as it was when the name is already there.
bool ExceptionList::AddUnique(const QString& text) {
  if (Contains(text)) return false;
  AddItem(text);
  return true;
}

// Makes no check for duplicates; callers that need one use AddUnique.
void ExceptionList::AddItem(const QString& text) { addTopLevelItem(new ExceptionItem(text)); }

// Follows the row order, which is the sorted one and not the order of insertion.
QStringList ExceptionList::Texts() const {
  QStringList texts;
  for (int i = 0; i < topLevelItemCount(); ++i) texts.push_back(topLevelItem(i)->text(0));
  return texts;
}

void ExceptionList::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

// Needed beside dragEnterEvent, because the item view's own handler judges each move by the
// model's data types and could refuse the files.
void ExceptionList::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void ExceptionList::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Web links pass the drag checks, which ask only for URLs, and are sorted out here; a drop of
    // nothing else emits no signal.
    if (url.isLocalFile()) paths.push_back(url.toLocalFile());
  }
  event->acceptProposedAction();
  if (!paths.isEmpty()) emit pathsDropped(paths);
}

void ExceptionList::contextMenuEvent(QContextMenuEvent* event) {
  menu_->popupFor(this, event->globalPos());
}

}  // namespace stampwise::ui

#pragma once
// The exception list of a filter dialog: one "Exception" column, items kept sorted by their text,
// several selectable at once, edited in place, with a pop-up menu of actions that also answer
// to their shortcuts, and files dropped from the file manager.
#include <QStringList>
#include <QTreeWidget>

class QAction;

namespace stampwise::ui {

class PopupMenu;

class ExceptionList : public QTreeWidget {
  Q_OBJECT

 public:
  // prefix: the dialog's component prefix ("FIF_"); marked_captions: captions with their
  // accelerator marks; new_item_text: the text of an added item.
  ExceptionList(const QString& prefix, bool marked_captions, QString new_item_text,
                QWidget* parent = nullptr);

  void Add();
  void DeleteSelected();
  void RenameSelected();
  void SelectAll();
  void ClearAll();
  // The pop-up menu's opening handler: enables the actions for the list as it stands.
  void UI_UpdatePopup();

  // Adds an item unless one with the same text, compared without regard to case, exists.
  bool AddUnique(const QString& text);
  void AddItem(const QString& text);
  [[nodiscard]] bool Contains(const QString& text) const;
  // The item texts in the list's (sorted) order.
  [[nodiscard]] QStringList Texts() const;

  [[nodiscard]] PopupMenu& Menu() const { return *menu_; }

 signals:
  // Paths of files and folders dropped on the list, in their order.
  void pathsDropped(const QStringList& paths);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& shortcut);

  QString new_item_text_;
  PopupMenu* menu_ = nullptr;
  QAction* add_ = nullptr;
  QAction* delete_ = nullptr;
  QAction* rename_ = nullptr;
  QAction* select_all_ = nullptr;
  QAction* clear_all_ = nullptr;
};

}  // namespace stampwise::ui

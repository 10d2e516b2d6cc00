/*
 * Holds the translation and placement steps that secondary windows share, leaving the parsing and
 * fitting of a placement to the model code. The windows call these from their show and hide
 * handlers.
 */
#include "ui/widgets/dialog_common.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "lang/language_file.h"
#include "model/placement.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/translate_forms.h"

namespace stampwise::ui {

void TranslateWindow(QWidget& window) {
  const LanguageDocument* file = LanguageFile();
  if (file == nullptr) return;
  // The object name selects the section, so a window must have it set before it is first shown.
  TranslateForms(window, TranslationSection(file->Section(ToU16(window.objectName()))));
}

void RestoreWindowPlacement(QWidget& window, const std::u16string& stored, bool with_size) {
  const QScreen* screen =
      window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  const QRect desktop =
      screen != nullptr ? screen->virtualGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  // Placement runs top, left, width, height, so y comes before x, as it does in
  // WindowPlacementText().
  const Placement current{window.y(), window.x(), window.width(), window.height()};
  const Placement placed = RestorePlacement(ParsePlacement(stored), current, with_size,
                                            desktop.width(), desktop.height());
  if (with_size) window.resize(placed.width, placed.height);
  window.move(placed.left, placed.top);
}

std::u16string WindowPlacementText(const QWidget& window, bool with_size) {
  return FormatPlacement(window.y(), window.x(), with_size ? window.width() : 0,
                         with_size ? window.height() : 0);
}

void CentreOver(QWidget& window, const QWidget* owner) {
  if (owner == nullptr) return;
  const QRect frame = owner->frameGeometry();
  // With the owner's centre at (500, 400), a window of 300 by 200 moves to (350, 300).
  window.move(frame.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace stampwise::ui

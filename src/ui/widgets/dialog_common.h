#pragma once
// Steps every secondary window of the program takes when it is shown and closed: translation
// from its section of the language file, and restoring and keeping its placement.
#include <string>

class QWidget;

namespace stampwise::ui {

// Applies the section named after the window's component name, when a language file is loaded.
void TranslateWindow(QWidget& window);

// Moves (and with with_size resizes) the window to a stored placement text, pulled back onto
// the desktop; zero parts keep the window's current values.
void RestoreWindowPlacement(QWidget& window, const std::u16string& stored, bool with_size);
// The placement text of the window: top, left, and width and height or zeros.
std::u16string WindowPlacementText(const QWidget& window, bool with_size);

// Centres a window over another one (the designed position of the dialogs).
void CentreOver(QWidget& window, const QWidget* owner);

}  // namespace stampwise::ui

#pragma once
// Widths for wrapped texts whose lines break only where the text has a space: word wrap may
// also break after a slash or a hyphen ("file/" | "folder"), which reads badly.
#include <QString>

class QFont;

namespace stampwise::ui {

// The narrowest width from `preferred` up whose lines all end at a space; the single-line
// width when no such width is narrower.
int WidthBreakingAtSpaces(const QString& text, const QFont& font, int preferred);

// Whether the text, wrapped at words to `width`, breaks only at spaces.
bool BreaksOnlyAtSpaces(const QString& text, const QFont& font, int width);

}  // namespace stampwise::ui

/*
 * Lays the text out off screen at a trial width and checks how each line ends; the width search
 * repeats this with wider lines.
 */
#include "ui/widgets/text_wrap.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace stampwise::ui {

bool BreaksOnlyAtSpaces(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  bool at_spaces = true;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    const int end = line.textStart() + line.textLength();
    // The last line ends the text and is no break. Elsewhere a line includes its trailing space,
    // so that is its last character.
    if (end < text.size() && !text.at(end - 1).isSpace()) at_spaces = false;
  }
  layout.endLayout();
  return at_spaces;
}

int WidthBreakingAtSpaces(const QString& text, const QFont& font, int preferred) {
  const int single_line = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
  // A few pixels at a time: the next break at a space is at most a word away.
  constexpr int kStep = 4;
  // From 350 with a single line of 500 it tries 350, 354 and so on up to 498. A text that fits in
  // preferred skips the loop.
  for (int width = preferred; width < single_line; width += kStep) {
    if (BreaksOnlyAtSpaces(text, font, width)) return width;
  }
  return single_line;
}

}  // namespace stampwise::ui

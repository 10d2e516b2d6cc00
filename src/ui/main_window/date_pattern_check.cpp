/*
 * Builds a NameDatePattern just to see whether its constructor throws, and turns the exception's
 * UTF-8 text into the answer.
 */
#include "ui/main_window/date_pattern_check.h"

#include "engine/date_shape.h"
#include "engine/name_date_pattern.h"

namespace stampwise::ui {

QString DatePatternError(const std::u16string& pattern) {
  if (pattern.empty()) return {};
  try {
    const NameDatePattern parsed(pattern);
  } catch (const EInvalidDatePattern& error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

}  // namespace stampwise::ui

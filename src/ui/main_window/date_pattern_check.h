#pragma once
// The check of a tab's pattern for dates in names, before a run and when its field is left.
#include <QString>
#include <string>

namespace stampwise::ui {

// Why the pattern is refused; empty when it is valid or empty (the built-in layouts alone).
[[nodiscard]] QString DatePatternError(const std::u16string& pattern);

}  // namespace stampwise::ui

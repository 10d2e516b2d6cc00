/*
 * Reads and edits a list of names in memory, where ForEachLine hands its visitor each line with
 * and without the newline, so that names are compared bare while untouched lines are copied byte
 * for byte.
 */
#include "platform/posix/hidden_list.h"

namespace stampwise::platform::posix {

namespace {

// Calls visit(line, with_end) for every line, its '\n' apart; a last line without one too.
template <class Visit>
void ForEachLine(std::string_view contents, Visit visit) {
  while (!contents.empty()) {
    const std::size_t end = contents.find('\n');
    if (end == std::string_view::npos) {
      // Equal views tell the visitor that this last line has no newline.
      visit(contents, contents);
      return;
    }
    visit(contents.substr(0, end), contents.substr(0, end + 1));
    contents.remove_prefix(end + 1);
  }
}

}  // namespace

HiddenNames ParseHiddenList(std::string_view contents) {
  HiddenNames names;
  ForEachLine(contents, [&](std::string_view line, std::string_view) {
    if (!line.empty()) names.emplace(line);
  });
  return names;
}

bool IsListableName(std::string_view name) {
  // A newline inside a name would split it into two entries.
  return !name.empty() && name.find('\n') == std::string_view::npos;
}

std::string EditHiddenList(std::string_view contents, const HiddenListEdit& edit) {
  using Kind = HiddenListEdit::Kind;
  std::string result;
  result.reserve(contents.size() + edit.name.size() + edit.new_name.size() + 2);
  bool listed = false;
  ForEachLine(contents, [&](std::string_view line, std::string_view with_end) {
    if (line != edit.name) {
      result.append(with_end);
      return;
    }
    listed = true;
    // Remove drops every matching line, not just the first.
    if (edit.kind == Kind::Remove) return;
    const bool ends_line = with_end.size() > line.size();
    result.append(edit.kind == Kind::Rename ? edit.new_name : edit.name);
    if (ends_line) result.push_back('\n');
  });
  if (edit.kind == Kind::Add && !listed) {
    // Without this, adding "b" to "a" would give "ab" instead of two lines.
    if (!result.empty() && result.back() != '\n') result.push_back('\n');
    result.append(edit.name).push_back('\n');
  }
  return result;
}

}  // namespace stampwise::platform::posix

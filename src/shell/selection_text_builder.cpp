/*
 * Turns a verb and a list of paths into the single text that SplitSelectionText takes apart again,
 * and makes a path absolute against a given folder. Each item is checked as it is appended, so a
 * bad path ends the build with an exception and no partial text reaches the caller.
 */
#include "shell/selection_text_builder.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "shell/shell.h"

namespace stampwise {

namespace {

constexpr char16_t kItemEnd = u'|';
constexpr char16_t kSeparator = u' ';

void AppendItem(std::u16string& text, const std::u16string& path) {
  if (path.empty()) throw SelectionError("An empty path cannot be handed over");
  if (path.find(kItemEnd) != std::u16string::npos) {
    throw SelectionError("The path \"" + ToUtf8(path) +
                         "\" contains a vertical bar (|) and cannot be handed over");
  }
  text += path;
  text += kItemEnd;
}

}  // namespace

std::u16string BuildSelectionText(int verb, const std::u16string& picked,
                                  const std::vector<std::u16string>& paths) {
  if (verb < 0 || verb > 2) throw SelectionError("The command must be 0, 1 or 2");
  std::u16string text;
  text += static_cast<char16_t>(u'0' + verb);
  text += kSeparator;
  // The picked path counts for verb 1 alone: picked "/a" with the paths "/a" and "/b" gives "1
  // /a|/a|/b|".
  if (verb == 1) AppendItem(text, picked);
  for (const auto& path : paths) AppendItem(text, path);
  return text;
}

std::u16string AbsolutePath(const std::u16string& path, const std::u16string& folder) {
  const char16_t delimiter = platform::PathDelimiter();
  const std::u16string joined = platform::RootPart(path).empty() ? folder + delimiter + path : path;
  const std::u16string root = platform::RootPart(joined);
  // The root without its closing delimiter; each component below brings its own.
  std::u16string result = root.empty() ? root : root.substr(0, root.size() - 1);
  const std::size_t root_length = result.size();
  std::size_t start = root.size();
  // With "/" as the root, "/a/./b//c" yields the components "a", ".", "b", "" and "c", and the
  // result is "/a/b/c".
  while (start <= joined.size()) {
    std::size_t end = start;
    while (end < joined.size() && !platform::IsPathDelimiter(joined[end])) ++end;
    const std::u16string_view component(joined.data() + start, end - start);
    if (!component.empty() && component != u".") {
      result += delimiter;
      result += component;
    }
    start = end + 1;
  }
  // When no component was kept, result still lacks the closing delimiter of the root, so the root
  // is returned whole instead.
  return result.size() == root_length ? (root.empty() ? std::u16string(1, delimiter) : root)
                                      : result;
}

}  // namespace stampwise

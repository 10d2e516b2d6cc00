/*
 * Produces the display texts for a selection: a path cut to fit a width and a size in several
 * units. ShortenPath splits the path once and then joins it again with fewer folders until the
 * caller's width function accepts it.
 */
#include "ui/main_window/selection_label_text.h"

#include <QStringList>

namespace stampwise::ui {
namespace {

bool IsDelimiter(QChar c) { return c == u'\\' || c == u'/'; }

struct SplitPath {
  QString drive;  // "C:", "\\server\share" or "" (a POSIX root)
  QChar delimiter;
  QStringList folders;
  QString name;
};

// Counts the characters before the first folder: 2 for "C:\a", and 14 for "\\server\share\x",
// where the second delimiter after the opening pair is at index 14.
qsizetype DriveLength(const QString& path) {
  if (path.size() >= 2 && path[1] == u':') return 2;
  if (path.size() >= 2 && IsDelimiter(path[0]) && IsDelimiter(path[1])) {
    // "\\server\share": up to the delimiter after the share name.
    qsizetype delimiters = 0;
    for (qsizetype i = 2; i < path.size(); ++i) {
      if (IsDelimiter(path[i]) && ++delimiters == 2) return i;
    }
    return path.size();
  }
  return 0;
}

SplitPath Split(const QString& path) {
  SplitPath split;
  const qsizetype drive_length = DriveLength(path);
  split.drive = path.left(drive_length);
  const QString rest = path.mid(drive_length);
  // One backslash after the drive makes it the delimiter for the whole path; a slash is used
  // otherwise.
  split.delimiter = rest.contains(u'\\') ? QChar(u'\\') : QChar(u'/');
  QStringList parts = rest.split(split.delimiter);
  // split() returns at least one part, so there is always a last one to take. For "C:\a\b\f.txt"
  // the parts are "", "a", "b" and "f.txt"; the empty one comes from the leading delimiter and is
  // dropped.
  split.name = parts.takeLast();
  if (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
  split.folders = parts;
  return split;
}

QString Join(const SplitPath& split, bool drive, bool ellipsis, qsizetype first_folder) {
  QString text = drive ? split.drive + split.delimiter : QString();
  if (ellipsis) text += QStringLiteral("...") + split.delimiter;
  for (qsizetype i = first_folder; i < split.folders.size(); ++i)
    text += split.folders[i] + split.delimiter;
  return text + split.name;
}

}  // namespace

QString ShortenPath(const QString& path, int max_width,
                    const std::function<int(const QString&)>& width_of) {
  if (width_of(path) <= max_width) return path;
  const SplitPath split = Split(path);
  if (split.folders.isEmpty()) return path;
  QString text = path;
  // "C:\a\b\f.txt" is tried as "C:\...\b\f.txt", then as "C:\...\f.txt".
  for (qsizetype removed = 1; removed <= split.folders.size(); ++removed) {
    text = Join(split, true, true, removed);
    if (width_of(text) <= max_width) return text;
  }
  // The last resort, "...\f.txt", is returned without measuring, so the result can still be wider
  // than max_width.
  return Join(split, false, true, split.folders.size());
}

QString SizeHintText(std::uint32_t bytes, const SizeWords& words) {
  QString text = QString::number(bytes) + u' ' + words.bytes;
  const std::pair<double, const QString*> units[] = {
      {1024.0, &words.kilobytes}, {1048576.0, &words.megabytes}, {1073741824.0, &words.gigabytes}};
  for (const auto& [divisor, word] : units) {
    const double quotient = bytes / divisor;
    // 200000 bytes give "200000 Bytes / 195.31 KB / 0.19 MB"; 100 bytes are 0.098 KB, so no larger
    // unit is added.
    if (quotient >= 0.1)
      text += QStringLiteral(" / ") + QString::number(quotient, 'f', 2) + u' ' + *word;
  }
  return text;
}

}  // namespace stampwise::ui

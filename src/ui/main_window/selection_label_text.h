#pragma once
// Texts of the selection labels: a path shortened to a width, and the size hint.
#include <QString>
#include <cstdint>
#include <functional>

namespace stampwise::ui {

// Shortens a path the way long paths are shortened for display: while it is wider than
// max_width, the first remaining folder after the drive gives way to "...", and with no folder
// left the drive goes as well. The last element is never shortened; a text without folders
// stays whole.
QString ShortenPath(const QString& path, int max_width,
                    const std::function<int(const QString&)>& width_of);

struct SizeWords {
  QString bytes = QStringLiteral("Bytes");
  QString kilobytes = QStringLiteral("KB");
  QString megabytes = QStringLiteral("MB");
  QString gigabytes = QStringLiteral("GB");
};

// "1536 Bytes / 1.50 KB": the byte count, then each larger unit whose value is at least 0.1.
QString SizeHintText(std::uint32_t bytes, const SizeWords& words);

}  // namespace stampwise::ui

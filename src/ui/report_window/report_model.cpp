/*
 * Stores report rows as indices into a pool of distinct texts and presents them to Qt as a flat
 * table. addRow interns each cell and appends its index without telling the view; flush later
 * announces the new rows. Until then rows() and cell() already cover them, while rowCount() and
 * data() do not.
 */
#include "ui/report_window/report_model.h"

#include <algorithm>
#include <cstring>

namespace stampwise::ui {
namespace {

constexpr std::size_t kChunkChars = std::size_t{64} * 1024;

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ReportModel::ReportModel(QStringList captions, QObject* parent)
    : QAbstractTableModel(parent), captions_(std::move(captions)) {
  // The empty text must be the first one interned, so that it gets index 0, which addRow uses for
  // missing cells.
  intern(u"");
}

int ReportModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : announced_rows_;
}

int ReportModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= announced_rows_) return {};
  return ToQString(
      cell(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column())));
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= captions_.size()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return captions_[section];
}

bool ReportModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                int role) {
  if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) ||
      section < 0 || section >= captions_.size()) {
    return false;
  }
  captions_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

void ReportModel::addRow(const std::vector<std::u16string_view>& cells) {
  const std::size_t columns = captions_.size();
  for (std::size_t column = 0; column < columns; ++column) {
    // Exactly one index per column is appended, because cell() and rows() compute positions from
    // the column count. With 5 columns and 3 cells the last two indices are 0.
    cells_.push_back(column < cells.size() ? intern(cells[column]) : 0);
  }
}

void ReportModel::clear() {
  beginResetModel();
  cells_.clear();
  cells_.shrink_to_fit();
  chunks_.clear();
  chunk_used_ = 0;
  chunk_size_ = 0;
  texts_.clear();
  ids_.clear();
  announced_rows_ = 0;
  // The pool is empty again, so index 0 has to be given back to the empty text before any row is
  // added.
  intern(u"");
  endResetModel();
}

// No range check is made. The view returned stays valid until clear() frees the chunks.
std::u16string_view ReportModel::cell(std::size_t row, std::size_t column) const {
  return texts_[cells_[row * captions_.size() + column]];
}

void ReportModel::flush() {
  const int total = static_cast<int>(rows());
  if (total == announced_rows_) return;
  // Qt expects the first and last new row, both inclusive, and the old row count until this call
  // is made, so announced_rows_ changes after it.
  beginInsertRows({}, announced_rows_, total - 1);
  announced_rows_ = total;
  endInsertRows();
}

std::uint32_t ReportModel::intern(std::u16string_view text) {
  if (const auto found = ids_.find(text); found != ids_.end()) return found->second;
  // A text is never split: if it does not fit, the rest of the chunk is left unused. One longer
  // than 65,536 characters gets a chunk of its own length.
  if (chunk_size_ - chunk_used_ < text.size()) {
    chunk_size_ = std::max(kChunkChars, text.size());
    chunks_.push_back(std::make_unique_for_overwrite<char16_t[]>(chunk_size_));
    chunk_used_ = 0;
  }
  // An empty text opens no chunk, so there may be none yet; the null pointer is then neither
  // copied to nor stored.
  char16_t* const place = chunks_.empty() ? nullptr : chunks_.back().get() + chunk_used_;
  if (!text.empty()) std::memcpy(place, text.data(), text.size() * sizeof(char16_t));
  chunk_used_ += text.size();
  const std::u16string_view stored(text.empty() ? u"" : place, text.size());
  const auto id = static_cast<std::uint32_t>(texts_.size());
  texts_.push_back(stored);
  // The key must be the stored view, as the characters behind the argument belong to the caller
  // and may vanish.
  ids_.emplace(stored, id);
  return id;
}

}  // namespace stampwise::ui

#pragma once
// The rows of a success list of the report window. Each distinct text is kept once and every
// cell is a 32-bit index into that pool, so a list of 100,000 rows whose folders, attributes and
// dates repeat stays small; the view asks for cells only as it paints them.
#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace stampwise::ui {

class ReportModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  ReportModel(QStringList captions, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role = Qt::EditRole) override;

  // Adds one row; cells beyond the column count are ignored, missing ones stay empty.
  void addRow(const std::vector<std::u16string_view>& cells);
  void clear();

  std::size_t rows() const { return cells_.size() / captions_.size(); }
  std::u16string_view cell(std::size_t row, std::size_t column) const;
  const QStringList& captions() const { return captions_; }

  // Rows are shown in batches: a run adds thousands per second and the view need not hear of
  // each one. flush() announces the rows added since the last flush.
  void flush();

 private:
  std::uint32_t intern(std::u16string_view text);

  QStringList captions_;
  std::vector<std::uint32_t> cells_;
  // Texts live in chunks that never move, so the views below stay valid as the pool grows.
  std::vector<std::unique_ptr<char16_t[]>> chunks_;
  std::size_t chunk_used_ = 0;
  std::size_t chunk_size_ = 0;
  std::vector<std::u16string_view> texts_;
  std::unordered_map<std::u16string_view, std::uint32_t> ids_;
  int announced_rows_ = 0;
};

}  // namespace stampwise::ui

#pragma once
// TShell: the selection text, split into items and analysed. TShellData: many attribute masks
// turned into one tri-state per attribute.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/records.h"

namespace stampwise {

struct TCurrent;

// A selection text that cannot be analysed; nothing of it was examined.
class SelectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A selection text split into its parts, in text order.
struct SelectionParts {
  std::int32_t verb = -1;
  std::u16string picked;  // verb 1 only
  TStringList items;
};

// Throws SelectionError for a text without a leading digit and for a verb-1 text whose picked
// path is empty or not closed by a bar. Text after the last bar is ignored, and empty items (two
// bars in a row) name nothing and are skipped.
SelectionParts SplitSelectionText(std::u16string_view text);

class TShellData {
 public:
  TCheckBoxState readonly = cbGrayed;
  TCheckBoxState Archive = cbGrayed;
  TCheckBoxState Hidden = cbGrayed;
  TCheckBoxState System = cbGrayed;
  TCheckBoxState Compress = cbGrayed;
  TCheckBoxState index = cbGrayed;

  void Add(std::uint32_t attributes);

 private:
  std::uint32_t counter_ = 0;
};

class TShell {
 public:
  TShell();

  [[nodiscard]] const std::u16string& FolderRoot() const { return folder_root_; }
  [[nodiscard]] const std::u16string& FileRoot() const { return file_root_; }
  [[nodiscard]] std::int32_t FolderNum() const { return folder_num_; }
  [[nodiscard]] std::int32_t FileNum() const { return file_num_; }
  [[nodiscard]] std::int32_t Verb() const { return verb_; }
  [[nodiscard]] bool IsNTFS() const { return is_ntfs_; }
  // An item of the selection lies on a volume whose birth time cannot be set, where a written
  // created time is kept in user.DOSATTRIB (platform::KeepsCreatedTimeApart).
  [[nodiscard]] bool KeepsCreatedApart() const { return keeps_created_apart_; }
  [[nodiscard]] const TStringList& Items() const { return items_; }
  [[nodiscard]] const std::u16string& Picked() const { return picked_; }
  [[nodiscard]] bool IsDrive() const { return is_drive_; }
  [[nodiscard]] std::uint32_t TotalSize() const { return total_size_; }
  [[nodiscard]] const TShellData& FileAttr() const { return file_attr_; }
  [[nodiscard]] const TShellData& FolderAttr() const { return folder_attr_; }

  std::u16string WMCopyData;

  // Splits WMCopyData (throwing as SplitSelectionText does) and analyses its items; scratch
  // receives each item's snapshot, without a photo's date.
  void Analyse(TCurrent& scratch);
  // The same with the Current object of GlobalData as scratch space.
  void Analyse();

 private:
  // Reads each item, its folder opened once for the items that follow in it.
  class ItemReader;
  void AnalyseItem(const std::u16string& item, TCurrent& scratch, ItemReader& reader);

  std::u16string folder_root_;
  std::u16string file_root_;
  std::int32_t folder_num_ = 0;
  std::int32_t file_num_ = 0;
  std::int32_t verb_ = -1;
  bool is_ntfs_ = false;
  bool keeps_created_apart_ = false;
  // The drive the two above were last asked of in this analysis: its next items ask nothing.
  std::optional<std::u16string> drive_asked_;
  TStringList items_;
  std::u16string picked_;
  bool is_drive_ = false;
  std::uint32_t total_size_ = 0;
  TShellData file_attr_;
  TShellData folder_attr_;
};

}  // namespace stampwise

/*
 * Takes a selection text apart and gathers figures about its items: counts, total size, attributes
 * and traits of their volumes. Analyse splits the whole text first and only then visits the items
 * in text order, so a malformed text is rejected before an item is read. AnalyseItem adds each
 * result to the members of TShell, while the scratch snapshot is reused from item to item.
 */
#include "shell/shell.h"

#include "engine/current.h"
#include "engine/volume.h"
#include "lang/messages.h"
#include "platform/folder_of_items.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shell/global_data.h"

namespace stampwise {

namespace {

constexpr char16_t kItemEnd = u'|';
constexpr std::size_t kScanStart = 2;  // after the verb digit and the separator

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::string Quoted(std::u16string_view text) {
  constexpr std::size_t kShown = 60;
  std::string shown = ToUtf8(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

}  // namespace

SelectionParts SplitSelectionText(std::u16string_view text) {
  if (text.empty() || !IsDecimalDigit(text.front())) {
    throw SelectionError("The selection " + Quoted(text) + " does not begin with a command digit");
  }
  SelectionParts parts;
  parts.verb = text.front() - u'0';

  std::size_t item_start = kScanStart;
  if (parts.verb == 1) {
    const std::size_t bar = text.find(kItemEnd, kScanStart);
    // A bar right at kScanStart means an empty picked path, as in "1 |/a|".
    if (bar == std::u16string_view::npos || bar == kScanStart) {
      throw SelectionError("The selection " + Quoted(text) +
                           " names no picked item closed by a vertical bar");
    }
    parts.picked = text.substr(kScanStart, bar - kScanStart);
    item_start = bar + 1;
  }
  // In "1 /a|/a||/b|" the scan starts at index 5: the bar at 7 closes "/a", the one at 8 closes an
  // empty item, and the one at 11 closes "/b".
  for (std::size_t bar = text.find(kItemEnd, item_start); bar != std::u16string_view::npos;
       bar = text.find(kItemEnd, item_start)) {
    if (bar > item_start) parts.items.emplace_back(text.substr(item_start, bar - item_start));
    item_start = bar + 1;
  }
  return parts;
}

// The hints stand until an item of that kind replaces them; afterwards each root holds the last
// folder or file met.
TShell::TShell()
    : folder_root_(
          LookupMessage(u"Configure options to be applied on folders", u"MSG_FODefaultHint")),
      file_root_(LookupMessage(u"Configure options to be applied on files", u"MSG_FIDefaultHint")) {
}

// An item that cannot be read in its folder is read on its own, which tells why.
class TShell::ItemReader {
 public:
  void Read(const std::u16string& item, TCurrent& scratch) {
    const platform::Folder* folder = folders_.Of(item);
    const std::u16string name = platform::NamePart(item);
    if (folder != nullptr && !name.empty()) {
      if (const auto entry = folder->Describe(name); entry.ok()) {
        scratch.ReadInfo(*folder, item, *entry, PhotoDateRead::Skip);
        return;
      }
    }
    scratch.ReadInfo(item, PhotoDateRead::Skip);
  }

 private:
  platform::FolderOfItems folders_;
};

void TShell::Analyse() { Analyse(GlobalData().Current); }

void TShell::Analyse(TCurrent& scratch) {
  file_num_ = 0;
  folder_num_ = 0;
  drive_asked_.reset();
  SelectionParts parts = SplitSelectionText(WMCopyData);
  if (parts.verb == 1) picked_ = std::move(parts.picked);
  // Must be set before the loop, because AnalyseItem collects attributes only for verb 0.
  verb_ = parts.verb;
  ItemReader reader;
  for (std::u16string& item : parts.items) {
    items_.push_back(std::move(item));
    AnalyseItem(items_.back(), scratch, reader);
  }
}

void TShell::AnalyseItem(const std::u16string& item, TCurrent& scratch, ItemReader& reader) {
  const std::u16string drive = platform::DrivePart(item);
  // Neighbouring items on one drive cost one query. A flag that has become true stays true, so one
  // such volume in the selection is enough.
  if (drive != drive_asked_) {
    if (!is_ntfs_) is_ntfs_ = IsNTFSVolume(drive);
    if (!keeps_created_apart_) keeps_created_apart_ = platform::KeepsCreatedTimeApart(drive);
    drive_asked_ = drive;
  }
  is_drive_ = platform::IsDriveRoot(item);
  // A drive root counts as a folder but is not read, so it adds no attributes.
  if (is_drive_) {
    folder_num_ += 1;
    folder_root_ = item;
    return;
  }
  // The counts, the size and the attributes are all it takes of an item.
  reader.Read(item, scratch);
  if (scratch.IsFile) {
    // Two files of 3221225472 bytes each give 2147483648 here.
    total_size_ += static_cast<std::uint32_t>(scratch.Size);  // wraps modulo 2^32
    file_root_ = item;
    file_num_ += 1;
    if (verb_ == 0) file_attr_.Add(scratch.Attributes);
  } else {
    folder_root_ = item;
    folder_num_ += 1;
    if (verb_ == 0) folder_attr_.Add(scratch.Attributes);
  }
}

}  // namespace stampwise

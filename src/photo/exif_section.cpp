/*
 * Keeps the tags of one EXIF directory in a vector sorted by ID and checks edits against what the
 * section can hold. Load fills the vector from a parsed directory. SetString, SetCardinal and Add
 * all end in SetValue, which finds the place by binary search, asks CheckChange and then marks
 * both the section and its owner as modified. In a section that is not extendable, SetValue and
 * Remove refuse whatever would change the number of entries or outgrow the loaded value's space.
 */
#include "photo/exif_section.h"

#include <algorithm>
#include <cstring>

#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/field_types.h"

namespace stampwise {

TExifSection::TExifSection(TExifSectionKind kind, TCustomExifData& owner)
    : kind_(kind), owner_(owner) {}

// The pointer leads into tags_, so an insertion, a removal or a reload can invalidate it.
const TExifTag* TExifSection::Find(std::uint16_t id) const {
  const auto found =
      std::lower_bound(tags_.begin(), tags_.end(), id,
                       [](const TExifTag& tag, std::uint16_t key) { return tag.ID < key; });
  return found != tags_.end() && found->ID == id ? &*found : nullptr;
}

void TExifSection::CheckChange(const TExifTag* existing, std::uint16_t data_type,
                               std::int32_t element_count) const {
  if (Extendable()) return;
  // Multiplied in 64 bits so that a large count cannot wrap. A value loaded with 20 bytes can be
  // replaced by 20 bytes but not by 21, while 4 bytes or fewer pass whatever the old size was.
  const std::int64_t new_size = std::int64_t{element_count} * TiffTypeSize(data_type);
  // Without room for more bytes, only a value that stays inline or within its old bytes fits.
  if (!existing || (new_size > 4 && new_size > existing->OriginalDataSize)) {
    throw EIllegalEditOfExifData(kMsgIllegalEdit);
  }
}

void TExifSection::SetValue(std::uint16_t id, std::uint16_t data_type, std::int32_t element_count,
                            std::vector<std::uint8_t> data) {
  auto position =
      std::lower_bound(tags_.begin(), tags_.end(), id,
                       [](const TExifTag& tag, std::uint16_t key) { return tag.ID < key; });
  const bool exists = position != tags_.end() && position->ID == id;
  // Checked before anything is inserted, so a refused edit leaves the tags as they were.
  CheckChange(exists ? &*position : nullptr, data_type, element_count);
  if (!exists) {
    TExifTag tag;
    tag.ID = id;
    position = tags_.insert(position, std::move(tag));
  }
  // The original offset and size are left alone: after several edits the limit is still the room
  // the loaded value had.
  position->DataType = data_type;
  position->ElementCount = element_count;
  position->Data = std::move(data);
  position->WellFormed = true;
  Changed();
}

void TExifSection::SetString(std::uint16_t id, std::string_view text) {
  // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass as
  // ASCII.
  if (owner_.EnforceASCII && std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) > 127;
      })) {
    throw ENotOnlyASCIIError(kMsgNotOnlyAscii);
  }
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  // Taken before the call, because data is moved from in the same argument list. The text "abc"
  // gives a count of 4.
  const auto count = static_cast<std::int32_t>(data.size());
  SetValue(id, kTiffAscii, count, std::move(data));
}

void TExifSection::SetCardinal(std::uint16_t id, std::uint32_t value, bool keep_short) {
  const TExifTag* existing = Find(id);
  // With keep_short, 4000 stays a SHORT in such a tag, while 70000 turns it into a LONG.
  if (keep_short && existing && existing->DataType == kTiffShort && existing->ElementCount == 1 &&
      value <= 0xFFFF) {
    const auto short_value = static_cast<std::uint16_t>(value);
    std::vector<std::uint8_t> data(2);
    std::memcpy(data.data(), &short_value, 2);
    SetValue(id, kTiffShort, 1, std::move(data));
    return;
  }
  std::vector<std::uint8_t> data(4);
  std::memcpy(data.data(), &value, 4);
  SetValue(id, kTiffLong, 1, std::move(data));
}

bool TExifSection::Remove(std::uint16_t id) {
  const auto found =
      std::find_if(tags_.begin(), tags_.end(), [id](const TExifTag& tag) { return tag.ID == id; });
  // A missing ID is no error, even in a section that cannot be extended.
  if (found == tags_.end()) return false;
  // The patcher rewrites a directory's entries where they lie; one entry fewer would leave a stale
  // one.
  if (!Extendable()) throw EIllegalEditOfExifData(kMsgIllegalEdit);
  tags_.erase(found);
  Changed();
  return true;
}

void TExtendableExifSection::Add(std::uint16_t id, std::uint16_t data_type,
                                 std::int32_t element_count) {
  if (Find(id)) throw ETagAlreadyExists(TagAlreadyExistsMessage(id));
  const std::int64_t size = std::int64_t{element_count} * TiffTypeSize(data_type);
  // A negative count is refused here, before the size is cast to an unsigned length.
  if (size < 0 || !IsValidTiffType(data_type)) throw EIllegalEditOfExifData(kMsgIllegalEdit);
  SetValue(id, data_type, element_count,
           std::vector<std::uint8_t>(static_cast<std::size_t>(size), 0));
}

void TExifSection::Clear() {
  tags_.clear();
  load_errors_ = 0;
  first_tag_header_offset_ = 0;
  modified_ = false;
}

void TExifSection::Load(const TTiffParser& parser, const TFoundTiffDirectory& directory) {
  Clear();
  load_errors_ = directory.LoadErrors;
  // Taken in file order, before the sort below can put another tag first.
  if (!directory.Entries.empty()) first_tag_header_offset_ = directory.Entries.front().HeaderOffset;
  tags_.reserve(directory.Entries.size());
  for (const TTiffTagInfo& entry : directory.Entries) {
    TExifTag tag;
    tag.ID = entry.ID;
    if (entry.IsWellFormed()) {
      tag.DataType = entry.DataType;
      tag.ElementCount = entry.ElementCount;
      tag.Data = parser.ReadValue(entry);
      tag.OriginalDataOffset = entry.DataOffset;
      tag.OriginalDataSize = static_cast<std::uint32_t>(entry.DataSize());
    } else {
      // An entry that is not well formed stays as an empty placeholder, so its ID can still be
      // found.
      tag.DataType = kTiffUndefined;
      tag.ElementCount = 0;
      tag.WellFormed = false;
    }
    tags_.push_back(std::move(tag));
  }
  // Stable, so among duplicate IDs the first in the file stays first and is the one Find returns.
  std::stable_sort(tags_.begin(), tags_.end(),
                   [](const TExifTag& a, const TExifTag& b) { return a.ID < b.ID; });
}

void TExifSection::Changed() {
  modified_ = true;
  owner_.SetModified();
}

}  // namespace stampwise

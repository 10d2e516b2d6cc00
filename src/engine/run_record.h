#pragma once
// A run's record: a header, one entry per item written before the item's first write, and the
// changes of a photo's bytes and of its XMP sidecars as they are made, each entry after the item
// it belongs to.
//
// Format (little-endian): every entry is framed as tag (1 byte), payload length (4), payload,
// payload length again (4), so that the record reads backwards as well as forwards and a torn
// last entry is told from a whole one. The first entry is the header ('H'); items are 'I',
// byte changes 'C', a sidecar's change 'S' (the sidecar and its byte changes in one entry), and a
// finished run ends with 'E'. Texts are UTF-16 code units, counted. An item's attribute store is
// kept as its record and one byte of flags: 1 the folder's .hidden lists the item, 2 the folder
// had no .hidden (records without that flag keep the list however empty it gets).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/contents_edit.h"
#include "platform/file_system.h"

namespace stampwise {

inline constexpr std::uint32_t kRunRecordVersion = 1;

struct RunHeader {
  std::uint32_t version = kRunRecordVersion;
  std::u16string program_version;
  platform::FileTime started = 0;  // UTC
  std::u16string undoes;           // for an undo: the record of the run it puts back
  std::vector<std::u16string> selection;
  bool operator==(const RunHeader&) const = default;
};

struct RecordedStamps {
  platform::FileTime created = 0;
  platform::FileTime modified = 0;
  platform::FileTime accessed = 0;
  std::uint8_t modified_rest_ns = 0;
  std::uint8_t accessed_rest_ns = 0;
  bool operator==(const RecordedStamps&) const = default;
};

// An item as it stood before the run, and what the run writes to it.
struct RecordedItem {
  bool is_file = true;
  std::u16string folder;  // the folder that lists it, with a trailing delimiter
  platform::FileIdentity folder_identity;
  platform::FileIdentity identity;
  std::u16string old_name;
  std::u16string new_name;  // the same as old_name when the name stays
  std::uint32_t old_attributes = 0;
  std::optional<std::uint32_t> new_attributes;
  RecordedStamps old_stamps;
  std::optional<RecordedStamps> new_stamps;  // created 0: the run leaves it alone
  // Where the run changes attributes or the created time: what kept them beside the bits.
  std::optional<platform::AttributeStore> old_store;
  // Before a rename, which moves them: the modified and accessed stamps of the folder.
  std::optional<RecordedStamps> folder_stamps;
  bool operator==(const RecordedItem&) const = default;
};

// A sidecar of a photo item, in the photo's folder, changed as part of that item: its stamps,
// which the change keeps, and the bytes it changed.
struct RecordedSidecar {
  platform::FileIdentity identity;
  std::u16string name;
  RecordedStamps stamps;
  std::vector<ContentsEdit> edits;
  bool operator==(const RecordedSidecar&) const = default;
};

struct RunTotals {
  std::uint32_t items = 0;
  std::uint32_t failed = 0;
  bool operator==(const RunTotals&) const = default;
};

enum class RecordTag : std::uint8_t {
  Header = 'H',
  Item = 'I',
  Contents = 'C',
  Sidecar = 'S',
  End = 'E'
};

// One framed entry, ready to append.
[[nodiscard]] std::vector<std::uint8_t> EncodeEntry(const RunHeader& header);
[[nodiscard]] std::vector<std::uint8_t> EncodeEntry(const RecordedItem& item);
[[nodiscard]] std::vector<std::uint8_t> EncodeEntry(const ContentsEdit& edit);
[[nodiscard]] std::vector<std::uint8_t> EncodeEntry(const RecordedSidecar& sidecar);
[[nodiscard]] std::vector<std::uint8_t> EncodeEntry(const RunTotals& totals);

// Payloads (the bytes inside one frame); nullopt when they are not what the tag says.
[[nodiscard]] std::optional<RunHeader> DecodeHeader(const std::vector<std::uint8_t>& payload);
[[nodiscard]] std::optional<RecordedItem> DecodeItem(const std::vector<std::uint8_t>& payload);
[[nodiscard]] std::optional<ContentsEdit> DecodeEdit(const std::vector<std::uint8_t>& payload);
[[nodiscard]] std::optional<RecordedSidecar> DecodeSidecar(
    const std::vector<std::uint8_t>& payload);
[[nodiscard]] std::optional<RunTotals> DecodeTotals(const std::vector<std::uint8_t>& payload);

inline constexpr std::size_t kFrameHead = 5;  // tag and length
inline constexpr std::size_t kFrameTail = 4;  // length again

}  // namespace stampwise

/*
 * Turns the parts of a run's record into framed bytes and payloads back into those parts. Each
 * EncodeEntry writes its fields in a fixed order through an Encoder, and Framed adds the tag and
 * both lengths; the matching Decode function reads the same order through a Decoder, and Finished
 * accepts the value only when the payload is used up exactly. The encoders return the whole frame,
 * while the decoders take the payload alone. A field added, dropped or moved on one side has to
 * change on the other too, and records already written keep the old layout.
 */
#include "engine/run_record.h"

#include <limits>
#include <utility>

namespace stampwise {

namespace {

// A text or byte run far beyond anything a run writes: a record that says more is damaged.
constexpr std::uint32_t kMaxField = 64 * 1024 * 1024;

// Writes an entry's fields after room for its frame's head, so that framing it copies nothing.
class Encoder {
 public:
  // An item's entry, with its folder's path, takes about this much: room for it at once.
  static constexpr std::size_t kTypicalEntry = 512;
  Encoder() {
    // Capacity only, not a limit: a longer entry makes the vector grow.
    bytes_.reserve(kTypicalEntry);
    // These five bytes are placeholders that Framed fills in once the length is known.
    bytes_.resize(kFrameHead);
  }

  void U8(std::uint8_t value) { bytes_.push_back(value); }
  void U32(std::uint32_t value) { Unsigned(value, 4); }
  void U64(std::uint64_t value) { Unsigned(value, 8); }
  void Bool(bool value) { U8(value ? 1 : 0); }
  void Text(const std::u16string& text) {
    // The count is in code units, not bytes: "ab" is stored as 02 00 00 00, then 61 00 62 00.
    U32(static_cast<std::uint32_t>(text.size()));
    // The pointer is taken after the count is written, as growing the vector may move its bytes;
    // nothing may be appended while it is in use.
    std::uint8_t* at = Grow(2 * text.size());
    for (const char16_t unit : text) {
      *at++ = static_cast<std::uint8_t>(unit);
      *at++ = static_cast<std::uint8_t>(unit >> 8);
    }
  }
  void Bytes(const std::vector<std::uint8_t>& bytes) {
    U32(static_cast<std::uint32_t>(bytes.size()));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Identity(const platform::FileIdentity& identity) {
    U64(identity.volume);
    U64(identity.index);
  }
  void Stamps(const RecordedStamps& stamps) {
    U64(stamps.created);
    U64(stamps.modified);
    U64(stamps.accessed);
    U8(stamps.modified_rest_ns);
    U8(stamps.accessed_rest_ns);
  }

  // The tag and the length before the fields, the length again after them.
  [[nodiscard]] std::vector<std::uint8_t> Framed(RecordTag tag) && {
    // Taken before the closing length is appended, so it covers the fields alone. For RunTotals
    // the vector holds 5 + 8 bytes, the length is 8, and the finished entry takes 17 bytes.
    const auto length = static_cast<std::uint32_t>(bytes_.size() - kFrameHead);
    bytes_[0] = static_cast<std::uint8_t>(tag);
    Put(bytes_.data() + 1, length, 4);
    Unsigned(length, 4);
    // Moves the buffer out, so the encoder is spent; the && on the method makes callers say so
    // with std::move.
    return std::move(bytes_);
  }

 private:
  // Little-endian, the low byte first.
  static void Put(std::uint8_t* at, std::uint64_t value, int size) {
    for (int index = 0; index < size; ++index) {
      at[index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
  }
  void Unsigned(std::uint64_t value, int size) {
    Put(Grow(static_cast<std::size_t>(size)), value, size);
  }
  // Room for count more bytes at the end, where it starts.
  std::uint8_t* Grow(std::size_t count) {
    const std::size_t end = bytes_.size();
    // The new bytes are zero until the caller fills them. The old size is noted first because
    // resize may move the buffer.
    bytes_.resize(end + count);
    return bytes_.data() + end;
  }
  std::vector<std::uint8_t> bytes_;
};

// Reads fields in turn; after the first shortfall every read fails and ok() says so.
class Decoder {
 public:
  // Only a reference is kept, so the payload has to outlive the decoder.
  explicit Decoder(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] bool AtEnd() const { return ok_ && at_ == bytes_.size(); }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Unsigned(1)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Unsigned(4)); }
  std::uint64_t U64() { return Unsigned(8); }
  // Only 0 and 1 are accepted, so each value has one encoding. After a failure U8 gives 0 and this
  // gives false, which makes the item decoder skip its optional parts.
  bool Bool() {
    const std::uint8_t value = U8();
    if (value > 1) ok_ = false;
    return value == 1;
  }
  std::u16string Text() {
    const std::uint32_t count = U32();
    // The count is widened before doubling, since 0x80000000 times two would wrap to 0 in 32 bits.
    // The test comes before reserve, so a damaged count cannot ask for a huge buffer.
    if (!Has(std::uint64_t{count} * 2)) return {};
    std::u16string text;
    text.reserve(count);
    for (std::uint32_t unit = 0; unit < count; ++unit) {
      text.push_back(static_cast<char16_t>(Unsigned(2)));
    }
    return text;
  }
  std::vector<std::uint8_t> Bytes() {
    const std::uint32_t count = U32();
    // The iterators below are valid only when that many bytes are left, so this has to come first.
    if (!Has(count)) return {};
    std::vector<std::uint8_t> bytes(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                    bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    return bytes;
  }
  platform::FileIdentity Identity() {
    platform::FileIdentity identity;
    identity.volume = U64();
    identity.index = U64();
    return identity;
  }
  RecordedStamps Stamps() {
    RecordedStamps stamps;
    stamps.created = U64();
    stamps.modified = U64();
    stamps.accessed = U64();
    stamps.modified_rest_ns = U8();
    stamps.accessed_rest_ns = U8();
    return stamps;
  }

 private:
  bool Has(std::uint64_t count) {
    // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + count is not formed
    // until it is known to fit. ok_ is only ever cleared, so one failure lasts for the rest of the
    // payload.
    if (!ok_ || count > kMaxField || count > bytes_.size() - at_) ok_ = false;
    return ok_;
  }
  std::uint64_t Unsigned(int size) {
    // A shortfall gives 0 and leaves at_ where it was.
    if (!Has(static_cast<std::uint64_t>(size))) return 0;
    std::uint64_t value = 0;
    for (int index = 0; index < size; ++index) {
      // The byte is widened to 64 bits before the shift, which reaches 56 for the last byte of a
      // U64.
      value |= std::uint64_t{bytes_[at_ + static_cast<std::size_t>(index)]} << (8 * index);
    }
    at_ += static_cast<std::size_t>(size);
    return value;
  }

  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// The flags byte of an attribute store.
constexpr std::uint8_t kListed = 1;
constexpr std::uint8_t kNoList = 2;

// The second flag is inverted: an item listed in an existing list gives 1, one not listed there
// gives 0, and a missing list gives 2.
std::uint8_t StoreFlags(const platform::AttributeStore& store) {
  return static_cast<std::uint8_t>((store.listed ? kListed : 0) |
                                   (store.list_exists ? 0 : kNoList));
}

// Writes the fields without a frame, so that a sidecar's entry can hold several edits in a row.
void EncodeEdit(Encoder& out, const ContentsEdit& edit) {
  out.U64(edit.offset);
  out.Bytes(edit.before);
  out.Bytes(edit.after);
  out.U64(edit.old_length);
  out.U64(edit.new_length);
}

// An edit whose stretches lie inside the lengths it names, and that replaces as many bytes as it
// writes where it keeps the length; nullopt otherwise.
std::optional<ContentsEdit> DecodeEditFields(Decoder& in) {
  ContentsEdit edit;
  edit.offset = in.U64();
  edit.before = in.Bytes();
  edit.after = in.Bytes();
  edit.old_length = in.U64();
  edit.new_length = in.U64();
  // Each offset is compared with its length before it is subtracted from it, so neither difference
  // wraps. With offset 10, four bytes before and an old length of 12, only two bytes remain and
  // the edit is refused. Appending four bytes at offset 12 to a length of 12, with nothing before
  // and a new length of 16, passes.
  if (!in.ok() || edit.offset > edit.old_length ||
      edit.before.size() > edit.old_length - edit.offset || edit.offset > edit.new_length ||
      edit.after.size() > edit.new_length - edit.offset ||
      (edit.old_length == edit.new_length && edit.before.size() != edit.after.size())) {
    return std::nullopt;
  }
  return edit;
}

// The one place where a decoded value is accepted: a shortfall at any field and bytes left over at
// the end both give nullopt, so the decoders need not check each read.
template <typename T>
std::optional<T> Finished(const Decoder& decoder, T value) {
  if (!decoder.AtEnd()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::uint8_t> EncodeEntry(const RunHeader& header) {
  Encoder out;
  // The version goes first, so that DecodeHeader can turn down another layout before reading
  // anything that depends on it.
  out.U32(header.version);
  out.Text(header.program_version);
  out.U64(header.started);
  out.Text(header.undoes);
  out.U32(static_cast<std::uint32_t>(header.selection.size()));
  for (const std::u16string& path : header.selection) out.Text(path);
  return std::move(out).Framed(RecordTag::Header);
}

// Each optional part is preceded by a Bool that says whether it follows; DecodeItem has to read
// the same flags in the same places.
std::vector<std::uint8_t> EncodeEntry(const RecordedItem& item) {
  Encoder out;
  out.Bool(item.is_file);
  out.Text(item.folder);
  out.Identity(item.folder_identity);
  out.Identity(item.identity);
  out.Text(item.old_name);
  // An unchanged name is stored as a single 0 byte, and DecodeItem copies old_name back in its
  // place.
  out.Bool(item.new_name != item.old_name);
  if (item.new_name != item.old_name) out.Text(item.new_name);
  out.U32(item.old_attributes);
  out.Bool(item.new_attributes.has_value());
  if (item.new_attributes) out.U32(*item.new_attributes);
  out.Stamps(item.old_stamps);
  out.Bool(item.new_stamps.has_value());
  if (item.new_stamps) out.Stamps(*item.new_stamps);
  out.Bool(item.old_store.has_value());
  if (item.old_store) {
    const std::optional<std::string>& record = item.old_store->record;
    // The flag tells a missing record from an empty one: the first is a 0 byte, the second a 1
    // byte and a count of 0.
    out.Bool(record.has_value());
    if (record) out.Bytes(std::vector<std::uint8_t>(record->begin(), record->end()));
    out.U8(StoreFlags(*item.old_store));
  }
  out.Bool(item.folder_stamps.has_value());
  if (item.folder_stamps) out.Stamps(*item.folder_stamps);
  return std::move(out).Framed(RecordTag::Item);
}

std::vector<std::uint8_t> EncodeEntry(const ContentsEdit& edit) {
  Encoder out;
  EncodeEdit(out, edit);
  return std::move(out).Framed(RecordTag::Contents);
}

std::vector<std::uint8_t> EncodeEntry(const RecordedSidecar& sidecar) {
  Encoder out;
  out.Identity(sidecar.identity);
  out.Text(sidecar.name);
  out.Stamps(sidecar.stamps);
  out.U32(static_cast<std::uint32_t>(sidecar.edits.size()));
  for (const ContentsEdit& edit : sidecar.edits) EncodeEdit(out, edit);
  return std::move(out).Framed(RecordTag::Sidecar);
}

std::vector<std::uint8_t> EncodeEntry(const RunTotals& totals) {
  Encoder out;
  out.U32(totals.items);
  out.U32(totals.failed);
  return std::move(out).Framed(RecordTag::End);
}

std::optional<RunHeader> DecodeHeader(const std::vector<std::uint8_t>& payload) {
  Decoder in(payload);
  RunHeader header;
  header.version = in.U32();
  if (!in.ok() || header.version != kRunRecordVersion) return std::nullopt;
  header.program_version = in.Text();
  header.started = in.U64();
  header.undoes = in.Text();
  const std::uint32_t count = in.U32();
  // The test of ok() stops the loop at the first shortfall; without it a damaged count could push
  // billions of empty texts. The one empty text such a failure may add is dropped with the header
  // by Finished.
  for (std::uint32_t index = 0; index < count && in.ok(); ++index) {
    header.selection.push_back(in.Text());
  }
  return Finished(in, std::move(header));
}

std::optional<RecordedItem> DecodeItem(const std::vector<std::uint8_t>& payload) {
  Decoder in(payload);
  RecordedItem item;
  item.is_file = in.Bool();
  item.folder = in.Text();
  item.folder_identity = in.Identity();
  item.identity = in.Identity();
  item.old_name = in.Text();
  // The flag is read before either branch, and old_name is already filled by the line above.
  item.new_name = in.Bool() ? in.Text() : item.old_name;
  item.old_attributes = in.U32();
  if (in.Bool()) item.new_attributes = in.U32();
  item.old_stamps = in.Stamps();
  if (in.Bool()) item.new_stamps = in.Stamps();
  if (in.Bool()) {
    platform::AttributeStore store;
    if (in.Bool()) {
      const std::vector<std::uint8_t> record = in.Bytes();
      store.record = std::string(record.begin(), record.end());
    }
    const std::uint8_t flags = in.U8();
    // Bits other than the two known flags refuse the item, so a value of 4 fails here. A shortfall
    // reads as 0, passes this test and is caught by Finished.
    if ((flags & ~(kListed | kNoList)) != 0) return std::nullopt;
    store.listed = (flags & kListed) != 0;
    store.list_exists = (flags & kNoList) == 0;
    item.old_store = std::move(store);
  }
  if (in.Bool()) item.folder_stamps = in.Stamps();
  return Finished(in, std::move(item));
}

std::optional<ContentsEdit> DecodeEdit(const std::vector<std::uint8_t>& payload) {
  Decoder in(payload);
  auto edit = DecodeEditFields(in);
  if (!edit) return std::nullopt;
  return Finished(in, std::move(*edit));
}

std::optional<RecordedSidecar> DecodeSidecar(const std::vector<std::uint8_t>& payload) {
  Decoder in(payload);
  RecordedSidecar sidecar;
  sidecar.identity = in.Identity();
  sidecar.name = in.Text();
  sidecar.stamps = in.Stamps();
  const std::uint32_t count = in.U32();
  for (std::uint32_t index = 0; index < count && in.ok(); ++index) {
    auto edit = DecodeEditFields(in);
    // Covers a shortfall as well as an edit that contradicts its own lengths: one bad edit refuses
    // the whole sidecar.
    if (!edit) return std::nullopt;
    sidecar.edits.push_back(std::move(*edit));
  }
  return Finished(in, std::move(sidecar));
}

// Accepts a payload of exactly eight bytes.
std::optional<RunTotals> DecodeTotals(const std::vector<std::uint8_t>& payload) {
  Decoder in(payload);
  RunTotals totals;
  totals.items = in.U32();
  totals.failed = in.U32();
  return Finished(in, totals);
}

}  // namespace stampwise

/*
 * Edits the metadata of a JPEG at the places it was loaded from, without laying out the Exif block
 * anew. Load keeps a copy of the file's head in contents_, callers change sections and XMP through
 * the base class, and PlanUpdate turns the changes into one span of new bytes. It patches the copy
 * through a PatchImage, which restores it on leaving, so planning has no lasting effect;
 * UpdateFile then writes the span and applies it to the copy for good. A non-empty file_name_ is
 * what marks a file as open.
 */
#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/file_head.h"
#include "photo/jpeg_segments.h"

namespace stampwise {

// Writes into the patcher's copy of the file for a plan, and puts the old bytes back when it
// goes: the copy stays as the file on disk is until the plan is written.
class PatchImage {
 public:
  explicit PatchImage(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  PatchImage(const PatchImage&) = delete;
  PatchImage& operator=(const PatchImage&) = delete;
  ~PatchImage() {
    for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo) {
      std::copy(undo->second.begin(), undo->second.end(),
                bytes_.begin() + static_cast<std::ptrdiff_t>(undo->first));
    }
  }

  // Two writes to the same bytes mean values that share their place in a damaged block: one
  // would undo the other, so the patch is refused and the block is rebuilt instead.
  void Write(std::uint64_t at, std::span<const std::uint8_t> data) {
    // Comparing the room left, instead of at + data.size(), keeps a huge offset from wrapping past
    // the check.
    if (at > bytes_.size() || bytes_.size() - at < data.size()) {
      throw EIllegalEditOfExifData(kMsgIllegalEdit);
    }
    const bool overlaps = std::any_of(undo_.begin(), undo_.end(), [&](const auto& done) {
      return at < done.first + done.second.size() && done.first < at + data.size();
    });
    if (overlaps) throw EIllegalEditOfExifData(kMsgIllegalEdit);
    const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(at);
    undo_.emplace_back(
        at, std::vector<std::uint8_t>(start, start + static_cast<std::ptrdiff_t>(data.size())));
    std::copy(data.begin(), data.end(), start);
    first_ = std::min<std::uint64_t>(first_, at);
    last_ = std::max<std::uint64_t>(last_, at + data.size());
  }
  [[nodiscard]] bool Touched() const { return first_ < last_; }
  [[nodiscard]] std::uint64_t First() const { return first_; }
  [[nodiscard]] std::vector<std::uint8_t> TouchedBytes() const {
    return {bytes_.begin() + static_cast<std::ptrdiff_t>(first_),
            bytes_.begin() + static_cast<std::ptrdiff_t>(last_)};
  }
  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t>& bytes_;
  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> undo_;
  // The maximum here and 0 in last_ make Touched false until a write. After that the two enclose
  // all writes and the bytes between them: writes at 100 to 112 and 300 to 320 give the span 100
  // to 320.
  std::uint64_t first_ = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t last_ = 0;
};

namespace {

constexpr std::array kPatchOrder = {esGeneral, esDetails,   esInterop,
                                    esGPS,     esThumbnail, esMakerNote};

// Puts the entries back 12 bytes apart from where the first one was, then the values larger than 4
// bytes at their old offsets, changed or not. The directory's count and its link to the next one
// are not written. Offsets in the file count from the TIFF header, so base is added to get a
// position in the image.
void WriteSectionTo(const TExifSection& section, std::uint64_t base, TEndianness order,
                    PatchImage& image) {
  std::uint64_t at = base + section.FirstTagHeaderOffset();
  for (const TExifTag& tag : section.Tags()) {
    std::uint8_t entry[12] = {};
    PutU16(entry, tag.ID, order);
    PutU16(entry + 2, tag.DataType, order);
    PutU32(entry + 4, static_cast<std::uint32_t>(tag.ElementCount), order);
    const std::vector<std::uint8_t> value = tag.ValueInOrder(order);
    // Up to 4 bytes sit in the entry itself, from its byte 8 on: a single SHORT fills bytes 8 and
    // 9 and leaves 10 and 11 zero.
    if (value.size() > 4) {
      PutU32(entry + 8, tag.OriginalDataOffset, order);
    } else {
      std::copy(value.begin(), value.end(), entry + 8);
    }
    image.Write(at, entry);
    at += 12;
  }
  for (const TExifTag& tag : section.Tags()) {
    if (tag.DataSize() <= 4) continue;
    // The value has no place in the loaded file to go to. Entries already written are undone when
    // the image goes.
    if (tag.OriginalDataOffset == 0) throw EIllegalEditOfExifData(kMsgIllegalEdit);
    image.Write(base + tag.OriginalDataOffset, tag.ValueInOrder(order));
  }
}

}  // namespace

TExifDataPatcher::TExifDataPatcher(const std::u16string& file_name) : TCustomExifData(false) {
  OpenFile(file_name);
}

TExifDataPatcher::TExifDataPatcher(platform::File& file) : TCustomExifData(false) {
  OpenFile(file);
}

// Closing without saving cannot fail.
TExifDataPatcher::~TExifDataPatcher() { Forget(); }

// Whatever was open is dropped first without saving, pending edits included. An empty name stops
// there.
void TExifDataPatcher::OpenFile(const std::u16string& file_name) {
  CloseFile(false);
  if (file_name.empty()) return;
  auto file = platform::File::OpenPath(file_name, platform::FileAccess::ReadWrite);
  if (!file.ok()) throw EFileError("Cannot open the file", file.error());
  owned_file_ = std::move(*file);
  Load(*owned_file_, file_name);
}

void TExifDataPatcher::OpenFile(platform::File& file) {
  CloseFile(false);
  // An empty file_name_ would mean that no file is open, so a caller's File gets this fixed text,
  // which also serves in the message for an invalid header.
  Load(file, u"the file");
}

void TExifDataPatcher::Load(platform::File& file, const std::u16string& file_name) {
  TFileHead head = ReadFileHead(file);
  // Checked before file_name_ and file_ are set, so a file without a JPEG header does not count as
  // open.
  if (!HasJpegHeader(head.bytes)) throw EInvalidJPEGHeader(NotValidJpegFileMessage(file_name));
  LoadFromBytes(head.bytes);
  contents_ = std::move(head.bytes);
  whole_ = head.whole;
  chain_ = head.chain;
  file_name_ = file_name;
  file_ = &file;
  original_endianness_ = Endianness();
}

// When the save raises, the file is still closed and its edits are dropped before the error
// reaches the caller. A direct call to UpdateFile keeps them if the plan or the write fails.
void TExifDataPatcher::CloseFile(bool save_changes) {
  if (file_name_.empty()) return;
  try {
    if (save_changes) UpdateFile();
  } catch (...) {
    Forget();
    throw;
  }
  Forget();
}

void TExifDataPatcher::Forget() noexcept {
  file_name_.clear();
  // Cleared before owned_file_, into which it may point. A caller's File is let go, not closed.
  file_ = nullptr;
  owned_file_.reset();
  contents_.clear();
  whole_ = false;
  chain_ = {};
  Clear();
}

void TExifDataPatcher::PatchSections(PatchImage& image) {
  for (const TExifSectionKind kind : kPatchOrder) {
    // A maker note still waiting to be parsed has no edits to write.
    if (kind == esMakerNote && !MakerNoteLoaded()) continue;
    const TExifSection& section = Section(kind);
    if (section.Modified()) WriteSectionTo(section, OffsetBase(), Endianness(), image);
  }
}

std::optional<TPlannedUpdate> TExifDataPatcher::PlanUpdate() {
  if (file_name_.empty() || !Modified()) return std::nullopt;
  if (!chain_.complete) throw EInvalidJPEGHeader(kMsgJpegImageDataMissing);
  // Written into the copy, which the image puts back as it goes: the patcher stays as loaded.
  PatchImage image(contents_);
  // Sections come first, because a rebuilt file is copied from the patched image and has to carry
  // their changes too.
  PatchSections(image);
  std::vector<std::uint8_t> rebuilt;
  if (PatchXmpSegment(image, rebuilt)) {
    const std::uint64_t first = image.Touched()
                                    ? std::min<std::uint64_t>(image.First(), XMPSegmentPosition())
                                    : XMPSegmentPosition();
    return TPlannedUpdate{first,
                          {rebuilt.begin() + static_cast<std::ptrdiff_t>(first), rebuilt.end()},
                          rebuilt.size()};
  }
  if (!image.Touched()) return std::nullopt;
  // TouchedBytes copies the patched bytes out before image is destroyed and restores contents_.
  return TPlannedUpdate{image.First(), image.TouchedBytes(), std::nullopt};
}

void TExifDataPatcher::UpdateFile() {
  if (file_name_.empty() || !Modified()) return;
  // A file cut short or broken before its image data is left as it is: the plan raises.
  const std::optional<TPlannedUpdate> update = PlanUpdate();
  // Noted before the write, which would itself change the time stamp.
  const platform::FileTime noted = PreserveFileDate ? FileDateTime() : 0;
  if (update) {
    // In place, a patch is one write from its first to its last changed byte, so that a kill
    // leaves every date old or every date new; a grown packet moves what follows it, which
    // only the journal makes safe.
    const platform::Status written =
        update->new_length
            ? file_->WriteJournalled({{{update->offset, update->bytes}}, *update->new_length})
            : file_->WriteAt(update->offset, update->bytes);
    if (!written.ok()) throw EFileError("Cannot write the file", written.error());
    const auto at = contents_.begin() + static_cast<std::ptrdiff_t>(update->offset);
    if (update->new_length) {
      // The new bytes run to the end of the file, so the copy now holds all of it, even if it held
      // only the head, and a later rebuild needs no read.
      contents_.erase(at, contents_.end());
      contents_.insert(contents_.end(), update->bytes.begin(), update->bytes.end());
      whole_ = true;
    } else {
      std::copy(update->bytes.begin(), update->bytes.end(), at);
    }
  }
  for (const TExifSectionKind kind : kPatchOrder) {
    if (kind != esMakerNote || MakerNoteLoaded()) Section(kind).ClearModified();
  }
  original_endianness_ = Endianness();
  if (PreserveFileDate) SetFileDateTime(noted);
  ClearModified();
}

bool TExifDataPatcher::PatchXmpSegment(PatchImage& image, std::vector<std::uint8_t>& rebuilt) {
  if (!FoundXMPBlock() || !XMPPacket().Changed()) return false;
  std::string packet = XMPPacket().TextForSaving();
  const std::size_t old_size = XMPSegmentSize();
  // The old size covers the namespace identifier and the packet, not the marker or the length. The
  // min keeps the subtraction from wrapping when the old segment was shorter than the identifier.
  ShrinkPacketPadding(packet, old_size - std::min(old_size, kXmpNamespaceId.size()));
  std::vector<std::uint8_t> data(kXmpNamespaceId.begin(), kXmpNamespaceId.end());
  data.insert(data.end(), packet.begin(), packet.end());
  if (data.size() > kMaxSegmentDataSize) {
    throw ESegmentTooLarge("The XMP packet does not fit into a JPEG segment");
  }
  const std::size_t position = XMPSegmentPosition();
  if (data.size() <= old_size) {
    // Blanks fill the old size exactly, so nothing behind the segment moves and the two length
    // bytes at position + 2 stay right: 2,800 bytes in a place of 3,000 get 200 blanks.
    data.resize(old_size, ' ');
    const std::uint8_t marker[] = {0xFF, kMarkerAPP1};
    image.Write(position, marker);
    image.Write(position + 4, data);
    return false;
  }
  // A larger packet moves everything after it; the file is rebuilt whole and replaced.
  std::vector<std::uint8_t> file;
  if (!whole_) {
    auto read = file_->ReadPrefix(std::numeric_limits<std::size_t>::max());
    if (!read.ok()) throw EFileError("Cannot read the file", read.error());
    // The file has become shorter than the head loaded from it, so the patched head cannot be laid
    // over its start.
    if (read->size() < image.Bytes().size()) throw EFileError("Cannot read the file");
    file = std::move(*read);
    std::copy(image.Bytes().begin(), image.Bytes().end(), file.begin());
  }
  const std::vector<std::uint8_t>& bytes = whole_ ? image.Bytes() : file;
  const std::size_t old_end = position + 4 + old_size;
  // A JPEG segment's length counts its own two bytes and is stored high byte first: 3,000 bytes of
  // data give 3,002, written as 0x0B 0xBA.
  const std::size_t length = data.size() + 2;
  rebuilt.reserve(bytes.size() + data.size() - old_size);
  rebuilt.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(position));
  rebuilt.insert(rebuilt.end(), {0xFF, kMarkerAPP1, static_cast<std::uint8_t>(length >> 8),
                                 static_cast<std::uint8_t>(length & 0xFF)});
  rebuilt.insert(rebuilt.end(), data.begin(), data.end());
  rebuilt.insert(rebuilt.end(), bytes.begin() + static_cast<std::ptrdiff_t>(old_end), bytes.end());
  return true;
}

platform::FileTime TExifDataPatcher::FileDateTime() const {
  if (file_name_.empty()) throw ENoExifFileOpenError(kMsgNoFileOpen);
  const auto entry = file_->Describe();
  if (!entry.ok()) throw EFileError("Cannot read the file's time stamps", entry.error());
  return entry->modified;
}

// Acts on the file at once, without UpdateFile, and does not mark the container as modified.
void TExifDataPatcher::SetFileDateTime(platform::FileTime value) {
  if (file_name_.empty()) throw ENoExifFileOpenError(kMsgNoFileOpen);
  const platform::Status set = file_->SetTimes({std::nullopt, std::nullopt, value});
  if (!set.ok()) throw EFileError("Cannot set the file's time stamps", set.error());
}

}  // namespace stampwise

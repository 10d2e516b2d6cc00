/*
 * Reads the dates of an EXIF block and turns a new date into byte spans that overwrite the old
 * values where they lie. The constructor loads the date tags of two directories and keeps a copy
 * of their entries and tags; SetPresentDates then edits the live tags, and ChangedSpans compares
 * them with the copy. An XMP packet has to be loaded before the dates are set, since the
 * assignment is mirrored into it. CheckedImagePlan reads the file once more through the planned
 * spans and refuses a plan whose result is not what was asked for.
 */
#include "photo/exif_block_dates.h"

#include <algorithm>

#include "photo/errors.h"
#include "photo/field_types.h"

namespace stampwise {
namespace {

// A TIFF directory entry is the ID (2 bytes), the type (2), the element count (4) and then 4 bytes
// that hold either the value itself or its offset.
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kInlineValueSize = 4;
constexpr std::array kDateTags = {kTagDateTime,   kTagDateTimeOriginal,   kTagDateTimeDigitized,
                                  kTagSubSecTime, kTagSubSecTimeOriginal, kTagSubSecTimeDigitized};
// No date or sub-second text is this long; a larger value is not read.
constexpr std::int64_t kLargestDateValue = std::int64_t{64} * 1024;
constexpr std::int64_t kLargestPacket = std::int64_t{16} * 1024 * 1024;

// Only the entries of the dates, so that no other value of the directory is read.
TFoundTiffDirectory DateEntries(TFoundTiffDirectory directory) {
  std::erase_if(directory.Entries, [](const TTiffTagInfo& entry) {
    const bool date = std::find(kDateTags.begin(), kDateTags.end(), entry.ID) != kDateTags.end();
    return !date || entry.DataSize() > kLargestDateValue;
  });
  return directory;
}

// With duplicate IDs the first entry in the list wins.
const TTiffTagInfo* FirstEntry(const std::vector<TTiffTagInfo>& entries, std::uint16_t id) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [id](const TTiffTagInfo& entry) { return entry.ID == id; });
  return found == entries.end() ? nullptr : &*found;
}

// The entry a tag was loaded from: tags are sorted by ID, keeping the file order of equal IDs.
const TTiffTagInfo* EntryOf(const std::vector<TTiffTagInfo>& entries,
                            const std::vector<TExifTag>& tags, std::size_t index) {
  // Counts the tags of the same ID in front of this one and skips as many entries. With tags 306,
  // 306 and index 1, earlier is 1: the first entry 306 lowers it to 0 and the second is returned.
  const std::uint16_t id = tags[index].ID;
  std::size_t earlier = 0;
  while (earlier < index && tags[index - earlier - 1].ID == id) ++earlier;
  for (const TTiffTagInfo& entry : entries) {
    if (entry.ID == id && earlier-- == 0) return &entry;
  }
  return nullptr;
}

bool SameValue(const TExifTag& a, const TExifTag& b) {
  return a.DataType == b.DataType && a.ElementCount == b.ElementCount && a.Data == b.Data;
}

}  // namespace

// Needs only IFD0 and the EXIF sub-directory its first pointer entry leads to. Without a main
// chain nothing is loaded and the dates stay missing.
TExifBlockDates::TExifBlockDates(const TTiffParser& parser)
    : TCustomExifData(false), order_(parser.Endianness()) {
  const std::vector<TFoundTiffDirectory> chain = parser.MainChain(1);
  if (chain.empty()) return;
  std::optional<TFoundTiffDirectory> details;
  for (const TTiffTagInfo& entry : chain.front().Entries) {
    if (entry.ID == kTagExifPointer) {
      details = parser.OpenSubDirectory(entry);
      break;
    }
  }
  if (const TTiffTagInfo* xmp = FirstEntry(chain.front().Entries, kTagXmp)) xmp_entry_ = *xmp;
  // In the order of loaded_: IFD0 for esGeneral, the sub-directory for esDetails. A null pointer
  // leaves that section empty.
  const std::array<const TFoundTiffDirectory*, 2> directories = {&chain.front(),
                                                                 details ? &*details : nullptr};
  for (std::size_t i = 0; i < loaded_.size(); ++i) {
    if (!directories[i]) continue;
    const TFoundTiffDirectory dates = DateEntries(*directories[i]);
    TExifSection& section = Section(loaded_[i].kind);
    section.Load(parser, dates);
    // The state before any edit, which ChangedSpans needs both to find the changed tags and to
    // find where their entries lie.
    loaded_[i].entries = dates.Entries;
    loaded_[i].tags = section.Tags();
  }
  // Loading must not count as an edit.
  ClearModified();
}

TExifDates TExifBlockDates::Dates() const {
  return {DateTimeOriginal(), DateTimeDigitized(), DateTime()};
}

std::optional<TXmpTag> TExifBlockDates::LoadXmpTag(const TTiffParser& parser) {
  const std::optional<TTiffTagInfo>& entry = xmp_entry_;
  // A malformed or empty entry counts as no packet, while the two checks below raise an error for
  // a packet that is there but cannot be handled.
  if (!entry || !entry->IsWellFormed() || entry->DataSize() == 0) return std::nullopt;
  if (entry->DataSize() > kLargestPacket) throw EUnsupportedLayout("The XMP tag is too large");
  // A packet is bytes whatever type the tag claims; words would be turned around.
  const int word = TiffWordSize(entry->DataType);
  if (word != 1) throw EUnsupportedLayout("The XMP tag is not a byte string");
  TXmpTag tag{entry->DataOffset, parser.ReadValue(*entry)};
  XMPPacket().SetRawText(tag.Packet);
  return tag;
}

void TExifBlockDates::SetPresentDates(TDateTimeTagValue date) {
  // Taken once before the first assignment, so that what is present is judged by the file's values
  // and not by one just set.
  const TExifDates present = Dates();
  if (!present.DateTimeOriginal.MissingOrInvalid()) SetDateTimeOriginal(date);
  if (!present.DateTimeDigitized.MissingOrInvalid()) SetDateTimeDigitized(date);
  if (!present.DateTime.MissingOrInvalid()) SetDateTime(date);
}

// Compares each section's tags with the loaded copy by index, which works only while no tag is
// added, removed or moved; a differing count or ID raises an error. An unchanged tag gives no
// span, so without edits the plan is empty.
TPatchPlan TExifBlockDates::ChangedSpans() const {
  TPatchPlan spans;
  for (const Loaded& loaded : loaded_) {
    const std::vector<TExifTag>& tags = Section(loaded.kind).Tags();
    // A section that cannot grow keeps its tags in their places.
    if (tags.size() != loaded.tags.size()) throw EIllegalEditOfExifData(kMsgIllegalEdit);
    for (std::size_t index = 0; index < tags.size(); ++index) {
      const TExifTag& tag = tags[index];
      const TExifTag* before = &loaded.tags[index];
      if (SameValue(tag, *before)) continue;
      const TTiffTagInfo* entry = EntryOf(loaded.entries, loaded.tags, index);
      if (before->ID != tag.ID || !entry) throw EIllegalEditOfExifData(kMsgIllegalEdit);
      const std::vector<std::uint8_t> value = tag.ValueInOrder(order_);
      // Type and count are as before and the value lies outside the entry, so the entry stays
      // valid and only the value is written. A date text of 19 characters and its closing zero, 20
      // bytes, takes this path.
      if (tag.DataType == before->DataType && tag.ElementCount == before->ElementCount &&
          value.size() > kInlineValueSize) {
        spans.push_back({tag.OriginalDataOffset, value});
        continue;
      }
      // Otherwise the whole entry is written anew. The zeros matter for a short value: a
      // sub-second text of 3 bytes fills bytes 8 to 10, and byte 11 stays 0.
      std::vector<std::uint8_t> header(kEntrySize, 0);
      PutU16(header.data(), tag.ID, order_);
      PutU16(header.data() + 2, tag.DataType, order_);
      PutU32(header.data() + 4, static_cast<std::uint32_t>(tag.ElementCount), order_);
      if (value.size() > kInlineValueSize) {
        PutU32(header.data() + 8, tag.OriginalDataOffset, order_);
        spans.push_back({tag.OriginalDataOffset, value});
      } else {
        std::copy(value.begin(), value.end(), header.begin() + 8);
      }
      spans.push_back({entry->HeaderOffset, std::move(header)});
    }
  }
  return spans;
}

TEmbeddedPlan PlanEmbeddedDates(std::span<const std::uint8_t> tiff,
                                std::optional<std::span<const std::uint8_t>> packet,
                                TDateTimeTagValue date) {
  TExifBlockDates block{TTiffParser(tiff, 0)};
  // Must come before SetPresentDates, or the new date would have no packet to be mirrored into.
  if (packet) block.XMPPacket().SetRawText(*packet);
  block.SetPresentDates(date);
  TEmbeddedPlan plan{block.ChangedSpans(), std::nullopt};
  // Plan.Packet stays empty when the packet did not change, so the caller has nothing to write for
  // it. The old size is passed on as the room the new text has.
  if (packet && block.XMPPacket().Changed()) {
    plan.Packet = PacketTextForRoom(block.XMPPacket(), packet->size());
  }
  return plan;
}

// Checks the plan by its effect: the same reader runs on the file and on the file seen through the
// patch, and the two results are compared. The file itself is not written here.
TPatchPlan CheckedImagePlan(const TByteSource& file, TPatchPlan spans, TDateTimeTagValue date,
                            TImageDates (*read)(const TByteSource&),
                            const std::optional<TImageDates>& as_read) {
  TPatchPlan plan = SortedPlan(std::move(spans));
  // A caller that has just read the file passes the result in, which saves this first read.
  const TImageDates before = as_read ? *as_read : read(file);
  const TImageDates after = read(TPatchedSource(file, plan));
  // The day count 0 is written as blanks, which read as missing.
  const bool written_blank = date.Value() == 0.0;
  // Compares whole seconds, since a file without a sub-second tag cannot hold the rest: 5750 ms
  // and 5000 ms both give 5 and count as equal. A value that was missing must still be missing.
  const auto same_second = [&](TDateTimeTagValue was, TDateTimeTagValue now) {
    if (was.MissingOrInvalid() || written_blank) return now.MissingOrInvalid();
    return !now.MissingOrInvalid() && ToMilliseconds(now) / 1000 == ToMilliseconds(date) / 1000;
  };
  // The XMP packet may go from unparsed to parsed but not the other way.
  const bool kept = before.HasExifBlock == after.HasExifBlock &&
                    same_second(before.Exif.DateTimeOriginal, after.Exif.DateTimeOriginal) &&
                    same_second(before.Exif.DateTimeDigitized, after.Exif.DateTimeDigitized) &&
                    same_second(before.Exif.DateTime, after.Exif.DateTime) &&
                    before.Xmp.Found == after.Xmp.Found && (!before.Xmp.Parsed || after.Xmp.Parsed);
  if (!kept) throw EDamagedContainer("The file's values overlap: a patch would change others");
  return plan;
}

TImageDates ReadEmbeddedDates(std::optional<std::span<const std::uint8_t>> tiff,
                              std::optional<std::span<const std::uint8_t>> packet, TXmpRead xmp) {
  // Starts with no block, missing dates and default XMP facts, which is also the result when both
  // inputs are absent.
  TImageDates dates;
  if (tiff) {
    dates.HasExifBlock = true;
    dates.Exif = TExifBlockDates(TTiffParser(*tiff, 0)).Dates();
  }
  if (packet) dates.Xmp = XmpFactsOf(*packet, xmp);
  return dates;
}

}  // namespace stampwise

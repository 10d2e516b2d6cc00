/*
 * Collects the date values of a QuickTime or MP4 file and plans a patch that moves them to a new
 * date without changing the size of a box. One walk over the box tree, ReadDates, gathers header
 * times and date texts into a TVideoDates, each with its absolute file offset. The planner turns
 * those offsets into replacement spans exactly as long as the old bytes. It then runs the same
 * walk over the patched view of the file and compares the result with what it meant to write. The
 * helpers report trouble by throwing, and both public entry points run their work inside
 * GuardFormatStep.
 */
#include "photo/quicktime_dates.h"

#include <algorithm>
#include <array>

#include "photo/byte_order.h"

namespace stampwise {
namespace {

constexpr TFourCC kBoxTrack = FourCC("trak");
constexpr TFourCC kBoxMedia = FourCC("mdia");
constexpr TFourCC kBoxUserData = FourCC("udta");
constexpr TFourCC kBoxKeys = FourCC("keys");
constexpr TFourCC kBoxItemList = FourCC("ilst");
constexpr TFourCC kBoxData = FourCC("data");
constexpr TFourCC kBoxUserDataDate = FourCC("date");
constexpr TFourCC kItemDay = 0xA9646179;  // "©day", the copyright sign in Mac Roman
// The boxes a QuickTime or MP4 file may begin with.
constexpr std::array kFirstBoxes = {kBoxFileType,   kBoxMovie,      FourCC("mdat"), FourCC("free"),
                                    FourCC("skip"), FourCC("wide"), FourCC("pnot"), FourCC("junk")};
constexpr std::uint32_t kUtf8Data = 1;
constexpr std::size_t kDataHeader = 8;  // the type indicator and the locale
constexpr std::size_t kFullBoxHeader = 4;
constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kMillisecondsPerMinute = 60000;

// The zero point of the header times. The date is a fixed valid one, so the result is dereferenced
// without a test.
TDateTime Epoch1904() { return *EncodeDate(1904, 1, 1); }

// Needs at least four bytes; each caller checks the size, or asks for exactly four, beforehand.
std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes) {
  return ReadU32(bytes, TEndianness::BigEndian);
}

// The version byte is read on its own first, because it decides how wide the two times are. Only
// the times are read after that, not the rest of the header.
TMovieHeaderTimes ReadHeader(const TByteSource& file, const TBox& box) {
  // The minimum asks for no byte at all from an empty payload, so the emptiness test below can
  // name the problem.
  const std::vector<std::uint8_t> version =
      ReadSourceBytes(file, box.PayloadOffset(), std::min<std::uint64_t>(box.PayloadSize(), 1));
  if (version.empty()) throw EDamagedContainer("A movie header box is empty");
  if (version[0] > 1) throw EUnsupportedLayout("A movie header box of an unknown version");
  TMovieHeaderTimes times;
  times.Box = box.Type;
  times.Version = version[0];
  times.Offset = box.PayloadOffset() + kFullBoxHeader;
  const std::size_t width = times.Version == 1 ? 8 : 4;
  // Version 0 needs 4 + 2 * 4 = 12 payload bytes, version 1 needs 4 + 2 * 8 = 20.
  if (box.PayloadSize() < kFullBoxHeader + 2 * width) {
    throw EDamagedContainer("A movie header box is cut short");
  }
  const std::vector<std::uint8_t> fields = ReadSourceBytes(file, times.Offset, 2 * width);
  TPayloadReader reader(fields);
  times.Created = reader.Number(width);
  times.Modified = reader.Number(width);
  return times;
}

// The text is parsed once, here. One that does not parse is still recorded, so that the planner
// can check that the patch left it alone.
TQuickTimeDateText DateText(TQuickTimeTextKind kind, std::uint64_t offset,
                            std::vector<std::uint8_t> bytes) {
  TQuickTimeDateText text{kind, offset, std::string(bytes.begin(), bytes.end()), std::nullopt};
  text.Parsed = ParseIsoDateText(text.Text);
  return text;
}

// The UTF-8 texts of an item's data boxes.
void ReadItemTexts(const TByteSource& file, const TBox& item, TQuickTimeTextKind kind,
                   std::vector<TQuickTimeDateText>& texts) {
  for (const TBox& data : ReadChildBoxes(file, item)) {
    if (data.Type != kBoxData || data.PayloadSize() < kDataHeader) continue;
    const std::vector<std::uint8_t> payload = ReadPayload(file, data);
    // The low 24 bits of the type indicator tell the kind of value; the top byte is masked off
    // before comparing.
    if ((BigEndian32(payload) & 0xFFFFFF) != kUtf8Data) continue;
    // The offset points behind the type indicator and locale, so a patch replaces the text alone.
    texts.push_back(DateText(kind, data.PayloadOffset() + kDataHeader,
                             {payload.begin() + kDataHeader, payload.end()}));
  }
}

// The 1-based index of the creation-date key, or 0.
std::uint32_t CreationDateKeyIndex(const TByteSource& file, const TBox& keys) {
  const std::vector<std::uint8_t> payload = ReadPayload(file, keys);
  TPayloadReader reader(payload);
  reader.Skip(kFullBoxHeader);
  const std::uint32_t count = reader.U32();
  // Counting starts at 1 because item lists refer to keys by a 1-based number, which leaves 0 free
  // to mean no such key.
  for (std::uint32_t index = 1; index <= count; ++index) {
    // The size covers itself and the namespace, 4 bytes each, so the 32-character creation-date
    // key has a size of 40. A size below 8 is refused before the subtraction, which would
    // otherwise wrap around to a huge length.
    const std::uint32_t size = reader.U32();
    if (size < 8) throw EDamagedContainer("A metadata key is cut short");
    reader.Skip(4);  // its namespace
    const std::size_t start = reader.Position();
    reader.Skip(size - 8);
    const std::string_view name(reinterpret_cast<const char*>(payload.data()) + start, size - 8);
    if (name == kCreationDateKey) return index;
  }
  return 0;
}

// An item's box type is either the ©day code or, for keyed metadata, the number of its key: when
// the creation date is the third key, its text sits in the item of type 3. Without an item list
// there is nothing to look up, and the keys are not opened.
void ReadMeta(const TByteSource& file, const TBox& meta, std::vector<TQuickTimeDateText>& texts) {
  const std::vector<TBox> children = ReadChildBoxes(file, meta, MetaChildrenOffset(file, meta));
  const std::optional<TBox> items = FirstBox(children, kBoxItemList);
  if (!items) return;
  const std::optional<TBox> keys = FirstBox(children, kBoxKeys);
  // An index of 0 must be excluded when items are compared below, or an item of type 0 would pass
  // for the creation date.
  const std::uint32_t creation_date = keys ? CreationDateKeyIndex(file, *keys) : 0;
  for (const TBox& item : ReadChildBoxes(file, *items)) {
    if (item.Type == kItemDay) {
      ReadItemTexts(file, item, TQuickTimeTextKind::ItemListDay, texts);
    } else if (creation_date != 0 && item.Type == creation_date) {
      ReadItemTexts(file, item, TQuickTimeTextKind::CreationDateKey, texts);
    }
  }
}

// A ©day of user data: QuickTime texts (size, language, text) or, as some writers do, data boxes.
void ReadUserDataDay(const TByteSource& file, const TBox& day,
                     std::vector<TQuickTimeDateText>& texts) {
  const std::vector<std::uint8_t> payload = ReadPayload(file, day);
  // In a data box the type follows a 4-byte size, so the word at payload offset 4 tells the two
  // layouts apart.
  if (payload.size() >= 8 && BigEndian32(std::span(payload).subspan(4)) == kBoxData) {
    ReadItemTexts(file, day, TQuickTimeTextKind::ItemListDay, texts);
    return;
  }
  TPayloadReader reader(payload);
  // Several texts may follow one another, for instance one per language. The first starts at
  // payload offset 4; if it is 10 bytes long it ends at 14, where the next size field begins.
  while (reader.Left() > 0) {
    const std::uint16_t size = reader.U16();
    reader.Skip(2);  // the language
    const std::size_t start = reader.Position();
    reader.Skip(size);
    texts.push_back(DateText(TQuickTimeTextKind::UserDataDay, day.PayloadOffset() + start,
                             {payload.begin() + static_cast<std::ptrdiff_t>(start),
                              payload.begin() + static_cast<std::ptrdiff_t>(start + size)}));
  }
}

// The payload of a date box is the text itself, with no size or language before it, so its offset
// is the payload's. A meta box in here is read just like one directly in the movie box.
void ReadUserData(const TByteSource& file, const TBox& user_data,
                  std::vector<TQuickTimeDateText>& texts) {
  for (const TBox& box : ReadChildBoxes(file, user_data)) {
    if (box.Type == kItemDay) {
      ReadUserDataDay(file, box, texts);
    } else if (box.Type == kBoxUserDataDate) {
      texts.push_back(
          DateText(TQuickTimeTextKind::UserDataDate, box.PayloadOffset(), ReadPayload(file, box)));
    } else if (box.Type == kBoxMeta) {
      ReadMeta(file, box, texts);
    }
  }
}

TVideoDates ReadDates(const TByteSource& file) {
  // Bytes 4 to 7 hold the type of the first box. The size test comes first so that a tiny file
  // counts as another format and is not read past its end.
  const bool begins_as_movie =
      file.Size() >= 8 && std::find(kFirstBoxes.begin(), kFirstBoxes.end(),
                                    BigEndian32(ReadSourceBytes(file, 4, 4))) != kFirstBoxes.end();
  if (!begins_as_movie) throw ENotThisFormat("The file is no QuickTime or MP4 file");
  const std::vector<TBox> top = ReadBoxes(file, 0, file.Size());
  const std::optional<TBox> movie = FirstBox(top, kBoxMovie);
  if (!movie) throw EDamagedContainer("The file has no movie box");
  TVideoDates dates;
  for (const TBox& box : ReadChildBoxes(file, *movie)) {
    if (box.Type == kBoxMovieHeader) {
      dates.Headers.push_back(ReadHeader(file, box));
    } else if (box.Type == kBoxTrack) {
      // The track header lies directly in the track, the media header one level deeper in its
      // media box. Headers are appended as they are met, and the read-back check relies on that
      // order to pair old with new.
      for (const TBox& part : ReadChildBoxes(file, box)) {
        if (part.Type == kBoxTrackHeader) dates.Headers.push_back(ReadHeader(file, part));
        if (part.Type != kBoxMedia) continue;
        for (const TBox& media : ReadChildBoxes(file, part)) {
          if (media.Type == kBoxMediaHeader) dates.Headers.push_back(ReadHeader(file, media));
        }
      }
    } else if (box.Type == kBoxUserData) {
      ReadUserData(file, box, dates.Texts);
    } else if (box.Type == kBoxMeta) {
      ReadMeta(file, box, dates.Texts);
    }
  }
  return dates;
}

// Big-endian bytes, filled from the last one backwards: width 4 and 0x01020304 give 01 02 03 04.
// Higher bits that do not fit the width are dropped, so the planner checks the range of version-0
// headers first.
std::vector<std::uint8_t> TimeBytes(std::size_t width, std::uint64_t seconds) {
  std::vector<std::uint8_t> bytes(width);
  for (std::size_t i = 0; i < width; ++i) {
    bytes[width - 1 - i] = static_cast<std::uint8_t>(seconds >> (8 * i));
  }
  return bytes;
}

// A time of 0 is one the writer did not know: it stays unset, as a missing EXIF date stays
// missing.
std::uint64_t NewTime(std::uint64_t old_time, std::uint64_t seconds) {
  return old_time == 0 ? 0 : seconds;
}

// The header's times that are set: one span when both are, as they lie side by side.
void AddHeaderSpans(const TMovieHeaderTimes& header, std::uint64_t seconds, TPatchPlan& spans) {
  const std::size_t width = header.Version == 1 ? 8 : 4;
  std::vector<std::uint8_t> created = TimeBytes(width, NewTime(header.Created, seconds));
  const std::vector<std::uint8_t> modified = TimeBytes(width, NewTime(header.Modified, seconds));
  if (header.Created != 0 && header.Modified != 0) {
    created.insert(created.end(), modified.begin(), modified.end());
    spans.push_back({header.Offset, std::move(created)});
  } else if (header.Created != 0) {
    spans.push_back({header.Offset, std::move(created)});
  } else {
    // Only the modification time is set here, as the planner skips headers with neither. It lies
    // one width behind the creation time: 4 bytes on in version 0, 8 in version 1.
    spans.push_back({header.Offset + width, modified});
  }
}

}  // namespace

// The result points into Headers and is valid only as long as that vector is unchanged; null when
// there is no movie header.
const TMovieHeaderTimes* TVideoDates::MovieHeader() const {
  const auto found = std::find_if(Headers.begin(), Headers.end(), [](const TMovieHeaderTimes& h) {
    return h.Box == kBoxMovieHeader;
  });
  return found == Headers.end() ? nullptr : &*found;
}

const TQuickTimeDateText* TVideoDates::CreationDate() const {
  const auto found = std::find_if(Texts.begin(), Texts.end(), [](const TQuickTimeDateText& text) {
    return text.Kind == TQuickTimeTextKind::CreationDateKey && text.Parsed;
  });
  return found == Texts.end() ? nullptr : &*found;
}

// For example, 86400 seconds give 1904-01-02 00:00 UTC.
TDateTime MovieTimeToUtc(std::uint64_t seconds) {
  return FromMilliseconds(ToMilliseconds(Epoch1904()) +
                          static_cast<std::int64_t>(seconds) * kMillisecondsPerSecond);
}

std::optional<std::uint64_t> UtcToMovieTime(TDateTime utc) {
  const std::int64_t since = ToMilliseconds(utc) - ToMilliseconds(Epoch1904());
  // Tested before the division, which rounds toward zero: half a second before 1904 would
  // otherwise become time 0.
  if (since < 0) return std::nullopt;
  return static_cast<std::uint64_t>(since / kMillisecondsPerSecond);
}

TFormatOutcome<TVideoDates> ReadQuickTimeDates(const TByteSource& file) {
  return GuardFormatStep([&] { return ReadDates(file); });
}

TPatchOutcome PlanQuickTimeDates(const TByteSource& file, const TVideoDate& date) {
  return GuardFormatStep([&] {
    const TVideoDates dates = ReadDates(file);
    // The offset is local minus UTC, so it is subtracted: 10:00 local at 120 minutes is 08:00 UTC.
    const TDateTime utc = FromMilliseconds(ToMilliseconds(date.Local) -
                                           date.UtcOffsetMinutes * kMillisecondsPerMinute);
    const std::optional<std::uint64_t> seconds = UtcToMovieTime(utc);
    if (!seconds) throw EDateOutOfRange("A movie cannot hold a date before 1904");
    TPatchPlan spans;
    for (const TMovieHeaderTimes& header : dates.Headers) {
      // Skipped before the range check, so that a header without set times cannot make a late date
      // fail.
      if (header.Created == 0 && header.Modified == 0) continue;
      if (header.Version == 0 && *seconds > kLatestVersion0Time) {
        throw EDateOutOfRange("A version-0 movie header cannot hold a date after 2040-02-06");
      }
      AddHeaderSpans(header, *seconds, spans);
    }
    std::vector<std::string> texts;
    for (const TQuickTimeDateText& text : dates.Texts) {
      // This list holds the text expected at each position after patching: the old one at first,
      // replaced below if the text is rewritten.
      texts.push_back(text.Text);
      if (!text.Parsed) continue;
      const auto written = FormatIsoDateText(text.Parsed->Form, date.Local, date.UtcOffsetMinutes);
      if (!written) throw EUnsupportedLayout("A date text's form cannot say the new date");
      // Any difference in length is refused, a shorter text included, since the bytes must fill
      // exactly the old place.
      if (written->size() != text.Text.size()) throw ENoRoomInPlace("A date text would grow");
      texts.back() = *written;
      spans.push_back({text.Offset, {written->begin(), written->end()}});
    }
    // Spans were added headers first and texts second, which need not be their order in the file.
    TPatchPlan plan = SortedPlan(std::move(spans));
    // Read back: the same boxes and texts, holding the new date.
    const TVideoDates after = ReadDates(TPatchedSource(file, plan));
    // The counts are compared first because this form of std::equal takes the second header range
    // to be as long as the first.
    const bool kept =
        after.Headers.size() == dates.Headers.size() &&
        std::equal(after.Headers.begin(), after.Headers.end(), dates.Headers.begin(),
                   [&](const TMovieHeaderTimes& header, const TMovieHeaderTimes& before) {
                     // The same rule as when writing, so a time that was 0 must still read as 0.
                     return header.Created == NewTime(before.Created, *seconds) &&
                            header.Modified == NewTime(before.Modified, *seconds);
                   }) &&
        std::equal(after.Texts.begin(), after.Texts.end(), texts.begin(), texts.end(),
                   [](const TQuickTimeDateText& text, const std::string& expected) {
                     return text.Text == expected;
                   });
    if (!kept) throw EDamagedContainer("The file's boxes overlap: a patch would change others");
    return plan;
  });
}

}  // namespace stampwise

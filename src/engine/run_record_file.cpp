/*
 * Appends the entries of a run to its record file and reads them back in either direction. A
 * writer comes from Start with the header already written, takes items and their changes in call
 * order, and ends with Finish. A reader comes from Open, which checks the header and sets first_
 * and end_, the stretch of whole entries after it; Forward and Backward stay within these. Every
 * frame, whichever way it is reached, passes the checks in FrameAt before its payload is read.
 */
#include "engine/run_record_file.h"

#include <array>

namespace stampwise {

namespace {

using platform::FileError;

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  // Each byte is widened before its shift; the top one, shifted by 24 as a plain int, could reach
  // the sign bit.
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// Lets FrameAt refuse a byte that is no tag before it is cast to RecordTag.
bool IsTag(std::uint8_t byte) {
  for (const RecordTag tag : {RecordTag::Header, RecordTag::Item, RecordTag::Contents,
                              RecordTag::Sidecar, RecordTag::End}) {
    if (byte == static_cast<std::uint8_t>(tag)) return true;
  }
  return false;
}

std::error_code Damaged() { return make_error_code(FileError::RunRecordDamaged); }

}  // namespace

platform::Result<RunRecordWriter> RunRecordWriter::Start(const RunHeader& header) {
  auto file = platform::RunRecordFile::Create();
  if (!file.ok()) return file.error();
  RunRecordWriter writer(std::move(*file));
  // The header is appended before the caller gets the writer, so no other entry can come ahead of
  // it.
  if (const platform::Status written = writer.file_.Append(EncodeEntry(header)); !written.ok()) {
    return written.error();
  }
  return writer;
}

platform::Status RunRecordWriter::Add(const RecordedItem& item) {
  if (const platform::Status written = file_.Append(EncodeEntry(item)); !written.ok()) {
    return written;
  }
  // A sync needs both enough items and enough time since the last one. While the time is too short
  // the count stays at or above the threshold, so each further item asks the clock again; below
  // the threshold the clock is not read.
  if (++unsynced_items_ < kItemsPerSync) return {};
  const auto now = std::chrono::steady_clock::now();
  if (now - last_sync_ < kSyncInterval) return {};
  unsynced_items_ = 0;
  last_sync_ = now;
  return file_.SyncSoon();
}

// Joins the entries into one append, each still with its own frame; no edits means no write at
// all.
platform::Status RunRecordWriter::Add(std::span<const ContentsEdit> edits) {
  std::vector<std::uint8_t> entries;
  for (const ContentsEdit& edit : edits) {
    const std::vector<std::uint8_t> entry = EncodeEntry(edit);
    entries.insert(entries.end(), entry.begin(), entry.end());
  }
  if (entries.empty()) return {};
  return file_.Append(entries);
}

platform::Status RunRecordWriter::Add(const RecordedSidecar& sidecar) {
  return file_.Append(EncodeEntry(sidecar));
}

platform::Status RunRecordWriter::Finish(const RunTotals& totals) {
  // The totals mark the run as finished, so they go in last; if they cannot be written, the error
  // is returned before Close is called.
  if (const platform::Status written = file_.Append(EncodeEntry(totals)); !written.ok()) {
    return written;
  }
  return file_.Close();
}

platform::Result<RunRecordReader> RunRecordReader::Open(const std::string& name) {
  auto file = platform::RunRecordFile::Open(name);
  if (!file.ok()) return file.error();
  RunRecordReader reader(std::move(*file));
  const auto size = reader.file_.Size();
  if (!size.ok()) return size.error();
  const auto head = reader.FrameAt(0, *size);
  if (!head || head->tag != RecordTag::Header) return Damaged();
  const auto payload = reader.Payload(*head);
  if (!payload.ok()) return payload.error();
  const auto header = DecodeHeader(*payload);
  if (!header) return Damaged();
  reader.header_ = *header;
  // A frame's offset is that of its payload, not of its tag. A header payload of 30 bytes starts
  // at 5, so the first entry after it starts at 5 + 30 + 4 = 39.
  reader.first_ = head->offset + head->length + kFrameTail;

  // A whole last entry shows at once; a torn one (a crash while it was written) is found by
  // walking the entries from the start, and left out.
  reader.end_ = *size;
  const auto last = reader.FrameEndingAt(*size);
  // The second test catches a last frame that is the header itself or would reach into it. With
  // nothing but a header the walk below stops at once and end_ equals first_.
  if (!last || last->offset < reader.first_ + kFrameHead) {
    reader.end_ = reader.first_;
    while (const auto frame = reader.FrameAt(reader.end_, *size)) {
      reader.end_ = frame->offset + frame->length + kFrameTail;
    }
  } else if (last->tag == RecordTag::End) {
    const auto totals = reader.Payload(*last);
    // Totals that cannot be read or decoded leave totals_ empty, and the record still opens.
    if (totals.ok()) reader.totals_ = DecodeTotals(*totals);
  }
  return reader;
}

std::optional<RunRecordReader::Frame> RunRecordReader::FrameAt(std::uint64_t offset,
                                                               std::uint64_t limit) const {
  std::array<std::uint8_t, kFrameHead> head{};
  // The smallest frame is nine bytes, with an empty payload. The order of the tests keeps the
  // subtraction from wrapping.
  if (limit < offset || limit - offset < kFrameHead + kFrameTail) return std::nullopt;
  if (!file_.ReadAt(offset, head).ok() || !IsTag(head[0])) return std::nullopt;
  const std::uint32_t length = LittleEndian32(&head[1]);
  // Compared with the room left before it is used as a distance, so the closing length is not
  // looked for beyond the limit.
  if (length > limit - offset - kFrameHead - kFrameTail) return std::nullopt;
  std::array<std::uint8_t, kFrameTail> tail{};
  // A frame counts as whole only when the closing length repeats the first; an entry torn inside
  // its payload lacks it.
  if (!file_.ReadAt(offset + kFrameHead + length, tail).ok() ||
      LittleEndian32(tail.data()) != length) {
    return std::nullopt;
  }
  return Frame{static_cast<RecordTag>(head[0]), offset + kFrameHead, length};
}

std::optional<RunRecordReader::Frame> RunRecordReader::FrameEndingAt(std::uint64_t end) const {
  std::array<std::uint8_t, kFrameTail> tail{};
  if (end < kFrameHead + kFrameTail || !file_.ReadAt(end - kFrameTail, tail).ok()) {
    return std::nullopt;
  }
  const std::uint64_t length = LittleEndian32(tail.data());
  if (length > end - kFrameHead - kFrameTail) return std::nullopt;
  // With end 100 and a length of 20 the frame starts at 100 - 4 - 20 - 5 = 71. FrameAt then checks
  // the tag and lengths from there, since the bytes before end may be no closing length at all.
  const std::uint64_t start = end - kFrameTail - length - kFrameHead;
  return FrameAt(start, end);
}

platform::Result<std::vector<std::uint8_t>> RunRecordReader::Payload(const Frame& frame) const {
  // FrameAt has already held the length within the file's bounds, so a damaged length does not set
  // the size of this buffer.
  std::vector<std::uint8_t> payload(frame.length);
  if (const platform::Status read = file_.ReadAt(frame.offset, payload); !read.ok()) {
    return read.error();
  }
  return payload;
}

platform::Status RunRecordReader::Forward(const Visit& visit) const {
  std::uint64_t at = first_;
  while (at < end_) {
    const auto frame = FrameAt(at, end_);
    if (!frame) return Damaged();
    const auto payload = Payload(*frame);
    if (!payload.ok()) return payload.error();
    // A visitor that returns false ends the walk early, and that counts as success.
    if (!visit(frame->tag, *payload)) return {};
    at = frame->offset + frame->length + kFrameTail;
  }
  return {};
}

platform::Status RunRecordReader::Backward(const Visit& visit) const {
  std::uint64_t end = end_;
  while (end > first_) {
    const auto frame = FrameEndingAt(end);
    // The second test keeps the walk from handing the header to the visitor as an entry.
    if (!frame || frame->offset < first_ + kFrameHead) return Damaged();
    const auto payload = Payload(*frame);
    if (!payload.ok()) return payload.error();
    if (!visit(frame->tag, *payload)) return {};
    // The start of this frame is the end of the one before it.
    end = frame->offset - kFrameHead;
  }
  return {};
}

}  // namespace stampwise

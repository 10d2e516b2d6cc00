#include "engine/contents_edit.h"

#include <algorithm>
#include <cstring>

namespace stampwise {

namespace {

// Equal bytes between two stretches that cost less than an edit of their own are kept in one.
constexpr std::size_t kJoinedGap = 48;
// Equal runs are passed over this many bytes at a time: a photo's patch leaves most of the
// packet it rewrites as it was.
constexpr std::size_t kSkippedRun = 64;

// The first offset from at on where before and after differ, or size.
std::size_t NextDiffering(const ContentsEdit& edit, std::size_t at, std::size_t size) {
  while (size - at >= kSkippedRun &&
         std::memcmp(edit.before.data() + at, edit.after.data() + at, kSkippedRun) == 0) {
    at += kSkippedRun;
  }
  while (at < size && edit.before[at] == edit.after[at]) ++at;
  return at;
}

}  // namespace

std::vector<ContentsEdit> DifferingStretches(const ContentsEdit& edit) {
  std::vector<ContentsEdit> edits;
  const std::size_t size = std::min(edit.before.size(), edit.after.size());
  for (std::size_t at = NextDiffering(edit, 0, size); at < size;) {
    std::size_t last_differing = at;
    for (std::size_t next = at + 1; next < size && next - last_differing <= kJoinedGap; ++next) {
      if (edit.before[next] != edit.after[next]) last_differing = next;
    }
    const std::size_t end = last_differing + 1;
    ContentsEdit part{edit.offset + at, {}, {}, edit.old_length, edit.new_length};
    part.before.assign(edit.before.begin() + static_cast<std::ptrdiff_t>(at),
                       edit.before.begin() + static_cast<std::ptrdiff_t>(end));
    part.after.assign(edit.after.begin() + static_cast<std::ptrdiff_t>(at),
                      edit.after.begin() + static_cast<std::ptrdiff_t>(end));
    edits.push_back(std::move(part));
    at = NextDiffering(edit, end, size);
  }
  return edits;
}

namespace {

// A change that keeps the length: each span against the bytes it overwrites, read where it
// lies, so that patches far apart (a video's boxes behind its media data) cost their own size
// and not that of the file before them.
platform::Result<std::vector<ContentsEdit>> EditsInPlace(const platform::File& file,
                                                         const platform::ContentsChange& change,
                                                         std::uint64_t length) {
  std::vector<ContentsEdit> edits;
  for (const platform::ContentsSpan& span : change.spans) {
    if (span.offset > length || span.bytes.size() > length - span.offset) {
      return make_error_code(platform::FileError::RunRecordDamaged);
    }
    ContentsEdit edit{span.offset, std::vector<std::uint8_t>(span.bytes.size()),
                      std::vector<std::uint8_t>(span.bytes.begin(), span.bytes.end()), length,
                      length};
    if (const platform::Status read = file.ReadAt(span.offset, edit.before); !read.ok()) {
      return read.error();
    }
    for (ContentsEdit& part : DifferingStretches(edit)) edits.push_back(std::move(part));
  }
  return edits;
}

}  // namespace

platform::Result<std::vector<ContentsEdit>> EditsOf(const platform::File& file,
                                                    const platform::ContentsChange& change) {
  const auto size = file.Size();
  if (!size.ok()) return size.error();
  if (*size == change.new_length) return EditsInPlace(file, change, *size);
  ContentsEdit edit;
  edit.old_length = *size;
  edit.new_length = change.new_length;
  const std::uint64_t first = change.spans.empty()
                                  ? std::min(edit.old_length, edit.new_length)
                                  : std::min(change.spans.front().offset, edit.new_length);
  // A change of length moves every byte behind it: the edit reaches to either end.
  const std::uint64_t old_end = edit.old_length;
  const std::uint64_t new_end = edit.new_length;
  auto contents = file.ReadPrefix(static_cast<std::size_t>(std::max(old_end, first)));
  if (!contents.ok()) return contents.error();
  if (contents->size() < old_end) return make_error_code(platform::FileError::RunRecordDamaged);

  std::vector<std::uint8_t> after(contents->begin() + static_cast<std::ptrdiff_t>(first),
                                  contents->begin() + static_cast<std::ptrdiff_t>(old_end));
  after.resize(static_cast<std::size_t>(new_end - first));
  for (const platform::ContentsSpan& span : change.spans) {
    std::copy(span.bytes.begin(), span.bytes.end(),
              after.begin() + static_cast<std::ptrdiff_t>(span.offset - first));
  }
  std::vector<std::uint8_t> before(contents->begin() + static_cast<std::ptrdiff_t>(first),
                                   contents->begin() + static_cast<std::ptrdiff_t>(old_end));
  // Cut what stays the same at either end.
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  edit.offset = first + head;
  edit.before.assign(before.begin() + static_cast<std::ptrdiff_t>(head),
                     before.end() - static_cast<std::ptrdiff_t>(tail));
  edit.after.assign(after.begin() + static_cast<std::ptrdiff_t>(head),
                    after.end() - static_cast<std::ptrdiff_t>(tail));
  return std::vector<ContentsEdit>{std::move(edit)};
}

std::vector<std::uint8_t> WithoutEdit(const std::vector<std::uint8_t>& contents,
                                      const ContentsEdit& edit) {
  std::vector<std::uint8_t> restored(contents.begin(),
                                     contents.begin() + static_cast<std::ptrdiff_t>(edit.offset));
  restored.insert(restored.end(), edit.before.begin(), edit.before.end());
  restored.insert(restored.end(),
                  contents.begin() + static_cast<std::ptrdiff_t>(edit.offset + edit.after.size()),
                  contents.end());
  return restored;
}

}  // namespace stampwise

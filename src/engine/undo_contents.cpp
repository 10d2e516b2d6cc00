/*
 * Works out from a file's recorded edits what it held before the run, and writes that back. One
 * routine reads a window of the file and takes the edits back in memory; the check keeps only its
 * status, while the restore goes on to write the difference. The restore repeats the comparison
 * itself, so bytes altered under an edit since the check are refused and not overwritten. Edits
 * must come last first, as each is compared with the bytes and length left once the later ones are
 * gone.
 */
#include "engine/undo_contents.h"

#include <algorithm>

namespace stampwise {

namespace {

using platform::FileError;

// The offset is tested first so that the subtraction cannot wrap: with 10 bytes held, offset 8 and
// 3 bytes to match, 3 exceeds the 2 left and the answer is no.
bool Matches(const std::vector<std::uint8_t>& contents, std::uint64_t offset,
             const std::vector<std::uint8_t>& bytes) {
  return offset <= contents.size() && bytes.size() <= contents.size() - offset &&
         std::equal(bytes.begin(), bytes.end(),
                    contents.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The file's bytes from base as far as the edits reach (all of them when one changed the
// length), and the same once the edits that are there are taken back.
struct ContentsToRestore {
  std::uint64_t base = 0;
  std::uint64_t length = 0;  // of the file now
  std::vector<std::uint8_t> now;
  std::vector<std::uint8_t> restored;
  bool whole = false;
};

platform::Result<std::vector<std::uint8_t>> ReadWindow(const platform::File& file,
                                                       std::uint64_t base, std::uint64_t end,
                                                       std::uint64_t length) {
  // Both ends are cut to the file's length, so edits reaching past its end give a shorter window,
  // and Matches refuses the bytes that are missing.
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::min(end, length) - std::min(base, length)));
  if (bytes.empty()) return bytes;
  if (const platform::Status read = file.ReadAt(base, bytes); !read.ok()) return read.error();
  return bytes;
}

platform::Result<ContentsToRestore> ReadContentsToRestore(const platform::File& file,
                                                          const std::vector<ContentsEdit>& edits) {
  const auto size = file.Size();
  if (!size.ok()) return size.error();
  ContentsToRestore state;
  state.length = *size;
  std::uint64_t reach = 0;
  // Edits of 4 bytes at 100 and 10 bytes at 40 give base 40 and reach 104: 64 bytes are read, and
  // the edits lie at 60 and 0 within them.
  state.base = edits.empty() ? 0 : edits.front().offset;
  for (const ContentsEdit& edit : edits) {
    state.whole = state.whole || edit.old_length != edit.new_length;
    state.base = std::min(state.base, edit.offset);
    reach = std::max(reach, edit.offset + std::max(edit.before.size(), edit.after.size()));
  }
  if (state.whole) {
    state.base = 0;
    reach = *size;
  }
  // Bytes the window does not reach cannot hold what the run wrote.
  if (state.base > *size) return make_error_code(FileError::ChangedSinceRun);
  auto contents = ReadWindow(file, state.base, reach, *size);
  if (!contents.ok()) return contents.error();
  state.now = *contents;
  state.restored = std::move(*contents);
  std::uint64_t length = *size;
  for (ContentsEdit edit : edits) {
    edit.offset -= state.base;
    // An edit whose old bytes are already there is passed over, so a write that did not get that
    // far is no obstacle. The length is followed too: once an edit from 1000 to 1008 bytes is
    // taken back, the next one is compared at 1000.
    if (length == edit.new_length && Matches(state.restored, edit.offset, edit.after)) {
      state.restored = WithoutEdit(state.restored, edit);
      length = edit.old_length;
    } else if (!(length == edit.old_length && Matches(state.restored, edit.offset, edit.before))) {
      // Neither what the run wrote nor what was there: changed since.
      return make_error_code(FileError::ChangedSinceRun);
    }
  }
  return state;
}

}  // namespace

platform::Status CheckContents(const platform::File& file, const std::vector<ContentsEdit>& edits) {
  const auto state = ReadContentsToRestore(file, edits);
  return state.ok() ? platform::Status() : platform::Status(state.error());
}

platform::Status PutContentsBack(platform::File& file, const std::vector<ContentsEdit>& edits) {
  const auto state = ReadContentsToRestore(file, edits);
  if (!state.ok()) return state.error();
  if (state->whole) {
    return file.WriteJournalled(platform::ChangeBetween(state->now, state->restored));
  }
  const std::vector<ContentsEdit> stretches =
      DifferingStretches({state->base, state->now, state->restored, state->length, state->length});
  // Nothing differs when the old bytes were already back; the file is then left unwritten.
  if (stretches.empty()) return {};
  if (stretches.size() == 1) return file.WriteAt(stretches.front().offset, stretches.front().after);
  platform::ContentsChange change;
  change.new_length = state->length;
  for (const ContentsEdit& stretch : stretches)
    change.spans.push_back({stretch.offset, stretch.after});
  return file.WriteJournalled(change);
}

}  // namespace stampwise

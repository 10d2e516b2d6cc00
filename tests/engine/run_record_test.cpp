// A run's record: what is written reads back the same, forwards and backwards; a torn last entry
// (a crash while it was written) is left out; old records go, the newest stays; a change of a
// file's bytes is kept as the stretches that differ and taken back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/contents_edit.h"
#include "engine/run_history.h"
#include "engine/run_record_file.h"
#include "platform/file.h"
#include "platform/run_store.h"
#include "run_fixture.h"
#include "support/state_folder.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;

// The base that the other items vary: same name before and after, and one attribute bit changed.
// The first three stamps differ only in the last digit, so swapped fields show, and so does a
// detour through double, which at this size can only hold steps of 16.
RecordedItem Item(const std::u16string& name) {
  RecordedItem item;
  item.folder = u"/pictures/2021/";
  item.folder_identity = {7, 11};
  item.identity = {7, 12};
  item.old_name = name;
  item.new_name = name;
  item.old_attributes = 0x20;
  item.new_attributes = 0x21;
  item.old_stamps = {132'000'000'000'000'001, 132'000'000'000'000'002, 132'000'000'000'000'003, 45,
                     99};
  return item;
}

// Five items, each with another mix of optional parts, so that a field encoded or skipped wrongly
// shifts what follows it. Their order matters: the tests compare whole lists, and reverse the list
// that was read backward.
std::vector<RecordedItem> Items() {
  std::vector<RecordedItem> items;
  items.push_back(Item(u"plain.txt"));
  RecordedItem renamed = Item(u"img_0001.jpg");
  renamed.new_name = u"IMG_0001.JPG";
  renamed.is_file = false;
  renamed.folder_stamps = RecordedStamps{0, 5, 6, 7, 8};
  items.push_back(renamed);
  // The name starts with a lone surrogate, which is not valid UTF-16, so it must survive encoding
  // without being replaced.
  RecordedItem stamped = Item(u"\xDC80 not UTF-8");
  stamped.new_stamps = RecordedStamps{132'100'000'000'000'000, 0, 0, 0, 0};
  stamped.new_attributes.reset();
  // The length 6 is given because the text ends in two zero bytes, which a plain literal would
  // lose.
  stamped.old_store = platform::AttributeStore{std::string("0x20\0\0", 6), true};
  RecordedItem hidden_by_the_run = Item(u"notes.txt");
  hidden_by_the_run.old_store = platform::AttributeStore{};
  items.push_back(hidden_by_the_run);
  RecordedItem first_hidden = Item(u"first.txt");
  first_hidden.old_store = platform::AttributeStore{std::nullopt, false, false};
  items.push_back(first_hidden);
  items.push_back(stamped);
  return items;
}

// The two edits of one change, written together.
const std::vector<ContentsEdit> kEdits{{100, {1, 2, 3}, {4, 5, 6, 7}, 5000, 5001},
                                       {300, {8}, {9}, 5000, 5001}};
// Two edits of different kinds: the first puts four bytes in place of three, so its file grows
// from 5000 to 5001; the second swaps one byte for one and stays at 300. The identity ends in 13
// so that it cannot be mistaken for the item's 12.
const RecordedSidecar kSidecar{
    {7, 13}, u"IMG_0001.CR2.xmp", {0, 5, 6, 7, 8}, {kEdits.front(), {9, {1}, {2}, 300, 300}}};

// Writes records through the real writer into the folder that state_ provides, so a test can reach
// the same file by name through the reader or by path through RecordPath.
class RunRecordTest : public ::testing::Test {
 protected:
  testing::ScopedStateFolder state_;
  const RunHeader header_{kRunRecordVersion,
                          u"9.0",
                          133'000'000'000'000'000,
                          u"",
                          {u"/pictures/2021", u"/pictures/a b.jpg"}};

  // Writes items, then edits, then the sidecar, and returns the record's name. Without finish the
  // record has no totals, like that of a run that broke off. The writer is gone on return, before
  // a caller opens the record. The checks are EXPECT because ASSERT needs a function that returns
  // void.
  std::string WriteRecord(bool finish) {
    auto writer = RunRecordWriter::Start(header_);
    EXPECT_TRUE(writer.ok());
    for (const RecordedItem& item : Items()) EXPECT_TRUE(writer->Add(item).ok());
    // One call adds both edits, yet they read back as two entries, each decoded on its own.
    EXPECT_TRUE(writer->Add(kEdits).ok());
    EXPECT_TRUE(writer->Add(kSidecar).ok());
    if (finish) {
      EXPECT_TRUE(writer->Finish({3, 1}).ok());
    }
    return writer->Name();
  }

  // Gives direct access to the bytes on disk, for damage that the writer would not produce.
  [[nodiscard]] fs::path RecordPath(const std::string& name) const {
    return state_.base() / "stampwise" / "runs" / name;
  }
};

// What a record holds, sorted by kind. The order within a kind is kept, the order between kinds is
// not.
struct Entries {
  std::vector<RecordedItem> items;
  std::vector<ContentsEdit> edits;
  std::vector<RecordedSidecar> sidecars;
};

// Collects the entries in the order the reader visits them, so a backward read gives each list
// last first. Entries with other tags are passed over.
Entries Read(const RunRecordReader& reader, bool backward) {
  Entries entries;
  const auto visit = [&](RecordTag tag, const std::vector<std::uint8_t>& payload) {
    if (tag == RecordTag::Item) entries.items.push_back(*DecodeItem(payload));
    if (tag == RecordTag::Contents) entries.edits.push_back(*DecodeEdit(payload));
    if (tag == RecordTag::Sidecar) entries.sidecars.push_back(*DecodeSidecar(payload));
    return true;
  };
  EXPECT_TRUE((backward ? reader.Backward(visit) : reader.Forward(visit)).ok());
  return entries;
}

TEST_F(RunRecordTest, EntriesReadBackAsWrittenInEitherDirection) {
  const auto reader = RunRecordReader::Open(WriteRecord(true));
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(reader->Header(), header_);
  // The totals are the numbers given to Finish, not a count of entries: the record holds five
  // items.
  EXPECT_EQ(reader->Totals(), (RunTotals{3, 1}));
  const Entries forward = Read(*reader, false);
  EXPECT_EQ(forward.items, Items());
  EXPECT_EQ(forward.edits, kEdits);
  EXPECT_EQ(forward.sidecars, std::vector<RecordedSidecar>{kSidecar});
  // Not const, because its lists are reversed in place before they are compared. The single
  // sidecar has no order to check.
  Entries backward = Read(*reader, true);
  std::reverse(backward.items.begin(), backward.items.end());
  EXPECT_EQ(backward.items, Items());
  std::reverse(backward.edits.begin(), backward.edits.end());
  EXPECT_EQ(backward.edits, kEdits);
}

// The record is left unfinished so that the torn entry comes straight after the last whole one.
// The entry is cut after its first byte, in the middle and one byte short of its end; each time
// the five whole items must still be read, starting from the end.
TEST_F(RunRecordTest, ATornLastEntryIsLeftOutAndTheRestReads) {
  const std::string name = WriteRecord(false);
  const std::vector<std::uint8_t> entry = EncodeEntry(Item(u"cut.txt"));
  for (const std::size_t kept : {std::size_t{1}, entry.size() / 2, entry.size() - 1}) {
    SCOPED_TRACE(kept);
    const fs::path path = RecordPath(name);
    const auto whole = fs::file_size(path);
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(entry.data()), static_cast<std::streamsize>(kept));
    const auto reader = RunRecordReader::Open(name);
    ASSERT_TRUE(reader.ok());
    EXPECT_FALSE(reader->Totals());
    EXPECT_EQ(Read(*reader, true).items.size(), Items().size());
    // Cuts the fragment off again, so the next round tears a whole record and not one that already
    // ends in a fragment.
    fs::resize_file(path, whole);
  }
}

// Records made before the flag of a missing .hidden read as they meant: the list was there.
TEST_F(RunRecordTest, AStoreWithoutTheMissingListFlagKeepsTheList) {
  RecordedItem item = Item(u"a.txt");
  item.old_store = platform::AttributeStore{std::nullopt, true, false};
  std::vector<std::uint8_t> entry = EncodeEntry(item);
  // The flags byte is the last but one field: the folder's stamps follow as one absent flag.
  const std::size_t flags = entry.size() - kFrameTail - 2;
  // The 3 is made of 1 for the store's second field and 2 for the missing list. Writing 1 leaves
  // out the second part, which gives the byte an older record would have, and the list must then
  // decode as present.
  ASSERT_EQ(entry[flags], 3);
  entry[flags] = 1;
  // The decoders take the payload alone, so the frame's head and tail are cut off.
  const std::vector<std::uint8_t> payload(entry.begin() + kFrameHead, entry.end() - kFrameTail);
  const auto decoded = DecodeItem(payload);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->old_store, (platform::AttributeStore{std::nullopt, true, true}));
  // A 4 has neither of the two known bits, and the item must be refused rather than read with the
  // bit ignored.
  entry[flags] = 4;
  EXPECT_FALSE(DecodeItem({entry.begin() + kFrameHead, entry.end() - kFrameTail}));
}

// An edit that does not fit the lengths it names reads as a damaged record, in a sidecar's
// entry too.
TEST_F(RunRecordTest, EditsThatCannotBeTakenBackAreRefused) {
  // In numbers: taking out three bytes and putting in two would leave 4999, not 5000; 4999 plus
  // two bytes ends at 5001; and 6000 lies outside 5000 even for an edit without bytes.
  const ContentsEdit cases[] = {
      {100, {1, 2, 3}, {4, 5}, 5000, 5000},  // keeps the length, writes fewer bytes
      {4999, {1, 2}, {3, 4}, 5000, 5000},    // reaches past the end
      {6000, {}, {}, 5000, 5000},            // starts past it
  };
  const auto payload = [](const std::vector<std::uint8_t>& entry) {
    return std::vector<std::uint8_t>(entry.begin() + kFrameHead, entry.end() - kFrameTail);
  };
  for (const ContentsEdit& edit : cases) {
    SCOPED_TRACE(edit.offset);
    EXPECT_FALSE(DecodeEdit(payload(EncodeEntry(edit))));
    RecordedSidecar sidecar = kSidecar;
    // The bad edit follows two good ones, so a single bad edit must be enough to refuse the whole
    // sidecar.
    sidecar.edits.push_back(edit);
    EXPECT_FALSE(DecodeSidecar(payload(EncodeEntry(sidecar))));
  }
  // The unchanged sidecar goes through the same steps and decodes, which shows that the added edit
  // caused the refusals above.
  EXPECT_EQ(DecodeSidecar(payload(EncodeEntry(kSidecar))), kSidecar);
}

// The record is made one level below the writer, which takes a header at its start, so that an
// item can stand where the header belongs.
TEST_F(RunRecordTest, AHeaderThatIsNoneIsRefused) {
  auto file = platform::RunRecordFile::Create();
  ASSERT_TRUE(file.ok());
  const std::vector<std::uint8_t> item = EncodeEntry(Item(u"a"));
  ASSERT_TRUE(file->Append(item).ok());
  EXPECT_EQ(RunRecordReader::Open(file->Name()).error(),
            make_error_code(platform::FileError::RunRecordDamaged));
}

// Makes two runs more than are kept, each finished before the next starts.
TEST_F(RunRecordTest, TheOldestRunsGoAndTheLastFiftyStay) {
  std::vector<std::string> names;
  for (std::size_t run = 0; run < kKeptRuns + 2; ++run) {
    auto recorder = StartRunRecord(u"9.0", {u"/a"});
    ASSERT_TRUE(recorder.ok());
    names.push_back(recorder->Name());
    ASSERT_TRUE(FinishRunRecord(*recorder, 0).ok());
  }
  const auto runs = ListRecordedRuns();
  ASSERT_TRUE(runs.ok());
  ASSERT_EQ(runs->size(), kKeptRuns);
  // The list runs from oldest to newest. The runs at 0 and 1 are gone, so names[2] is now the
  // oldest.
  EXPECT_EQ(runs->front().name, names[2]);
  EXPECT_EQ(runs->back().name, names.back());
  const auto last = ResolveRunName("");
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(*last, names.back());
}

// The names fail in different ways: a step to the parent, a separator, nothing before the
// extension, another extension, an absolute path. Removing must refuse the same names as opening.
TEST_F(RunRecordTest, NamesThatAreNoRecordsAreNeverOpened) {
  for (const char* name : {"../x.run", "a/b.run", ".run", "x.txt", "/etc/passwd"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(platform::RunRecordFile::Open(name).ok());
    EXPECT_FALSE(platform::RemoveRunRecord(name).ok());
  }
}

// A patch written in several places (through the journal) gives one span per date.
constexpr bool kSpanPerStretch = true;

// One change of a file's bytes and the number of edits it should be kept as. With
// span_per_stretch, before and after must have the same length, since ChangeOf then compares them
// byte by byte.
struct EditCase {
  const char* what;
  std::string before;
  std::string after;
  std::size_t edits;
  bool span_per_stretch = false;
};

class ContentsEditTest : public ::testing::TestWithParam<EditCase> {};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A change is one span over the stretch from the first differing byte, as a rewrite and a patch
// in one place make them, or one span per stretch that differs, as a patch in several places.
platform::ContentsChange ChangeOf(const std::vector<std::uint8_t>& before,
                                  const std::vector<std::uint8_t>& after, bool span_per_stretch) {
  if (!span_per_stretch) return platform::ChangeBetween(before, after);
  platform::ContentsChange change;
  change.new_length = after.size();
  for (std::size_t at = 0; at < after.size(); ++at) {
    if (before[at] == after[at]) continue;
    // For 2019 to 2021 the first two digits agree, so the span starts at 2 and ends at 4. With 200
    // dots between the dates the next spans start at 206 and 410.
    std::size_t end = at;
    while (end < after.size() && before[end] != after[end]) ++end;
    // The span is a view into after, which therefore has to outlive the change.
    change.spans.push_back({at, std::span(after).subspan(at, end - at)});
    // The loop's own step then skips the byte at end, which is known to be equal or lies past the
    // last one.
    at = end;
  }
  return change;
}

// The old bytes are on disk and the change supplies the new ones, so EditsOf has to combine both
// while the file still holds its old contents.
TEST_P(ContentsEditTest, KeepsTheStretchesThatDifferAndTakesThemBack) {
  const EditCase& edit_case = GetParam();
  testing::TempDir dir;
  const fs::path path = dir.path() / "photo.jpg";
  testing::WriteFile(path, edit_case.before);
  auto file = platform::File::OpenPath(testing::U16(path), platform::FileAccess::Read);
  ASSERT_TRUE(file.ok());
  const std::vector<std::uint8_t> before = Bytes(edit_case.before);
  const std::vector<std::uint8_t> after = Bytes(edit_case.after);
  const auto edits = EditsOf(*file, ChangeOf(before, after, edit_case.span_per_stretch));
  ASSERT_TRUE(edits.ok());
  EXPECT_EQ(edits->size(), edit_case.edits);
  std::vector<std::uint8_t> restored = after;
  // Edits are taken back last first, each from the result of the one before, which is the order a
  // record read backward gives them in. With no edits, after must already equal before.
  for (auto edit = edits->rbegin(); edit != edits->rend(); ++edit) {
    restored = WithoutEdit(restored, *edit);
  }
  EXPECT_EQ(restored, before);
}

// These gaps lie on either side of the distance at which differences are joined. The dates share
// their leading "20", so 202 equal bytes separate the far differences, which stay two edits, and
// 22 separate the near ones, which become one.
const std::string kFar(200, '.');
const std::string kNear(20, '.');

// Short gaps are joined within one date too: its digits differ at 3, 4, 7 and 10, yet one edit is
// expected. The growing packet gains six bytes and moves its tail, and still counts as one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentsEditTest,
    ::testing::Values(
        EditCase{"one date", "x2019:01:02y", "x2021:07:04y", 1},
        EditCase{"two dates far apart", "2019" + kFar + "2019", "2021" + kFar + "2021", 2},
        EditCase{"a patch in three places far apart", "2019" + kFar + "2019" + kFar + "2019",
                 "2021" + kFar + "2021" + kFar + "2021", 3, kSpanPerStretch},
        EditCase{"two dates close", "2019" + kNear + "2019", "2021" + kNear + "2021", 1},
        EditCase{"a packet that grows", "head<x>tail-of-the-image",
                 "head<x  more>tail-of-the-image", 1},
        EditCase{"a packet that shrinks", "head<x  more>tail", "head<x>tail", 1},
        EditCase{"nothing", "same", "same", 0}),
    [](const auto& param_info) {
      // Test names may hold only letters, digits and underscores and must be unique, so a new
      // case's what should use just letters, digits and spaces.
      std::string name = param_info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

}  // namespace
}  // namespace stampwise

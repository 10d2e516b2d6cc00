// The console for people: named options, the listing of the stored settings, the lines of a
// simulation and the hidden state file managers see, all through the real stampwise-run.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "jpeg_tools.h"
#include "model/stored_values.h"
#include "platform/text.h"
#include "support/scratch_mount.h"

namespace stampwise::testing {
namespace {

namespace fs = std::filesystem;

// Builds a small tree with known stamps, runs the program on it, and compares what other tools can
// see before and after. MakeTree has to come before the first snapshot, since it deletes and
// remakes the tree. States records the four items under their original names, and tests that
// expect no write compare two such maps. The remaining checks read the program's text and exit
// status: 0 for success, 1 when an item failed or was refused, 2 for bad usage.
constexpr time_t kModified = 1689325921;  // 2023-07-14 09:12:01 UTC
constexpr time_t kAccessed = 1689412321;  // a day later

// What an item shows to other tools: its stamps and mode (stat), its user.DOSATTRIB (getxattr)
// and its photo date (exiftool).
struct ItemState {
  time_t modified = 0;
  time_t accessed = 0;
  mode_t mode = 0;
  // Raw bytes of the attribute, empty when the item has none.
  std::string dos_attrib;
  // Filled only for names ending in .jpg or .JPG, and empty when the photo has no date.
  std::string photo_date;
  // Compares all five fields, which lets EXPECT_EQ compare whole maps of states.
  bool operator==(const ItemState&) const = default;
};

// Reads the attribute of the item itself, not of a link's target. A missing attribute and one
// longer than the 256-byte buffer both make the call fail and give an empty string. The returned
// size sets the length, so zero bytes inside the value are kept.
std::string DosAttrib(const fs::path& path) {
  char value[256];
  const ssize_t size = ::lgetxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
  return size < 0 ? std::string() : std::string(value, static_cast<std::size_t>(size));
}

ItemState StateOf(const fs::path& path) {
  ItemState state;
  struct stat status {};
  ::lstat(path.c_str(), &status);
  // The stamps are taken before exiftool opens the file, because that read can move the accessed
  // stamp.
  state.modified = status.st_mtim.tv_sec;
  state.accessed = status.st_atim.tv_sec;
  // Drops the file type and keeps the permission bits: 0100644 becomes 0644.
  state.mode = status.st_mode & 07777;
  state.dos_attrib = DosAttrib(path);
  // The comparison is case-sensitive; the upper-case form is needed after --case has renamed
  // photo.jpg.
  if (path.extension() == ".jpg" || path.extension() == ".JPG") {
    state.photo_date = Capture("exiftool -s3 -DateTimeOriginal " + Quoted(path.string()));
    // exiftool's read moves the accessed stamp back where it was.
    const timespec stamps[2] = {{kAccessed, 0}, {UTIME_OMIT, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, path.c_str(), stamps, AT_SYMLINK_NOFOLLOW);
  }
  return state;
}

class NamedOptionsTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (IsSkipped()) return;
    if (!Installed("convert") || !Installed("exiftool"))
      GTEST_SKIP() << "needs ImageMagick, exiftool";
  }

  // note.txt, photo.jpg (taken 2021-07-04 09:15:00), listed.txt (hidden by the folder's list
  // alone) and the folder album, all stamped to the second.
  void MakeTree() {
    // Clears names, modes and attributes an earlier case changed, so the next one starts from the
    // same tree.
    fs::remove_all(Tree());
    fs::create_directories(Tree() / "album");
    WriteFile(Tree() / "note.txt");
    WriteFile(Tree() / "listed.txt");
    MakeJpeg(Tree() / "photo.jpg", "-DateTimeOriginal=2021:07:04 09:15:00");
    // "other" names no item in the tree, so the tests can see that a foreign entry survives a
    // rewrite of the list.
    WriteFile(Tree() / ".hidden", "other\nlisted.txt\n");
    // Stamping comes last, because adding entries to a folder moves its modified stamp.
    for (const fs::path& path : {Tree() / "note.txt", Tree() / "photo.jpg", Tree() / "listed.txt",
                                 Tree() / "album", Tree()}) {
      const timespec stamps[2] = {{kAccessed, 0}, {kModified, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), stamps, 0), 0);
    }
  }

  // Covers the four items of kItems only, not the tree folder or its .hidden. Reading a photo's
  // state also sets its accessed stamp to kAccessed.
  [[nodiscard]] std::map<std::string, ItemState> States() const {
    std::map<std::string, ItemState> states;
    for (const char* name : kItems) states[name] = StateOf(Tree() / name);
    return states;
  }

  // Paths as a user would type them, relative to the folder that holds tree.
  [[nodiscard]] std::vector<std::string> Selected() const {
    std::vector<std::string> paths;
    for (const char* name : kItems) paths.push_back("tree/" + std::string(name));
    return paths;
  }

  static constexpr const char* kItems[] = {"note.txt", "photo.jpg", "listed.txt", "album"};
};

// Each named option changes what it names and nothing else, whatever the store holds: the
// store here would hide, rename and redate everything.
TEST_F(NamedOptionsTest, EachOptionChangesItsRowOnly) {
  // These values act as bait: if a stored row slipped into a run with named options, an item would
  // show a change its case does not list. NameList is hexadecimal here, so 0x20 is code 32.
  WriteStore(store_,
             "[HKEY_CURRENT_USER\\Software\\Stampwise\\File Settings]\r\n"
             "\"Hidden\"=dword:00000001\r\n\"NameList\"=dword:00000020\r\n"
             "\"DateTime\"=dword:00000001\r\n\r\n"
             "[HKEY_CURRENT_USER\\Software\\Stampwise\\Folder Settings]\r\n"
             "\"Archive\"=dword:00000001\r\n\"DateTime\"=dword:00000001\r\n");
  // One run and its full effect. An item missing from changes must come out with no difference at
  // all, and one missing from renamed must keep its name.
  struct Case {
    std::vector<std::string> options;
    // item -> what changes in it; a renamed item by its new name
    std::map<std::string, std::set<std::string>> changes;
    std::map<std::string, std::string> renamed = {};
    // The default is the list as MakeTree writes it, for options that must leave it alone.
    std::string hidden_list = "other\nlisted.txt\n";
  };
  const std::set<std::string> modified{"modified"};
  // Created, hidden and archive show up in user.DOSATTRIB, read-only in the mode. "--modified
  // photo" touches photo.jpg alone, as the others have no photo date. --no-hidden changes no
  // item's state, only the list, which loses listed.txt. Upper-casing extensions leaves album
  // alone, since it has none, and a renamed file's entry in .hidden follows its new name.
  const Case cases[] = {
      {{"--modified", "2021-07-04 09:15:00"},
       {{"note.txt", modified},
        {"photo.jpg", modified},
        {"listed.txt", modified},
        {"album", modified}}},
      {{"--modified", "photo"}, {{"photo.jpg", modified}}},
      {{"--accessed", "+1h"},
       {{"note.txt", {"accessed"}},
        {"photo.jpg", {"accessed"}},
        {"listed.txt", {"accessed"}},
        {"album", {"accessed"}}}},
      {{"--created", "2020-01-01 10:00:00"},
       {{"note.txt", {"dos"}},
        {"photo.jpg", {"dos"}},
        {"listed.txt", {"dos"}},
        {"album", {"dos"}}}},
      {{"--photo-date", "+2h"}, {{"photo.jpg", {"photo"}}}},
      {{"--photo-date", "modified"}, {{"photo.jpg", {"photo"}}}},
      // listed.txt is hidden already: it gets no record.
      {{"--hidden"},
       {{"note.txt", {"dos"}}, {"photo.jpg", {"dos"}}, {"album", {"dos"}}},
       {},
       "other\nlisted.txt\nnote.txt\nphoto.jpg\nalbum\n"},
      {{"--no-hidden"}, {}, {}, "other\n"},
      {{"--read-only"},
       {{"note.txt", {"mode"}},
        {"photo.jpg", {"mode"}},
        {"listed.txt", {"mode"}},
        {"album", {"mode"}}}},
      {{"--archive", "--files-only"},
       {{"note.txt", {"dos"}}, {"photo.jpg", {"dos"}}, {"listed.txt", {"dos"}}}},
      {{"--archive", "--folders-only"}, {{"album", {"dos"}}}},
      {{"--archive", "--include", "*.txt"}, {{"note.txt", {"dos"}}, {"listed.txt", {"dos"}}}},
      {{"--archive", "--exclude", "*.txt"}, {{"photo.jpg", {"dos"}}, {"album", {"dos"}}}},
      {{"--case", "upper"},
       {},
       {{"note.txt", "NOTE.TXT"},
        {"photo.jpg", "PHOTO.JPG"},
        {"listed.txt", "LISTED.TXT"},
        {"album", "ALBUM"}},
       "other\nLISTED.TXT\n"},
      {{"--case", "ext-upper"},
       {},
       {{"note.txt", "note.TXT"}, {"photo.jpg", "photo.JPG"}, {"listed.txt", "listed.TXT"}},
       "other\nlisted.TXT\n"},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& option : c.options) what += option + " ";
    MakeTree();
    // Taken anew for each case, after the tree is rebuilt, so the differences below come from this
    // run.
    const auto before = States();
    std::vector<std::string> arguments = c.options;
    for (const std::string& path : Selected()) arguments.push_back(path);
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.status, 0) << what << outcome.err;
    EXPECT_EQ(Contents(Tree() / ".hidden"), c.hidden_list) << what;
    for (const char* name : kItems) {
      const auto renamed = c.renamed.find(name);
      const std::string now = renamed == c.renamed.end() ? name : renamed->second;
      // Without this stop a missing item would give a zeroed state and a confusing list of
      // differences.
      ASSERT_TRUE(fs::exists(Tree() / now)) << what << now;
      const ItemState after = StateOf(Tree() / now);
      // Looked up by the old name, while the state after the run is read under the new one.
      const ItemState& old = before.at(name);
      const auto changes = c.changes.find(name);
      const std::set<std::string> expected =
          changes == c.changes.end() ? std::set<std::string>() : changes->second;
      // Gathers what really differs. Comparing whole sets catches an extra change as well as a
      // missing one.
      std::set<std::string> seen;
      if (after.modified != old.modified) seen.insert("modified");
      if (after.accessed != old.accessed) seen.insert("accessed");
      if (after.mode != old.mode) seen.insert("mode");
      if (after.dos_attrib != old.dos_attrib) seen.insert("dos");
      if (after.photo_date != old.photo_date) seen.insert("photo");
      EXPECT_EQ(seen, expected) << what << name;
    }
  }
}

TEST_F(NamedOptionsTest, SimulationShowsEachChangeToTheSecondAndWritesNothing) {
  MakeTree();
  const auto before = States();
  const Outcome outcome =
      Run({"--simulate", "--modified", "photo", "--case", "lower", "--hidden", "tree"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(States(), before);
  // listed.txt is hidden already; the folder's sub-folder is neither walked nor changed
  // without -r, and the folder's .hidden is no item.
  const std::vector<std::string> lines = Lines(outcome.out);
  // The checks below reach as far as lines[5], so fewer than six lines must stop the test here.
  ASSERT_GE(lines.size(), 6u) << outcome.out;
  // Skips the first two lines and compares the next three as a set, so their order does not
  // matter.
  EXPECT_EQ(std::set<std::string>(lines.begin() + 2, lines.begin() + 5),
            (std::set<std::string>{
                "tree/note.txt  hidden no \xe2\x86\x92 yes",
                "tree/photo.jpg  hidden no \xe2\x86\x92 yes, modified 2023-07-14 09:12:01 "
                "\xe2\x86\x92 2021-07-04 09:15:00",
                "tree  hidden no \xe2\x86\x92 yes",
            }))
      << outcome.out;
  // An empty line right after the three shows that no fourth item was listed.
  EXPECT_EQ(lines[5], "") << outcome.out;
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << "plain without a terminal";
  EXPECT_EQ(outcome.out.find('\r'), std::string::npos);
}

// A walk leaves the folder's list alone: it is no item to rename, hide or restamp. Rewriting it
// leaves the folder's stamps as they were, so the folder's line shows its hidden bit alone.
TEST_F(NamedOptionsTest, HiddenListIsNoItemAndKeepsItsFoldersStamps) {
  MakeTree();
  const ItemState tree_before = StateOf(Tree());
  // Renames, hides and restamps in a single run. From here on the folder is TREE, so later paths
  // start from dir_ and not from Tree().
  const Outcome outcome = Run({"-v", "--hidden", "--case", "upper", "--modified", "+1h", "tree"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // listed.txt is renamed in its place and the newly hidden files follow. "other" keeps its case
  // because no such item exists, and album is absent because the walk does not enter or change
  // sub-folders without -r.
  EXPECT_EQ(Contents(dir_ / "TREE/.hidden"), "other\nLISTED.TXT\nNOTE.TXT\nPHOTO.JPG\n");
  EXPECT_EQ(DosAttrib(dir_ / "TREE/.hidden"), "");
  // The folder itself is hidden too, and its entry belongs in the list of its parent.
  EXPECT_EQ(Contents(dir_ / ".hidden"), "TREE\n");
  const ItemState tree_after = StateOf(dir_ / "TREE");
  // Exactly one hour more, 09:12:01 to 10:12:01. Renaming entries and rewriting the list inside
  // the folder would otherwise have left the present time there.
  EXPECT_EQ(tree_after.modified, tree_before.modified + 3600) << "the run's own change";
  EXPECT_EQ(tree_after.accessed, tree_before.accessed);
  // The leading line break and the two spaces after "tree" tie the match to the folder's own line,
  // not to those of its items.
  EXPECT_NE(outcome.out.find("\ntree  name tree \xe2\x86\x92 TREE, hidden no \xe2\x86\x92 yes, "
                             "modified 2023-07-14 09:12:01 \xe2\x86\x92 2023-07-14 10:12:01\n"),
            std::string::npos)
      << outcome.out;

  // Naming the list directly is an error for that item, unlike the walk, which passes over it in
  // silence.
  const Outcome selected = Run({"--hidden", "TREE/.hidden"});
  EXPECT_EQ(selected.status, 1);
  EXPECT_NE(selected.err.find("TREE/.hidden: the folder's .hidden lists the hidden names"),
            std::string::npos)
      << selected.err;
  EXPECT_TRUE(fs::exists(dir_ / "TREE" / ".hidden"));
}

// A failure goes to standard error with the system's reason; the run goes on.
TEST_F(NamedOptionsTest, FailureShowsTheSystemsReason) {
  MakeTree();
  // Setting the flag needs root and a file system that supports it; without either the failure
  // cannot be brought about.
  if (!SetImmutable(Tree() / "note.txt", true)) GTEST_SKIP() << "chattr +i needs root";
  const Outcome outcome = Run({"--archive", "tree/note.txt", "tree/photo.jpg"});
  // Cleared right after the run and before the checks, since a file with this flag cannot be
  // deleted, not even by the clean-up.
  SetImmutable(Tree() / "note.txt", false);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "stampwise-run: tree/note.txt: Operation not permitted\n");
  // The photo comes after the failing note on the command line, so its new attribute proves that
  // the run went on.
  EXPECT_NE(DosAttrib(Tree() / "photo.jpg"), "");
}

TEST_F(NamedOptionsTest, RowsGivenDifferentOffsetsAreBadUsage) {
  MakeTree();
  const auto before = States();
  // The second pair has the same size but opposite signs, and that counts as different too.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--modified", "+1h", "--created", "+2h"},
        std::vector<std::string>{"--photo-date", "-1d", "--accessed", "+1d"}}) {
    std::vector<std::string> arguments = options;
    arguments.push_back("tree");
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("the settings hold one set of offsets"), std::string::npos)
        << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
  }
  EXPECT_EQ(States(), before);
  // Two rows with the same offset fit the one stored set and are accepted.
  EXPECT_EQ(Run({"-n", "--modified", "+1h", "--accessed", "+1h", "tree"}).status, 0);
}

// Every name of the stored tables is listed, each with what it may hold; codes with the texts of
// their choice list.
TEST_F(NamedOptionsTest, ListSettingsShowsEveryStoredSetting) {
  const Outcome outcome = Run({"--list-settings", "--set", "File Settings\\List\\List0=*.tmp"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> names;
  // Turns each table entry into the start of its line in the listing, such as "File
  // Settings\NameList=". The names come from the program's own tables, so a setting added there is
  // checked here without a change to this test.
  const auto add = [&](std::string_view group, const auto& values) {
    for (const auto& value : values) {
      names.push_back(std::string(group) + "\\" + ToUtf8(value.name) + "=");
    }
  };
  add("File Settings", FileValues());
  add("File Settings", FileFilterValues());
  add("Folder Settings", FolderValues());
  add("Folder Settings", FolderFilterValues());
  add("Global Settings", SettingsValues());
  for (const std::string& name : names) {
    // The line break put before the output lets the very first line match as well, while names
    // still match only at the start of a line.
    EXPECT_NE(("\n" + outcome.out).find("\n" + name), std::string::npos) << name;
  }
  // List0 comes from --set, so the listing has to show the value given for this run.
  EXPECT_NE(outcome.out.find("File Settings\\List\\List0=*.tmp\n"), std::string::npos);
  // The current value follows the name, and its codes come below, padded so that the texts line
  // up.
  EXPECT_NE(outcome.out.find("File Settings\\NameList=0\n    0   No changes\n    30  Name "
                             "UPPERCASE\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("Folder Settings\\CreatedList=0\n    0   No changes\n    9   "
                             "Created value from Folder tab\n"),
            std::string::npos);
  // The photo date's text names JPEG; the line below it names every file it covers.
  EXPECT_NE(outcome.out.find("    8   Picture date and time from JPEG\n        the photo date "
                             "of JPE JPG JPEG, TIF TIFF DNG CR2 NEF NRW ARW SRF SR2 ORF RW2 PEF "
                             "ERF 3FR IIQ, HEIC HEIF AVIF, PNG, WEBP, MP4 MOV M4V 3GP files\n    "
                             "15  Add/Subtract offset values\n"),
            std::string::npos)
      << outcome.out;
}

TEST_F(NamedOptionsTest, MistypedSettingsAreAnsweredWithWhatIsThere) {
  MakeTree();
  struct Case {
    std::string set;
    std::string answer;
  };
  // Each row has one mistake: a misspelt name, a misspelt group, no group, trailing text after a
  // number, and a number that is no code. Hidden exists in both groups, so both are offered. 3 is
  // refused although 30 to 38 begin with it.
  const Case cases[] = {
      {"File Settings\\Hiden=1", "did you mean \"File Settings\\Hidden\"?"},
      {"File Setting\\Hidden=1", "did you mean \"File Settings\\Hidden\"?"},
      {"Hidden=1", "did you mean \"File Settings\\Hidden\" or \"Folder Settings\\Hidden\"?"},
      {"Folder Settings\\Subdir=1x", "expected 0 or 1"},
      {"File Settings\\NameList=3",
       "expected one of the codes 0, 30, 31, 32, 33, 34, 35, 36, 37, 38, not \"3\": 0 No changes; "
       "30 Name UPPERCASE; 31 Extension UPPERCASE;"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run({"--set", c.set, "tree"});
    EXPECT_EQ(outcome.status, 2) << c.set;
    EXPECT_NE(outcome.err.find(c.answer), std::string::npos) << outcome.err;
  }
  const Outcome option = Run({"--hiden", "tree"});
  EXPECT_EQ(option.status, 2);
  // Compares the whole of standard error, so nothing may follow the one line with the suggestion.
  EXPECT_EQ(option.err, "stampwise-run: unknown option --hiden; did you mean --hidden?\n");
}

}  // namespace
}  // namespace stampwise::testing

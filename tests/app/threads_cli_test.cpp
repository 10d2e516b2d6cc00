// stampwise-run with its snapshots read and its writes made by one thread and by many: the same
// run, to the byte, and a cancel that leaves nothing written unlogged or unrecorded.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "immutable_file.h"
#include "running_run.h"

namespace stampwise::testing {
namespace {

namespace fs = std::filesystem;
using testing::SetImmutable;

constexpr int kFolders = 12;
constexpr int kFilesPerFolder = 250;
constexpr int kFilesPerSubFolder = 20;
constexpr int kLinkEvery = 7;       // Pic_n with n % 7 == 3 has a second link, Twin_n
constexpr int kExcludedEvery = 10;  // Keep_n.skip for n % 10 == 0, left out by the filter
constexpr std::int64_t kBase = 1'500'000'000;
// Files of Album_03 that refuse every write (Pic_n for these n).
constexpr std::array kImmutable = {5, 55, 105};

std::string Numbered(const char* pattern, int n) {
  char name[32];
  std::snprintf(name, sizeof name, pattern, n);
  return name;
}

void Stamp(const fs::path& path, std::int64_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("cannot stamp " + path.string());
  }
}

fs::path ImmutablePic(const fs::path& tree, int n) {
  return tree / "Album_03" / Numbered("Pic_%03d.TXT", n);
}

// How many threads made the run's stamp writes, as strace wrote them down.
std::size_t WritingThreads(const fs::path& trace) {
  std::ifstream lines(trace);
  std::set<std::string> threads;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("utimensat(") == std::string::npos) continue;
    threads.insert(line.substr(0, line.find(' ')));
  }
  return threads.size();
}

// Mixed-case names that the run lowers, hard links inside a folder and across folders, files
// the filter leaves out, and sub-folders; every file with a stamp of its own.
void MakeTree(const fs::path& tree) {
  for (int f = 0; f < kFolders; ++f) {
    const fs::path album = tree / Numbered("Album_%02d", f);
    fs::create_directories(album / "Sub");
    for (int n = 0; n < kFilesPerFolder; ++n) {
      const bool excluded = n % kExcludedEvery == 0;
      const fs::path file = album / Numbered(excluded ? "Keep_%03d.skip" : "Pic_%03d.TXT", n);
      WriteFile(file, Numbered("%d", n));
      Stamp(file, kBase + std::int64_t{f} * 100'000 + std::int64_t{n} * 37);
      if (!excluded && n % kLinkEvery == 3)
        fs::create_hard_link(file, album / Numbered("Twin_%03d.TXT", n));
    }
    for (int n = 0; n < kFilesPerSubFolder; ++n) {
      const fs::path file = album / "Sub" / Numbered("Deep_%02d.TXT", n);
      WriteFile(file);
      Stamp(file, kBase + std::int64_t{f} * 1000 + n);
    }
    if (f > 0) fs::create_hard_link(tree / "Album_00" / "Pic_001.TXT", album / "Cross.TXT");
    Stamp(album / "Sub", kBase - f);
    Stamp(album, kBase - f);
  }
  Stamp(tree, kBase);
}

// Every entry below tree with its kind, links and stamps (a folder's accessed stamp is when it
// was last listed), in name order.
std::vector<std::string> Listing(const fs::path& tree) {
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0) continue;
    const bool folder = S_ISDIR(status.st_mode);
    lines.push_back(fs::relative(entry.path(), tree).string() + " " +
                    std::to_string(status.st_nlink) + " " + std::to_string(status.st_mtim.tv_sec) +
                    (folder ? std::string(" d") : " " + std::to_string(status.st_atim.tv_sec)));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The tree's stamps all lie in 2017; a folder's stamps as read are those its renames gave it,
// the time of its run. The reports show them to the minute, the console to the second, and the
// two copies may be made either side of a minute's turn.
std::string WithoutRunTimes(const std::string& text) {
  static const std::regex kRunTime(R"((?!2017-)\d{4}-\d\d-\d\d \d\d:\d\d(:\d\d)?)");
  return std::regex_replace(text, kRunTime, "RUN TIME");
}

class ThreadsCliTest : public CliTest {
 protected:
  struct Result {
    int status;
    std::vector<std::string> out;
    std::string err;
    std::vector<std::string> reports;  // each file's name and its lines
    std::vector<std::string> listing;
    std::size_t writing_threads;
  };

  // immutable: the files of kImmutable refuse their writes (false when the volume cannot).
  Result RunOn(const std::string& copy, int threads, const std::vector<std::string>& settings,
               bool& immutable) {
    const fs::path tree = dir_ / copy / "tree";
    MakeTree(tree);
    if (immutable) {
      for (const int n : kImmutable) immutable = SetImmutable(ImmutablePic(tree, n), true);
    }
    const fs::path reports = dir_ / copy / "reports";
    fs::create_directory(reports);
    std::vector<std::string> arguments = settings;
    for (const std::string& argument :
         {std::string("--report"), reports.string(), (fs::path(copy) / "tree").string()}) {
      arguments.push_back(argument);
    }
    // strace starts env, which sets the fixture's variables and starts the run. LeakSanitizer
    // cannot look for leaks under ptrace.
    const fs::path trace = dir_ / copy / "trace.txt";
    const Outcome outcome = Run(arguments, "STAMPWISE_THREADS=" + std::to_string(threads) +
                                               " STAMPWISE_READ_AHEAD=always "
                                               "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "
                                               "strace -f -qq "
                                               "--seccomp-bpf -e trace=utimensat -o " +
                                               Quoted(trace.string()) + " env");
    for (const int n : kImmutable) (void)SetImmutable(ImmutablePic(tree, n), false);
    // The two copies differ only by their folder's name.
    const auto same = [&](const std::string& text) {
      return WithoutRunTimes(
          Replaced(Replaced(text, (dir_ / copy).string(), "COPY"), copy + "/", "COPY/"));
    };
    Result result{outcome.status, Lines(same(outcome.out)), same(outcome.err), {},
                  Listing(tree),  WritingThreads(trace)};
    for (const auto& entry : fs::directory_iterator(reports)) {
      result.reports.push_back(entry.path().filename().string());
      for (const std::string& line : Lines(same(Contents(entry.path())))) {
        result.reports.push_back(line);
      }
    }
    std::sort(result.reports.begin(), result.reports.end());
    return result;
  }
};

// Renamed and re-attributed files are written by the run itself, in turn; files whose stamps
// alone change are written by the pool's threads, while the run goes on. Either way the run
// logs, reports, counts and leaves what one thread does, failures in their places.
TEST_F(ThreadsCliTest, RunOverThousandsOfItemsIsTheSameWithOneThreadAndWithMany) {
  struct Case {
    const char* what;
    std::vector<std::string> settings;
    bool immutable;
    bool pool_writes;
    const char* album;  // Album_00 after the run
    const char* twin;   // the second link of its Pic_003.TXT
  };
  const std::vector<std::string> common = {
      "-r",        "-v",     "--modified", "+1h",
      "--exclude", "*.skip", "--set",      "Folder Settings\\ModifiedList=17"};
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), common.begin(), common.end());
    return more;
  };
  const Case cases[] = {
      {"renamed", with({"--case", "lower", "--archive"}), false, false, "album_00", "twin_003.txt"},
      {"stamps", with({}), true, true, "Album_00", "Twin_003.TXT"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    bool immutable = each.immutable;
    bool immutable_too = each.immutable;
    const Result one = RunOn(std::string(each.what) + "-one", 1, each.settings, immutable);
    const Result many = RunOn(std::string(each.what) + "-many", 16, each.settings, immutable_too);
    EXPECT_EQ(one.status, immutable ? 1 : 0) << one.err;
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.reports, one.reports);
    EXPECT_EQ(many.listing, one.listing);
    // One changed item a line, and the summary.
    EXPECT_GT(one.out.size(), static_cast<std::size_t>(kFolders * kFilesPerFolder * 9 / 10));
    EXPECT_FALSE(one.reports.empty());
    EXPECT_EQ(one.writing_threads, 1U);
    if (each.pool_writes) {
      EXPECT_GT(many.writing_threads, 1U);
    } else {
      EXPECT_EQ(many.writing_threads, 1U);
    }
    for (const int n : kImmutable) {
      if (!immutable) break;
      const std::string failure =
          "tree/Album_03/" + Numbered("Pic_%03d.TXT", n) + ": Operation not permitted";
      EXPECT_NE(many.err.find(failure), std::string::npos) << many.err;
    }

    // A second link is read again after the first one's write: the stamps move twice.
    for (const Result* result : {&one, &many}) {
      const std::string twin = std::string(each.album) + "/" + each.twin + " 2 " +
                               std::to_string(kBase + 3 * 37LL + 2 * 3600LL) + " " +
                               std::to_string(kBase + 3 * 37LL);
      EXPECT_NE(std::find(result->listing.begin(), result->listing.end(), twin),
                result->listing.end());
    }
    // The filter left these alone.
    EXPECT_NE(std::find(one.listing.begin(), one.listing.end(),
                        std::string(each.album) + "/Keep_000.skip 1 " + std::to_string(kBase) +
                            " " + std::to_string(kBase)),
              one.listing.end());
  }
}

// The run writes a line per item into a pipe the test stops reading, so it stops there with
// writes out on the pool; the cancel comes then. The writes issued finish and are logged,
// counted and recorded; nothing else is touched; the undo puts back exactly what was done.
TEST_F(ThreadsCliTest, ACancelLogsCountsAndRecordsEveryWriteIssued) {
  constexpr int kFiles = 3000;
  for (int n = 0; n < kFiles; ++n) {
    const fs::path file = Tree() / Numbered("file-%04d.txt", n);
    WriteFile(file);
    Stamp(file, kBase + n);
  }
  const std::vector<std::string> before = Listing(Tree());

  testing::RunningRun run(dir_.path(), store_, {"-v", "--modified", "+1h", "tree"},
                          {{"STAMPWISE_THREADS", "16"}, {"STAMPWISE_READ_AHEAD", "always"}});
  ASSERT_TRUE(run.Started());
  // A few dozen lines; the pipe holds far fewer than all of them, so the run is still going.
  constexpr std::size_t kSeen = 4096;
  run.ReadUntil([](const std::string& out) { return out.size() >= kSeen; });
  run.Signal(SIGINT);
  run.ReadAll();
  const int ended = run.Wait();
  const std::string& out = run.Out();
  ASSERT_TRUE(WIFEXITED(ended)) << out;
  EXPECT_NE(out.find("( Aborted by user )"), std::string::npos) << out;

  std::set<std::string> logged;
  for (const std::string& line : Lines(out)) {
    if (line.starts_with("tree/file-") && line.find("  modified ") != std::string::npos) {
      logged.insert(line.substr(std::string("tree/").size(), line.find("  ") - 5));
    }
  }
  std::set<std::string> written;
  for (int n = 0; n < kFiles; ++n) {
    const std::string name = Numbered("file-%04d.txt", n);
    struct stat status {};
    ASSERT_EQ(::lstat((Tree() / name).c_str(), &status), 0);
    if (status.st_mtim.tv_sec != kBase + n) written.insert(name);
  }
  EXPECT_GT(written.size(), 0U);
  EXPECT_LT(written.size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(logged, written);
  EXPECT_NE(out.find("\n" + std::to_string(written.size()) + " file(s) modified\n"),
            std::string::npos)
      << out;

  const Outcome undo = Run({"--undo"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_NE(undo.out.find("\n" + std::to_string(written.size()) + " file(s) modified\n"),
            std::string::npos)
      << undo.out;
  EXPECT_EQ(Listing(Tree()), before);
}

}  // namespace
}  // namespace stampwise::testing

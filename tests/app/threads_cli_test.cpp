// stampwise-run with its snapshots read by one thread and by many: the same run, to the byte.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace stampwise::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 12;
constexpr int kFilesPerFolder = 250;
constexpr int kFilesPerSubFolder = 20;
constexpr int kLinkEvery = 7;       // Pic_n with n % 7 == 3 has a second link, Twin_n
constexpr int kExcludedEvery = 10;  // Keep_n.skip for n % 10 == 0, left out by the filter
constexpr std::int64_t kBase = 1'500'000'000;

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

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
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
  };

  Result RunOn(const std::string& copy, int threads) {
    const fs::path tree = dir_ / copy / "tree";
    MakeTree(tree);
    const fs::path reports = dir_ / copy / "reports";
    fs::create_directory(reports);
    const Outcome outcome =
        Run({"-r", "-v", "--case", "lower", "--modified", "+1h", "--archive", "--exclude", "*.skip",
             "--set", "Folder Settings\\ModifiedList=17", "--report", reports.string(),
             (fs::path(copy) / "tree").string()},
            "STAMPWISE_THREADS=" + std::to_string(threads) + " STAMPWISE_READ_AHEAD=always");
    // The two copies differ only by their folder's name.
    const auto same = [&](const std::string& text) {
      return WithoutRunTimes(
          Replaced(Replaced(text, (dir_ / copy).string(), "COPY"), copy + "/", "COPY/"));
    };
    Result result{outcome.status, Lines(same(outcome.out)), same(outcome.err), {}, Listing(tree)};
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

TEST_F(ThreadsCliTest, RunOverThousandsOfItemsIsTheSameWithOneThreadAndWithMany) {
  const Result one = RunOn("one", 1);
  const Result many = RunOn("many", 16);
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(many.status, one.status);
  EXPECT_EQ(many.err, one.err);
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(many.reports, one.reports);
  EXPECT_EQ(many.listing, one.listing);
  // One changed item a line, and the summary.
  EXPECT_GT(one.out.size(), static_cast<std::size_t>(kFolders * kFilesPerFolder * 9 / 10));
  EXPECT_FALSE(one.reports.empty());

  // A second link is read again after the first one's write: the stamps move twice.
  for (const Result* result : {&one, &many}) {
    const std::string twin = "album_00/twin_003.txt 2 " +
                             std::to_string(kBase + 3 * 37LL + 2 * 3600LL) + " " +
                             std::to_string(kBase + 3 * 37LL);
    EXPECT_NE(std::find(result->listing.begin(), result->listing.end(), twin),
              result->listing.end());
  }
  // The filter left these alone.
  EXPECT_NE(
      std::find(one.listing.begin(), one.listing.end(),
                "album_00/Keep_000.skip 1 " + std::to_string(kBase) + " " + std::to_string(kBase)),
      one.listing.end());
}

}  // namespace
}  // namespace stampwise::testing

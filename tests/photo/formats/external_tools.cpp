/*
 * Drives command-line tools through the shell and turns what they print into maps, offset ranges
 * and byte strings that can be compared before and after a patch. The readers quote the path, hand
 * a command to RunTool, which throws when it fails, and split the output where structure is
 * needed. ApplyToCopy patches a copy in memory and writes it beside the original. The Expected
 * functions take the map read before the patch and replace only its date entries, so a test can
 * compare the whole map with the one read afterwards. HaveTools has to be asked first, since
 * RunTool throws under Windows.
 */
#include "external_tools.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace stampwise::testing {
namespace {

// One instant in the form each tool prints it: 09:15:00 at +02:00 is 07:15:00 UTC. The strings are
// compared as text, so digits and separators must match exactly.
constexpr const char* kExiftoolUtc = "2021:07:04 07:15:00+00:00";
constexpr const char* kExiftoolZoned = "2021:07:04 09:15:00+02:00";
constexpr const char* kFfprobeUtc = "2021-07-04T07:15:00.000000Z";
constexpr const char* kFfprobeZoned = "2021-07-04T09:15:00+0200";

// Only the end is trimmed. Callers that split off a padded tag name remove its leading blanks
// themselves.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

bool HaveTools(const std::vector<std::string>& programs) {
#ifdef _WIN32
  (void)programs;
  return false;
#else
  for (const std::string& program : programs) {
    // "command -v" looks a program up without starting it. One missing program is enough for
    // false, and an empty list gives true.
    if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0) return false;
  }
  return true;
#endif
}

std::string RunTool(const std::string& command) {
#ifdef _WIN32
  throw std::runtime_error("no tools under Windows: " + command);
#else
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  // Read in blocks by count, not by line, because the output may be binary: raw pixels can hold
  // zero bytes and line ends.
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) {
    output.append(buffer, read);
  }
  // Any non-zero exit status throws, with the standard output in the message. Standard error is
  // not captured and goes wherever the test's own does.
  if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command + "\n" + output);
  return output;
#endif
}

// Single quotes keep blanks and shell characters literal; a path that itself holds a single quote
// would end the quoting early.
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::map<std::string, std::string> ExiftoolTimes(const std::filesystem::path& file, bool video) {
  // Header times in UTC, shown in UTC whatever the machine's zone.
  const std::string output =
      RunTool(std::string(video ? "TZ=UTC " : "") + "exiftool -q -q -a -G1 -s -time:all " +
              (video ? "-api QuickTimeUTC=1 " : "") + Quoted(file));
  std::map<std::string, std::string> times;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto group_end = line.find(']');
    // "[ExifIFD] CreateDate : 2021:07:04 09:15:00" becomes "ExifIFD:CreateDate" with the date as
    // its value. The colon is searched with its blanks, as the date has colons of its own.
    const auto colon = line.find(" : ");
    if (line.empty() || line[0] != '[' || group_end == std::string::npos ||
        colon == std::string::npos) {
      continue;
    }
    const std::string group = line.substr(1, group_end - 1);
    // These are the file system's stamps, which differ for a freshly written copy whatever the
    // patch did.
    if (group == "System") continue;
    std::string tag = Trimmed(line.substr(group_end + 1, colon - group_end - 1));
    tag.erase(0, tag.find_first_not_of(' '));
    std::string key = group;
    key.append(":").append(tag);
    // Duplicates are printed too; of two with the same group and tag, the last one stays.
    times[key] = Trimmed(line.substr(colon + 3));
  }
  return times;
}

std::map<std::string, std::string> FfprobeTags(const std::filesystem::path& file) {
  const std::string output = RunTool(
      "ffprobe -v error -show_entries format_tags:stream_tags -of compact=nokey=0 " + Quoted(file));
  std::map<std::string, std::string> tags;
  std::istringstream lines(output);
  int stream = 0;
  for (std::string line; std::getline(lines, line);) {
    const auto bar = line.find('|');
    const std::string kind = line.substr(0, bar);
    // Streams are numbered from 1 in the order printed. The count rises before the tags are looked
    // at, so a stream line without tags still takes its number.
    const std::string owner = kind == "stream" ? "stream" + std::to_string(++stream) : kind;
    std::istringstream fields(bar == std::string::npos ? "" : line.substr(bar + 1));
    for (std::string field; std::getline(fields, field, '|');) {
      const auto equals = field.find('=');
      if (field.rfind("tag:", 0) != 0 || equals == std::string::npos) continue;
      // Skips the four characters of "tag:", so "tag:date=2021" gives "date" and "2021". The split
      // is at the first equals sign, and later ones stay in the value.
      tags[owner + ":" + field.substr(4, equals - 4)] = Trimmed(field.substr(equals + 1));
    }
  }
  return tags;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> FfprobePacketRanges(
    const std::filesystem::path& file) {
  const std::string output =
      RunTool("ffprobe -v error -show_entries packet=pos,size -of csv=p=0 " + Quoted(file));
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::uint64_t size = 0;
    std::uint64_t pos = 0;
    // The size comes first on the line and the position second, so "1024,48" is stored as offset
    // 48, size 1024. A packet without a numeric position does not yield both numbers and is left
    // out.
    if (std::sscanf(line.c_str(), "%" SCNu64 ",%" SCNu64, &size, &pos) == 2)
      ranges.emplace_back(pos, size);
  }
  return ranges;
}

// HEIC, AVIF and WebP go through a PNG, which is left beside the file and named after it. The
// extension is compared in lower case only. Raw RGBA carries no width or height, so equal strings
// mean equal samples in the same order.
std::string DecodedPixels(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  std::string decoded = Quoted(file);
  if (extension == ".heic" || extension == ".avif") {
    const auto png = file.string() + ".decoded.png";
    RunTool("heif-convert -q 100 " + Quoted(file) + " '" + png + "' >/dev/null");
    decoded = "'" + png + "'";
  } else if (extension == ".webp") {
    const auto png = file.string() + ".decoded.png";
    RunTool("dwebp -quiet " + Quoted(file) + " -o '" + png + "'");
    decoded = "'" + png + "'";
  }
  std::string pixels = RunTool("convert " + decoded + " rgba:-");
  if (pixels.empty()) throw std::runtime_error("nothing decoded from " + file.string());
  return pixels;
}

Bytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  // Stream buffer iterators take every byte as it is, where formatted reading would skip white
  // space.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::filesystem::path ApplyToCopy(const std::filesystem::path& file, const TPatchPlan& plan,
                                  const std::string& copy_name) {
  Bytes bytes = ReadBytes(file);
  // The plan is applied in memory, so a plan that does not fit throws before any copy is written,
  // and the original is never changed.
  if (!ApplyPatchPlan(bytes, plan)) throw std::runtime_error("the plan does not fit the file");
  auto copy = file.parent_path() / copy_name;
  WriteBytes(copy, bytes);
  return copy;
}

bool PlanAvoids(const TPatchPlan& plan,
                const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges) {
  for (const TPatchSpan& span : plan) {
    for (const auto& [offset, size] : ranges) {
      // Both are half-open, so ends that only touch do not overlap: a span of 4 bytes at 100
      // avoids a range starting at 104, but not one starting at 103. An empty plan avoids
      // everything.
      if (span.Offset < offset + size && offset < span.Offset + span.Bytes.size()) return false;
    }
  }
  return true;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> ExiftoolImageDataRanges(
    const std::filesystem::path& file) {
  const auto values = [](const std::string& text) {
    std::vector<std::uint64_t> numbers;
    std::istringstream words(text);
    // Stops at the first word that is not a number; an empty text gives no numbers.
    for (std::uint64_t number = 0; words >> number;) numbers.push_back(number);
    return numbers;
  };
  // Offsets and byte counts come on separate lines, so they are gathered per directory first and
  // paired once all are read, whatever their order.
  std::map<std::string, std::map<std::string, std::string>> by_group;
  const std::string output = RunTool(
      "exiftool -q -q -a -G1 -n -s -StripOffsets -StripByteCounts -TileOffsets -TileByteCounts " +
      Quoted(file));
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto group_end = line.find(']');
    const auto colon = line.find(" : ");
    if (group_end == std::string::npos || colon == std::string::npos) continue;
    std::string tag = Trimmed(line.substr(group_end + 1, colon - group_end - 1));
    tag.erase(0, tag.find_first_not_of(' '));
    by_group[line.substr(1, group_end - 1)][tag] = line.substr(colon + 3);
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (auto& [group, tags] : by_group) {
    for (const std::string kind : {"Strip", "Tile"}) {
      // Looking up a missing tag adds an empty text, so a directory without strips or without
      // tiles simply adds no ranges.
      const auto offsets = values(tags[kind + "Offsets"]);
      const auto counts = values(tags[kind + "ByteCounts"]);
      // Paired by position: offsets "8 1032" with counts "1024 512" give (8, 1024) and (1032,
      // 512). An entry without its partner is dropped.
      for (std::size_t i = 0; i < offsets.size() && i < counts.size(); ++i) {
        ranges.emplace_back(offsets[i], counts[i]);
      }
    }
  }
  return ranges;
}

TDateTime ToolTestDate() { return *EncodeDateTime({2021, 7, 4, 9, 15, 0, 5}); }

std::map<std::string, std::string> ExpectedImageTimes(
    const std::map<std::string, std::string>& before) {
  return ExpectedImageTimes(before, {kToolTestExifText, "005", kToolTestXmpText});
}

std::map<std::string, std::string> ExpectedImageTimes(
    const std::map<std::string, std::string>& before, const ImageDateTexts& texts) {
  // Each EXIF date with its sub-second tag and the XMP property it is mirrored into: those
  // that were there change where the date was there.
  struct Mirror {
    const char* exif;
    const char* sub_second;
    const char* xmp;
  };
  static const Mirror kMirrors[] = {
      {"ExifIFD:DateTimeOriginal", "ExifIFD:SubSecTimeOriginal", "XMP-exif:DateTimeOriginal"},
      {"ExifIFD:CreateDate", "ExifIFD:SubSecTimeDigitized", "XMP-exif:DateTimeDigitized"},
      {"IFD0:ModifyDate", "ExifIFD:SubSecTime", "XMP-tiff:DateTime"}};
  std::map<std::string, std::string> expected = before;
  for (const Mirror& mirror : kMirrors) {
    // Without the EXIF date, its sub-seconds and its XMP mirror are expected to stay as they were,
    // even where they exist.
    if (!before.count(mirror.exif)) continue;
    expected[mirror.exif] = texts.exif;
    // Values are replaced and none are added, so a patch that creates a new tag shows up as a
    // difference.
    if (before.count(mirror.sub_second)) expected[mirror.sub_second] = texts.sub_second;
    if (before.count(mirror.xmp)) expected[mirror.xmp] = texts.xmp;
  }
  for (auto& [key, value] : expected) {
    const std::string group = key.substr(0, key.find(':'));
    const std::string tag = key.substr(key.find(':') + 1);
    // exiftool computes these from the date and its sub-second tag; they are not stored in the
    // file, yet they change with it. The old value tells which form to expect: one with a point
    // takes the text with a fraction, one without takes the plain date.
    if (group == "Composite" && tag.rfind("SubSec", 0) == 0) {
      // The EXIF date, with the sub-seconds where a sub-second tag gave them before.
      value = value.find('.') == std::string::npos ? texts.exif : texts.xmp;
    }
  }
  return expected;
}

std::map<std::string, std::string> ExpectedVideoTimes(std::map<std::string, std::string> times) {
  for (auto& [key, value] : times) {
    const std::string group = key.substr(0, key.find(':'));
    // A prefix test, so that Track1, Track2 and so on all match. These groups hold header times,
    // expected in UTC, and the groups below hold date texts with their zone.
    if (group == "QuickTime" || group.rfind("Track", 0) == 0) {
      value = kExiftoolUtc;
    } else if (group == "Keys" || group == "ItemList" || group == "UserData") {
      value = kExiftoolZoned;
    }
  }
  return times;
}

std::map<std::string, std::string> ExpectedVideoTags(std::map<std::string, std::string> tags) {
  for (auto& [key, value] : tags) {
    // The owner before the colon is cut off, so the format and every stream follow the same rule.
    const std::string name = key.substr(key.find(':') + 1);
    if (name == "creation_time") value = kFfprobeUtc;
    if (name == "date" || name == "com.apple.quicktime.creationdate") value = kFfprobeZoned;
  }
  return tags;
}

std::string PacketDigests(const std::filesystem::path& file) {
  // All streams are mapped and copied without decoding, so each digest covers a packet's stored
  // bytes, and a patch that disturbed the media data would alter the list.
  return RunTool("ffmpeg -v error -i " + Quoted(file) + " -map 0 -c copy -f framemd5 -");
}

}  // namespace stampwise::testing

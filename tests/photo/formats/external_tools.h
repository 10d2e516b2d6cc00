#pragma once
// The independent tools that make the container fixtures and read back what a planned patch
// wrote: exiftool, ffmpeg and ffprobe, heif-enc and heif-convert, cwebp and dwebp, ImageMagick.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "photo/patch_plan.h"
#include "platform/calendar.h"

namespace stampwise::testing {

using Bytes = std::vector<std::uint8_t>;

// True when every named program runs here; never under Windows, where the tests run in Wine.
[[nodiscard]] bool HaveTools(const std::vector<std::string>& programs);

// Runs a shell command and gives its standard output; raises when it fails.
std::string RunTool(const std::string& command);
[[nodiscard]] std::string Quoted(const std::filesystem::path& path);

// "Group:Tag" to value, as "exiftool -a -G1 -s -time:all" prints them (with -api QuickTimeUTC=1
// for a video), the file system's own stamps left out.
[[nodiscard]] std::map<std::string, std::string> ExiftoolTimes(const std::filesystem::path& file,
                                                               bool video = false);
// Every tag of the format and of each stream, as ffprobe reads them: "format:NAME", "stream1:NAME".
[[nodiscard]] std::map<std::string, std::string> FfprobeTags(const std::filesystem::path& file);
// Where each packet of every stream lies in the file: offset and size.
[[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint64_t>> FfprobePacketRanges(
    const std::filesystem::path& file);
// The decoded pixels as RGBA bytes, through ImageMagick (HEIF through heif-convert, WebP through
// dwebp); raises when nothing decodes.
[[nodiscard]] std::string DecodedPixels(const std::filesystem::path& file);

Bytes ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const Bytes& bytes);

// The file with the plan applied, written beside it under the name given; raises when the plan
// does not fit the file.
std::filesystem::path ApplyToCopy(const std::filesystem::path& file, const TPatchPlan& plan,
                                  const std::string& copy_name);

// True when no planned span touches any of the ranges (offset, size).
[[nodiscard]] bool PlanAvoids(const TPatchPlan& plan,
                              const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges);

// Where the image data of every directory lies, as exiftool reads StripOffsets, TileOffsets and
// their byte counts.
[[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint64_t>> ExiftoolImageDataRanges(
    const std::filesystem::path& file);

// The new photo date of the tool tests, 2021-07-04 09:15:00.005, and how exiftool shows it.
[[nodiscard]] TDateTime ToolTestDate();
inline constexpr const char* kToolTestExifText = "2021:07:04 09:15:00";
inline constexpr const char* kToolTestXmpText = "2021:07:04 09:15:00.005";

// What exiftool shows of a still image once ToolTestDate() is written: every EXIF date and
// sub-second value it showed before holds the new date, and so does the XMP property of each
// EXIF date there was; everything else is as it was.
[[nodiscard]] std::map<std::string, std::string> ExpectedImageTimes(
    const std::map<std::string, std::string>& before);

// The same for a date of whole seconds, written as "2021:07:04 09:15:00" with sub-seconds "000".
struct ImageDateTexts {
  const char* exif;
  const char* sub_second;
  const char* xmp;
};
[[nodiscard]] std::map<std::string, std::string> ExpectedImageTimes(
    const std::map<std::string, std::string>& before, const ImageDateTexts& texts);

// What exiftool (header times in UTC) and ffprobe show of a video once 2021-07-04 09:15:00 at
// UTC+2 is written: every header time 07:15:00 UTC, every date text 09:15:00+02:00, everything
// else as it was.
[[nodiscard]] std::map<std::string, std::string> ExpectedVideoTimes(
    std::map<std::string, std::string> times);
[[nodiscard]] std::map<std::string, std::string> ExpectedVideoTags(
    std::map<std::string, std::string> tags);
// A digest of every media packet, as ffmpeg reads them.
[[nodiscard]] std::string PacketDigests(const std::filesystem::path& file);

}  // namespace stampwise::testing

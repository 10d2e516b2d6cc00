#pragma once
// Real JPEG fixtures for the console tests, made with ImageMagick and exiftool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "cli_fixture.h"

namespace stampwise::testing {

inline bool Installed(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Capture(const std::string& command) {
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  if (!pipe) return output;
  for (int c; (c = std::fgetc(pipe.get())) != EOF;) output += static_cast<char>(c);
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

// A 32 x 32 red JPEG with the EXIF tags exiftool makes from tag_arguments (none when empty),
// made under a .jpg name so that neither tool goes by a different extension of path.
inline void MakeJpeg(const std::filesystem::path& path, const std::string& tag_arguments) {
  const std::filesystem::path made = path.parent_path() / "fixture being made.jpg";
  ASSERT_EQ(std::system(("convert -size 32x32 xc:red " + Quoted(made.string())).c_str()), 0);
  if (tag_arguments.empty()) {
    std::filesystem::rename(made, path);
    return;
  }
  std::string command = "exiftool -q -overwrite_original";
  for (std::size_t start = 0; start < tag_arguments.size();) {
    // Each argument starts with '-'; values may hold spaces.
    std::size_t next = tag_arguments.find(" -", start);
    if (next == std::string::npos) next = tag_arguments.size();
    command += " " + Quoted(tag_arguments.substr(start, next - start));
    start = next + 1;
  }
  ASSERT_EQ(std::system((command + " " + Quoted(made.string())).c_str()), 0);
  std::filesystem::rename(made, path);
}

// The value exiv2 reads for key, empty when the tag is missing.
inline std::string ExifValue(const std::filesystem::path& path, const char* key) {
  return Capture("exiv2 -q -g " + std::string(key) + " -Pv " + Quoted(path.string()) +
                 " 2>/dev/null");
}

}  // namespace stampwise::testing

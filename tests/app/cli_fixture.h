#pragma once
// stampwise-run driven as a user drives it: the real binary over trees in a fresh folder, with
// its own settings file, zone and locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace stampwise::testing {

inline std::string Contents(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& contents = "x") {
  std::ofstream(path, std::ios::binary) << contents;
}

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// text with every from replaced by to.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A .reg file as the store keeps it: UTF-16LE with a byte-order mark.
inline void WriteStore(const std::filesystem::path& path, const std::string& body) {
  const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n" + body;
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  WriteFile(path, bytes);
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "drives the POSIX binary";
#endif
    std::filesystem::create_directory(dir_ / "tree");
    store_ = dir_ / "settings.reg";
  }

  // environment: more NAME=VALUE words for env.
  Outcome Run(const std::vector<std::string>& arguments, const std::string& environment = {}) {
    std::string command =
        "cd " + Quoted(dir_.path().string()) + " && env " + environment + " TZ=" + zone_ +
        " LC_ALL=C STAMPWISE_REGISTRY=" + Quoted(store_.string()) +
        " XDG_CONFIG_HOME=" + Quoted((dir_ / "config").string()) +
        " XDG_STATE_HOME=" + Quoted((dir_ / "state").string()) + " " + Quoted(STAMPWISE_RUN_BINARY);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return {status >> 8, Contents(dir_ / "out.txt"), Contents(dir_ / "err.txt")};
  }

  // The output with the dates of the start and end lines taken out.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = text.substr(start, end - start);
      for (const char* prefix : {"Processing started:", "Processing ended:"}) {
        if (line.rfind(prefix, 0) == 0) line = prefix;
      }
      lines.push_back(line);
    }
    return lines;
  }

  [[nodiscard]] std::filesystem::path Tree() const { return dir_ / "tree"; }

  TempDir dir_;
  std::filesystem::path store_;
  std::string zone_ = "UTC";  // the TZ the run has
};

}  // namespace stampwise::testing

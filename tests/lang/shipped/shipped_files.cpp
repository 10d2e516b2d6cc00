/*
 * Finds the language files in the folder fixed at build time by STAMPWISE_LANGUAGE_FOLDER and
 * reads them as raw bytes, with the file name without .ini serving as the language code.
 */
#include "shipped_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace stampwise::testing {

std::vector<std::string> ShippedLanguages() {
  std::vector<std::string> languages;
  for (const auto& entry : std::filesystem::directory_iterator(STAMPWISE_LANGUAGE_FOLDER)) {
    if (entry.path().extension() == ".ini") languages.push_back(entry.path().stem().string());
  }
  // Directory iteration has no defined order.
  std::sort(languages.begin(), languages.end());
  return languages;
}

std::filesystem::path ShippedFile(const std::string& language) {
  return std::filesystem::path(STAMPWISE_LANGUAGE_FOLDER) / (language + ".ini");
}

std::vector<std::uint8_t> ShippedFileBytes(const std::string& language) {
  std::ifstream stream(ShippedFile(language), std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error.
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace stampwise::testing

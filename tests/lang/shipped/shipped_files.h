#pragma once
// The shipped language files of data/lang, found in the source tree.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace stampwise::testing {

// The language codes of the shipped files ("de" for de.ini), sorted.
std::vector<std::string> ShippedLanguages();

std::filesystem::path ShippedFile(const std::string& language);
std::vector<std::uint8_t> ShippedFileBytes(const std::string& language);

}  // namespace stampwise::testing

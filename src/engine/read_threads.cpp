/*
 * Reads the environment variables that tune reading ahead, anew on each call.
 */
#include "engine/read_threads.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace stampwise {

std::size_t ReadThreads() {
  const char* value = std::getenv("STAMPWISE_THREADS");
  if (value == nullptr) return kDefaultReadThreads;
  const std::string_view text(value);
  std::size_t threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  // from_chars stops at the first character that is no digit, so the end check turns "8x" into the
  // default instead of 8; an empty value fails with an error.
  if (error != std::errc() || end != text.data() + text.size() || threads < 1 ||
      threads > kMaxReadThreads) {
    return kDefaultReadThreads;
  }
  return threads;
}

bool ReadAheadAlways() {
  const char* value = std::getenv("STAMPWISE_READ_AHEAD");
  return value != nullptr && std::string_view(value) == "always";
}

}  // namespace stampwise

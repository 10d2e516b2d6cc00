#pragma once
// The pseudo-random generator of the change computation; tests seed it.
#include <cstdint>
#include <random>

namespace stampwise {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed = std::random_device{}()) : engine_(seed) {}
  // Uniform in [0, range); 0 when range is 0 or less.
  std::int64_t NextBelow(std::int64_t range) {
    if (range <= 0) return 0;
    return std::uniform_int_distribution<std::int64_t>(0, range - 1)(engine_);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace stampwise

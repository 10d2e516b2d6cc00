#pragma once
// Decoding and encoding of baseline JPEG images, for re-encoding a photo's thumbnail.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace stampwise::platform {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, three bytes per pixel
};

// Nullopt when the data is not a decodable JPEG image.
std::optional<RgbImage> DecodeJpeg(std::span<const std::uint8_t> data);
// Quality 1 to 100; nullopt when the image cannot be encoded.
std::optional<std::vector<std::uint8_t>> EncodeJpeg(const RgbImage& image, int quality);

}  // namespace stampwise::platform

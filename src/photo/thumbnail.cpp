/*
 * Makes a thumbnail small enough for a rewritten EXIF block, changing it as little as possible.
 * Bytes after the end-of-image marker go first, and if the rest fits the size limit it is returned
 * without being decoded. Only a larger one is decoded, scaled down and encoded again, at a quality
 * estimated from its own quantisation table. If that does not bring it under the limit, the caller
 * gets an exception instead of a thumbnail.
 */
#include "photo/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "photo/errors.h"
#include "photo/jpeg_segments.h"
#include "platform/jpeg_codec.h"

namespace stampwise {
namespace {

constexpr int kReencodeQuality = 90;

// The luminance quantisation table of ITU T.81 Annex K; its sum is order-independent.
constexpr int kStandardLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Returns a view into the caller's bytes, not a copy. Without an end-of-image marker the whole
// input comes back.
std::span<const std::uint8_t> TrimAfterEndOfImage(std::span<const std::uint8_t> jpeg) {
  try {
    TJPEGHeaderParser walk(jpeg, Markers({kMarkerEOI}));
    if (const auto end = walk.Next()) return jpeg.first(end->End);
  } catch (const ExifError&) {
    // A thumbnail whose segments cannot be walked is kept as it is.
  }
  return jpeg;
}

// Area averaging: each target pixel is the mean of the source pixels it covers.
platform::RgbImage Shrink(const platform::RgbImage& source, int width, int height) {
  platform::RgbImage target{
      width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    const int y0 = y * source.height / height;
    // At least one source row is taken, so the count below cannot be zero. Neighbouring ranges
    // meet without gaps: 5 rows shrunk to 2 give rows 0 to 1 and 2 to 4.
    const int y1 = std::max(y0 + 1, (y + 1) * source.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * source.width / width;
      const int x1 = std::max(x0 + 1, (x + 1) * source.width / width);
      for (int channel = 0; channel < 3; ++channel) {
        std::uint64_t sum = 0;
        for (int sy = y0; sy < y1; ++sy) {
          for (int sx = x0; sx < x1; ++sx) {
            sum += source.pixels[(static_cast<std::size_t>(sy) * source.width + sx) * 3 + channel];
          }
        }
        const auto count =
            static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
        target.pixels[(static_cast<std::size_t>(y) * width + x) * 3 + channel] =
            static_cast<std::uint8_t>((sum + count / 2) / count);
      }
    }
  }
  return target;
}

}  // namespace

std::optional<int> EstimateJpegQuality(std::span<const std::uint8_t> jpeg) {
  try {
    TJPEGHeaderParser walk(jpeg, Markers({kMarkerDQT}));
    while (const auto segment = walk.Next()) {
      const auto data = segment->Data;
      // The table's first byte holds its precision and its number; both must be 0, meaning 8-bit
      // entries and table 0. With the 64 entries that makes 65 bytes.
      if (data.size() < 65 || (data[0] >> 4) != 0 || (data[0] & 0x0F) != 0) continue;
      const int sum = std::accumulate(data.begin() + 1, data.begin() + 65, 0);
      const int standard =
          std::accumulate(std::begin(kStandardLuminance), std::end(kStandardLuminance), 0);
      const double scale = 100.0 * sum / standard;
      // The inverse of the usual libjpeg scaling: a table at half the standard sum gives (200 -
      // 50) / 2 = 75, one at double gives 5000 / 200 = 25.
      const double quality = scale <= 100.0 ? (200.0 - scale) / 2.0 : 5000.0 / scale;
      return std::clamp(static_cast<int>(std::lround(quality)), 1, 100);
    }
  } catch (const ExifError&) {
    // No readable tables: no estimate.
  }
  return std::nullopt;
}

std::vector<std::uint8_t> PrepareThumbnail(std::span<const std::uint8_t> thumbnail) {
  const std::span<const std::uint8_t> trimmed = TrimAfterEndOfImage(thumbnail);
  if (trimmed.size() <= kMaxThumbnailSize) return {trimmed.begin(), trimmed.end()};
  const auto image = platform::DecodeJpeg(trimmed);
  // An image that cannot be decoded, or is already within the bounds, falls through to the
  // exception.
  if (image && (image->width > kThumbnailMaxWidth || image->height > kThumbnailMaxHeight)) {
    // The smaller ratio keeps the proportions: 400 x 100 has ratios 0.4 and 1.2 and becomes 160 x
    // 40. The lower bound of 1 below keeps very narrow images from rounding to nothing.
    const double factor = std::min(double{kThumbnailMaxWidth} / image->width,
                                   double{kThumbnailMaxHeight} / image->height);
    const int width = std::max(1, static_cast<int>(std::lround(image->width * factor)));
    const int height = std::max(1, static_cast<int>(std::lround(image->height * factor)));
    // The estimate can only lower the quality: 75 stays 75, while 95 becomes 90.
    const int quality =
        std::min(EstimateJpegQuality(trimmed).value_or(kReencodeQuality), kReencodeQuality);
    if (auto encoded = platform::EncodeJpeg(Shrink(*image, width, height), quality);
        encoded && encoded->size() <= kMaxThumbnailSize) {
      return std::move(*encoded);
    }
  }
  throw EThumbnailTooLarge("The thumbnail is too large for the Exif block");
}

}  // namespace stampwise

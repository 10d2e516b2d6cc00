#pragma once
// The thumbnail as a rewritten EXIF block stores it.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace stampwise {

inline constexpr std::size_t kMaxThumbnailSize = 61440;
inline constexpr int kThumbnailMaxWidth = 160;
inline constexpr int kThumbnailMaxHeight = 120;

// The JPEG bytes cut after their end-of-image marker, shrunk to fit within 160 x 120 when they
// exceed the limit. Raises EThumbnailTooLarge when they still do.
std::vector<std::uint8_t> PrepareThumbnail(std::span<const std::uint8_t> thumbnail);

// The quality (1 to 100) that the first luminance table of a JPEG stream was made with;
// nullopt when it has none.
std::optional<int> EstimateJpegQuality(std::span<const std::uint8_t> jpeg);

}  // namespace stampwise

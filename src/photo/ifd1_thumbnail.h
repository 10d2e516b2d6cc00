#pragma once
// Finds the thumbnail image that IFD1 describes: JPEG data (tags 513 and 514) or TIFF strips
// (tags 273 and 279), as older cameras store an uncompressed thumbnail.
#include <cstdint>
#include <vector>

#include "photo/tiff_parser.h"

namespace stampwise {

using TiffStrips = std::vector<std::vector<std::uint8_t>>;

// The JPEG data tag 513 points to, or nothing when it is no JPEG.
std::vector<std::uint8_t> FindJpegThumbnail(const TTiffParser& parser,
                                            const TFoundTiffDirectory& ifd1);

// The strips in their order; none unless both tags are SHORT or LONG with one value per strip
// and every strip lies inside the stream.
TiffStrips FindThumbnailStrips(const TTiffParser& parser, const TFoundTiffDirectory& ifd1);

}  // namespace stampwise

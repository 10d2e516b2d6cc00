#pragma once
// Reads only as much of a photo as its metadata needs: a JPEG's segments precede its image data.
#include <optional>
#include <string>
#include <vector>

#include "photo/jpeg_segments.h"
#include "platform/file.h"

namespace stampwise {

struct TFileHead {
  std::vector<std::uint8_t> bytes;
  bool whole = false;  // bytes is the complete file
  TSegmentChainEnd chain;
};

// The file's first bytes, enough to walk every JPEG segment in front of the image data; the whole
// file for TIFF and Photoshop documents, whose metadata may lie anywhere.
// Raises EFileError with the system's reason when the file cannot be read.
TFileHead ReadFileHead(const platform::File& file);

}  // namespace stampwise

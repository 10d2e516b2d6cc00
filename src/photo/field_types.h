#pragma once
// TIFF field types 1 to 12 and type 13 (IFD), with their sizes in bytes.
#include <cstdint>

namespace stampwise {

enum TiffFieldType : std::uint16_t {
  kTiffByte = 1,
  kTiffAscii = 2,
  kTiffShort = 3,
  kTiffLong = 4,
  kTiffRational = 5,
  kTiffSByte = 6,
  kTiffUndefined = 7,
  kTiffSShort = 8,
  kTiffSLong = 9,
  kTiffSRational = 10,
  kTiffFloat = 11,
  kTiffDouble = 12,
  kTiffIfd = 13,
};

// Zero for a type number that is not valid.
inline int TiffTypeSize(std::uint16_t type) {
  switch (type) {
    case kTiffByte:
    case kTiffAscii:
    case kTiffSByte:
    case kTiffUndefined: return 1;
    case kTiffShort:
    case kTiffSShort: return 2;
    case kTiffLong:
    case kTiffSLong:
    case kTiffFloat:
    case kTiffIfd: return 4;
    case kTiffRational:
    case kTiffSRational:
    case kTiffDouble: return 8;
    default: return 0;
  }
}

// The width of the words a value of this type is made of, for byte-order conversion.
inline int TiffWordSize(std::uint16_t type) {
  switch (type) {
    case kTiffShort:
    case kTiffSShort: return 2;
    case kTiffDouble: return 8;
    case kTiffLong:
    case kTiffSLong:
    case kTiffFloat:
    case kTiffIfd:
    case kTiffRational:
    case kTiffSRational: return 4;
    default: return 1;
  }
}

inline bool IsValidTiffType(std::uint16_t type) { return TiffTypeSize(type) != 0; }

}  // namespace stampwise

#pragma once
// The exceptions of the photo date classes; callers catch ExifError and turn it into a result.
#include <stdexcept>
#include <string>

namespace stampwise {

class ExifError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#define STAMPWISE_EXIF_ERROR(Name) \
  class Name : public ExifError {  \
   public:                         \
    using ExifError::ExifError;    \
  }

STAMPWISE_EXIF_ERROR(EInvalidJPEGHeader);
STAMPWISE_EXIF_ERROR(EInvalidTiffData);
STAMPWISE_EXIF_ERROR(EReadError);
STAMPWISE_EXIF_ERROR(EIllegalEditOfExifData);
STAMPWISE_EXIF_ERROR(ETagAlreadyExists);
STAMPWISE_EXIF_ERROR(ENotOnlyASCIIError);
STAMPWISE_EXIF_ERROR(EInvalidXMPPacket);
STAMPWISE_EXIF_ERROR(ENoExifFileOpenError);
STAMPWISE_EXIF_ERROR(EUnsupportedGraphicFormat);
STAMPWISE_EXIF_ERROR(EThumbnailTooLarge);
// A JPEG segment cannot hold the data a write would put into it.
STAMPWISE_EXIF_ERROR(ESegmentTooLarge);
// The file could not be read, written or replaced.
STAMPWISE_EXIF_ERROR(EFileError);

#undef STAMPWISE_EXIF_ERROR

inline const char* const kMsgJpegHeaderNotValid = "JPEG header is not valid";
inline const char* const kMsgInvalidTiffData = "Invalid TIFF data";
inline const char* const kMsgStreamReadError = "Stream read error";
inline const char* const kMsgIllegalEdit =
    "Illegal attempt to edit the Exif data in such a way that it would change the file structure";
inline const char* const kMsgNotOnlyAscii = "Tag may contain only ASCII string data";
inline const char* const kMsgInvalidXmp = "XMP packet is not valid";
inline const char* const kMsgNoFileOpen = "No file is open";
inline const char* const kMsgUnsupportedFormat = "Unsupported graphic format";

std::string TagAlreadyExistsMessage(unsigned id);
std::string NotValidJpegFileMessage(const std::u16string& file_name);

}  // namespace stampwise

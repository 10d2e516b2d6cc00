#pragma once
// The exceptions of the photo date classes; callers catch ExifError and turn it into a result.
#include <stdexcept>
#include <string>
#include <system_error>

namespace stampwise {

class ExifError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One class per failure, so that callers and tests can tell them apart.
template <class Kind>
class ExifErrorOf : public ExifError {
 public:
  using ExifError::ExifError;
};

using EInvalidJPEGHeader = ExifErrorOf<struct InvalidJPEGHeaderKind>;
using EInvalidTiffData = ExifErrorOf<struct InvalidTiffDataKind>;
using EReadError = ExifErrorOf<struct ReadErrorKind>;
using EIllegalEditOfExifData = ExifErrorOf<struct IllegalEditKind>;
using ETagAlreadyExists = ExifErrorOf<struct TagAlreadyExistsKind>;
using ENotOnlyASCIIError = ExifErrorOf<struct NotOnlyAsciiKind>;
using EInvalidXMPPacket = ExifErrorOf<struct InvalidXmpPacketKind>;
using ENoExifFileOpenError = ExifErrorOf<struct NoFileOpenKind>;
using EUnsupportedGraphicFormat = ExifErrorOf<struct UnsupportedFormatKind>;
using EThumbnailTooLarge = ExifErrorOf<struct ThumbnailTooLargeKind>;
// The Exif block could not be read whole, so that a rewrite would drop what was not read.
using EDamagedExifBlock = ExifErrorOf<struct DamagedExifBlockKind>;
// A JPEG segment cannot hold the data a write would put into it.
using ESegmentTooLarge = ExifErrorOf<struct SegmentTooLargeKind>;
// The file could not be read, written or replaced; code() is the system's reason, when it gave
// one.
class EFileError : public ExifError {
 public:
  explicit EFileError(const std::string& what, std::error_code code = {})
      : ExifError(code ? what + ": " + code.message() : what), code_(code) {}
  [[nodiscard]] const std::error_code& code() const { return code_; }

 private:
  std::error_code code_;
};

inline const char* const kMsgJpegHeaderNotValid = "JPEG header is not valid";
inline const char* const kMsgJpegImageDataMissing =
    "The JPEG file is damaged: its segments do not reach the image data";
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

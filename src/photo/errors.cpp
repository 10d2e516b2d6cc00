/*
 * Builds the error texts that carry a value, with the file name converted to UTF-8 for the
 * exception's narrow string.
 */
#include "photo/errors.h"

#include "platform/text.h"

namespace stampwise {

std::string TagAlreadyExistsMessage(unsigned id) {
  return "Tag with ID of \"" + std::to_string(id) + "\" already exists in section";
}

std::string NotValidJpegFileMessage(const std::u16string& file_name) {
  return "\"" + ToUtf8(file_name) + "\" is not a valid JPEG file";
}

}  // namespace stampwise

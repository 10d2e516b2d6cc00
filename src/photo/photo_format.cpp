/*
 * Looks up and lists file extensions from the kPhotoExtensions table, so an entry added there
 * changes both the lookup and the text.
 */
#include "photo/photo_format.h"

#include "platform/text.h"

namespace stampwise {

std::optional<TPhotoFormat> PhotoFormatOf(std::u16string_view extension) {
  const std::u16string lower = AsciiLower(extension);
  for (const TPhotoExtension& entry : kPhotoExtensions) {
    if (entry.extension == lower) return entry.format;
  }
  return std::nullopt;
}

std::string PhotoExtensionList() {
  std::string list;
  const TPhotoExtension* previous = nullptr;
  for (const TPhotoExtension& entry : kPhotoExtensions) {
    // A space joins extensions of one format, a comma marks the next format: "JPE JPG JPEG, TIF
    // TIFF".
    if (previous) list += previous->format == entry.format ? " " : ", ";
    for (const char16_t c : entry.extension.substr(1)) {
      list += static_cast<char>(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c);
    }
    previous = &entry;
  }
  return list;
}

}  // namespace stampwise

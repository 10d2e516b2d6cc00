#pragma once
// Which files are photos: the one table of extensions, each with the container its dates are
// read from and written into.
#include <optional>
#include <string>
#include <string_view>

namespace stampwise {

enum class TPhotoFormat {
  Jpeg,       // EXIF and XMP segments, patched in place or rewritten
  Tiff,       // TIFF and the raw formats built on it: IFD0, the EXIF directory, tag 700
  Heif,       // HEIF, HEIC and AVIF: the Exif and XMP items of the meta box
  Png,        // the eXIf chunk and the XMP iTXt chunk
  Webp,       // the EXIF and XMP chunks of an extended file
  QuickTime,  // MP4, MOV, M4V and 3GP: the movie header times and the date texts
};

struct TPhotoExtension {
  std::u16string_view extension;  // lower case, with its period
  TPhotoFormat format;
};

// Canon's CR3 is left out: it is no TIFF, and its dates lie in boxes of Canon's own.
inline constexpr TPhotoExtension kPhotoExtensions[] = {
    {u".jpe", TPhotoFormat::Jpeg},      {u".jpg", TPhotoFormat::Jpeg},
    {u".jpeg", TPhotoFormat::Jpeg},     {u".tif", TPhotoFormat::Tiff},
    {u".tiff", TPhotoFormat::Tiff},     {u".dng", TPhotoFormat::Tiff},
    {u".cr2", TPhotoFormat::Tiff},      {u".nef", TPhotoFormat::Tiff},
    {u".nrw", TPhotoFormat::Tiff},      {u".arw", TPhotoFormat::Tiff},
    {u".srf", TPhotoFormat::Tiff},      {u".sr2", TPhotoFormat::Tiff},
    {u".orf", TPhotoFormat::Tiff},      {u".rw2", TPhotoFormat::Tiff},
    {u".pef", TPhotoFormat::Tiff},      {u".erf", TPhotoFormat::Tiff},
    {u".3fr", TPhotoFormat::Tiff},      {u".iiq", TPhotoFormat::Tiff},
    {u".heic", TPhotoFormat::Heif},     {u".heif", TPhotoFormat::Heif},
    {u".avif", TPhotoFormat::Heif},     {u".png", TPhotoFormat::Png},
    {u".webp", TPhotoFormat::Webp},     {u".mp4", TPhotoFormat::QuickTime},
    {u".mov", TPhotoFormat::QuickTime}, {u".m4v", TPhotoFormat::QuickTime},
    {u".3gp", TPhotoFormat::QuickTime},
};

// The format of a file with this extension (its period included, any case); nullopt for a file
// that is no photo.
[[nodiscard]] std::optional<TPhotoFormat> PhotoFormatOf(std::u16string_view extension);

// The covered extensions in upper case without their periods, in the table's order, grouped by
// format: "JPG JPEG JPE, TIF TIFF DNG ..., ..." for the texts that name them.
[[nodiscard]] std::string PhotoExtensionList();

}  // namespace stampwise

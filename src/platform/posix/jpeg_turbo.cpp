// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "platform/jpeg_codec.h"

namespace stampwise::platform {
namespace {

// Far above any thumbnail; keeps a forged header from asking for gigabytes.
constexpr std::uint64_t kMaxPixels = 40'000'000;

// libjpeg reports fatal errors through a callback that must not return; it jumps back here.
struct ErrorManager {
  // Must stay the first member: OnError gets a pointer to it and casts that to the whole
  // ErrorManager.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Silences the library's messages, which would go to stderr. Warnings don't jump, so data cut
// short among its pixels can still decode.
void OnMessage(j_common_ptr) {}

// Owns the memory the compressor allocates for its output.
struct OutputBuffer {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ~OutputBuffer() { std::free(data); }
};

// Kept free of objects with destructors, since a libjpeg error long-jumps out of it.
bool DecodeInto(std::span<const std::uint8_t> data, RgbImage& image) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnError;
  errors.manager.output_message = OnMessage;
  // Set before the first call that can fail. The zeroed info lets the destroy call work even if
  // creation itself fails.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Fixes three bytes a pixel, which the buffer size below relies on. A source the library cannot
  // convert to RGB, such as CMYK, ends in OnError.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // Widened before multiplying, so the product cannot wrap: 8000 x 5000 just passes, 8000 x 5001
  // is refused before the pixels are allocated.
  if (static_cast<std::uint64_t>(info.output_width) * info.output_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.pixels.data() + static_cast<std::size_t>(info.output_scanline) *
                                             static_cast<std::size_t>(image.width) * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Free of objects with destructors as DecodeInto is; output belongs to the caller, so a jump
// doesn't skip its destructor.
bool EncodeInto(const RgbImage& image, int quality, OutputBuffer& output) {
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnError;
  errors.manager.output_message = OnMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // With a null data the library allocates the buffer with malloc, hence the free in OutputBuffer.
  jpeg_mem_dest(&info, &output.data, &output.size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Reads in_color_space, so it follows that, and it resets the tables, so the quality comes after
  // it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(image.pixels.data()) +
        static_cast<std::size_t>(info.next_scanline) * static_cast<std::size_t>(image.width) * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Flushes the last bytes and sets output's final data and size, which are not to be read
  // earlier.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::optional<RgbImage> DecodeJpeg(std::span<const std::uint8_t> data) {
  RgbImage image;
  // A failure midway may leave some rows filled; the partial image is dropped here.
  if (data.empty() || !DecodeInto(data, image)) return std::nullopt;
  return image;
}

std::optional<std::vector<std::uint8_t>> EncodeJpeg(const RgbImage& image, int quality) {
  // EncodeInto reads rows by width and height alone, so the buffer must match them exactly: 100 x
  // 50 needs 15000 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    return std::nullopt;
  }
  OutputBuffer output;
  if (!EncodeInto(image, quality, output)) return std::nullopt;
  return std::vector<std::uint8_t>(output.data, output.data + output.size);
}

}  // namespace stampwise::platform

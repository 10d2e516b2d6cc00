/*
 * Converts between JPEG bytes and tightly packed 24-bit RGB pixels with the Windows Imaging
 * Component. Decoding wraps the input in a memory stream, takes the first frame and runs it
 * through a format converter. Encoding goes the other way, swapping the colour order and reading
 * the finished file back out of a stream. Both set up COM for the duration of the call and return
 * nullopt on failure.
 */
#include "platform/jpeg_codec.h"

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <windows.h>

#include "platform/win32/com_ptr.h"

namespace stampwise::platform {

namespace {

using win32::ComPtr;

// COM for the calling thread, for as long as one codec call needs it.
class ComScope {
 public:
  // CoInitializeEx also succeeds when the thread already has this apartment type, and that success
  // needs its own CoUninitialize. It fails when the thread uses another type; COM is then usable
  // already and must not be released here.
  ComScope() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (initialized_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialized_;
};

// A failed creation leaves the pointer empty, which callers test before use.
ComPtr<IWICImagingFactory> CreateFactory() {
  ComPtr<IWICImagingFactory> factory;
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                   factory.put_void());
  return factory;
}

}  // namespace

std::optional<RgbImage> DecodeJpeg(std::span<const std::uint8_t> data) {
  // Declared before the COM pointers so that it is destroyed after them; they must be released
  // while COM is still initialized.
  ComScope com;
  ComPtr<IWICImagingFactory> factory = CreateFactory();
  // The size is passed on as a UINT, so a length that might not fit is refused before the cast.
  if (!factory || data.size() > 0x7FFFFFFF) return std::nullopt;
  ComPtr<IStream> stream;
  *stream.put() = SHCreateMemStream(data.data(), static_cast<UINT>(data.size()));
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (!stream ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), &GUID_VendorMicrosoft,
                                              WICDecodeMetadataCacheOnDemand, decoder.put())) ||
      FAILED(decoder->GetFrame(0, frame.put())) ||
      FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat24bppRGB,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return std::nullopt;
  }
  UINT width = 0;
  UINT height = 0;
  // A thumbnail is small; a header that claims more is not decoded into memory.
  constexpr std::uint64_t kMostPixels = 64u << 20;
  // The product is taken in 64 bits so that it cannot wrap. The limit is 67,108,864 pixels, so
  // 8192 by 8192 still passes; at three bytes each that is 201,326,592 bytes, which keeps the
  // stride and the buffer size within a UINT.
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 ||
      static_cast<std::uint64_t>(width) * height > kMostPixels) {
    return std::nullopt;
  }
  RgbImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // Rows follow each other without padding, the same layout EncodeJpeg requires of its input.
  const UINT stride = width * 3;
  image.pixels.resize(static_cast<std::size_t>(stride) * height);
  if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(image.pixels.size()),
                                   image.pixels.data()))) {
    return std::nullopt;
  }
  return image;
}

std::optional<std::vector<std::uint8_t>> EncodeJpeg(const RgbImage& image, int quality) {
  // A buffer of any other size would make the encoder read past its end or shift the rows. A 2 by
  // 2 image needs exactly 12 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    return std::nullopt;
  }
  ComScope com;
  ComPtr<IWICImagingFactory> factory = CreateFactory();
  if (!factory) return std::nullopt;
  ComPtr<IStream> stream;
  *stream.put() = SHCreateMemStream(nullptr, 0);
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (!stream || FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.put(), options.put()))) {
    return std::nullopt;
  }
  PROPBAG2 option{};
  option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R4;
  // The encoder expects a fraction from 0 to 1: 85 becomes 0.85, while 0 is raised to 1 and gives
  // 0.01.
  value.fltVal = static_cast<float>(quality < 1 ? 1 : (quality > 100 ? 100 : quality)) / 100.0f;
  // The quality has to be set before the frame is initialized with these options.
  options->Write(1, &option, &value);
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  const UINT width = static_cast<UINT>(image.width);
  const UINT height = static_cast<UINT>(image.height);
  // The encoder takes blue-green-red rows.
  std::vector<std::uint8_t> bgr(image.pixels);
  // Swaps the first and third byte of each pixel, so 10, 20, 30 becomes 30, 20, 10; the caller's
  // image stays unchanged.
  for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
  // SetPixelFormat may put a different format into its argument, so it is compared again before
  // the pixels are written. The frame is committed before the encoder, which completes the file.
  if (FAILED(frame->Initialize(options.get())) || FAILED(frame->SetSize(width, height)) ||
      FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR ||
      FAILED(frame->WritePixels(height, width * 3, static_cast<UINT>(bgr.size()), bgr.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return std::nullopt;
  }
  STATSTG stat{};
  // STATFLAG_NONAME leaves out the stream's name, which would otherwise have to be freed.
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return std::nullopt;
  std::vector<std::uint8_t> encoded(static_cast<std::size_t>(stat.cbSize.QuadPart));
  LARGE_INTEGER start{};
  ULONG read = 0;
  // Writing has moved the stream position, so it goes back to the start before the bytes are read.
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
      FAILED(stream->Read(encoded.data(), static_cast<ULONG>(encoded.size()), &read)) ||
      read != encoded.size()) {
    return std::nullopt;
  }
  return encoded;
}

}  // namespace stampwise::platform

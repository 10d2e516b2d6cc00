/*
 * Writes one new date into those date properties of an XMP sidecar that the caller selects and
 * that already exist, and returns the new text. The sidecar is only parsed once a property is
 * selected, and malformed XML then raises EInvalidXMPPacket.
 */
#include "photo/xmp_sidecar.h"

#include "photo/xmp_dates.h"
#include "photo/xmp_packet.h"

namespace stampwise {

std::optional<std::vector<std::uint8_t>> SidecarWithDates(std::span<const std::uint8_t> sidecar,
                                                          const TMirroredDates& dates,
                                                          TDateTimeTagValue date) {
  TXMPPacket packet;
  packet.SetRawText(sidecar);
  const std::string text = XmpDateText(date);
  if (dates.DateTimeOriginal) {
    packet.UpdateProperty(kXmpExifSchema, "DateTimeOriginal", text, xwUpdateIfExists);
  }
  if (dates.DateTimeDigitized) {
    packet.UpdateProperty(kXmpExifSchema, "DateTimeDigitized", text, xwUpdateIfExists);
  }
  if (dates.DateTime) packet.UpdateProperty(kXmpTiffSchema, "DateTime", text, xwUpdateIfExists);
  // Covers absent properties as well as ones that already hold this date, so an unchanged sidecar
  // needs no rewriting.
  if (!packet.Changed()) return std::nullopt;
  const std::string saved = packet.TextForSaving();
  return std::vector<std::uint8_t>(saved.begin(), saved.end());
}

}  // namespace stampwise

#pragma once
// The XMP packet of the in-place writes: its photo dates read as they stand, and its new text
// fitted into the bytes the old one took.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "photo/iso_date_text.h"
#include "photo/xmp_packet.h"

namespace stampwise {

// The properties the EXIF dates are mirrored into (exif:DateTimeOriginal, exif:DateTimeDigitized,
// tiff:DateTime), the first of each in the packet; unset when absent or not a date.
struct TXmpDates {
  std::optional<TIsoDateText> DateTimeOriginal;
  std::optional<TIsoDateText> DateTimeDigitized;
  std::optional<TIsoDateText> DateTime;
};

// What a container's XMP packet says, as far as it can be read.
struct TXmpFacts {
  bool Found = false;   // the container holds a packet
  bool Parsed = false;  // and it is well-formed XML
  TXmpDates Dates;
};

// A date as the mirror writes it into an XMP property: 2021-07-04T09:15:00.005, without a zone.
[[nodiscard]] std::string XmpDateText(TDateTime value);

[[nodiscard]] TXmpFacts XmpFactsOf(std::span<const std::uint8_t> packet);

// Whether a reader parses the XMP packet it finds, or only tells that there is one (a photo's
// date is the Exif block's).
enum class TXmpRead : bool { Parse, FindOnly };
[[nodiscard]] TXmpFacts XmpFactsOf(std::span<const std::uint8_t> packet, TXmpRead xmp);

// The packet's text for saving in exactly room bytes: its padding shortened, or blanks added in
// front of the closing instruction (at the end without one). Raises ENoRoomInPlace when it does
// not fit.
[[nodiscard]] std::vector<std::uint8_t> PacketTextForRoom(const TXMPPacket& packet,
                                                          std::size_t room);

}  // namespace stampwise

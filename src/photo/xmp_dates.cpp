/*
 * Turns XMP packets into date facts and dates into XMP text, and fits a changed packet into a
 * fixed number of bytes. Reading parses a copy of the packet and looks up three properties;
 * fitting takes the text of a TXMPPacket, shortens its padding and fills what is left with blanks.
 */
#include "photo/xmp_dates.h"

#include <cstdio>
#include <string>

#include "photo/errors.h"
#include "photo/patch_plan.h"
#include "platform/xml_document.h"

namespace stampwise {
namespace {

using platform::XmlName;

constexpr std::string_view kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kClosingInstruction = "<?xpacket end";

// Searches the descriptions in order, trying the attribute form before the child element. The
// first occurrence decides: if it is not a date, later ones are not tried.
std::optional<TIsoDateText> FirstDate(const platform::XmlDocument& document,
                                      const XmpSchema& schema, std::string_view name) {
  const XmlName property{schema.ns, name};
  for (const auto description : document.FindElements({kRdfNs, "Description"})) {
    if (const auto attribute = document.GetAttribute(description, property)) {
      return ParseIsoDateText(*attribute);
    }
    if (const auto element = document.FindChild(description, property)) {
      return ParseIsoDateText(document.GetText(element));
    }
  }
  return std::nullopt;
}

}  // namespace

std::string XmpDateText(TDateTime value) {
  const CalendarTime time = DecodeDateTime(value);
  char text[80];
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3d", time.year, time.month,
                time.day, time.hour, time.minute, time.second, time.millisecond);
  return text;
}

TXmpFacts XmpFactsOf(std::span<const std::uint8_t> packet) {
  TXmpFacts facts;
  facts.Found = true;
  const std::string text(packet.begin(), packet.end());
  const auto document = platform::XmlDocument::Parse(text);
  // Malformed XML is reported through Parsed staying false, not as an exception.
  if (!document) return facts;
  facts.Parsed = true;
  facts.Dates = {FirstDate(*document, kXmpExifSchema, "DateTimeOriginal"),
                 FirstDate(*document, kXmpExifSchema, "DateTimeDigitized"),
                 FirstDate(*document, kXmpTiffSchema, "DateTime")};
  return facts;
}

TXmpFacts XmpFactsOf(std::span<const std::uint8_t> packet, TXmpRead xmp) {
  if (xmp == TXmpRead::Parse) return XmpFactsOf(packet);
  TXmpFacts facts;
  facts.Found = true;
  return facts;
}

std::vector<std::uint8_t> PacketTextForRoom(const TXMPPacket& packet, std::size_t room) {
  std::string text = packet.TextForSaving();
  ShrinkPacketPadding(text, room);
  if (text.size() > room) throw ENoRoomInPlace("The XMP packet has no room for the new dates");
  // The closing instruction is located only after the shrinking, which moves it. A text of 2900
  // bytes in a room of 3000 gets 100 blanks in front of it.
  const std::size_t closing = text.rfind(kClosingInstruction);
  text.insert(closing == std::string::npos ? text.size() : closing, room - text.size(), ' ');
  return {text.begin(), text.end()};
}

}  // namespace stampwise

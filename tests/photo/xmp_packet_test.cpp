/*
 * Checks how TXMPPacket changes, adds and removes a date in the text of an XMP packet. A test
 * gives it text with SetRawText, or leaves it empty, then calls UpdateProperty and looks at
 * TextForSaving. The text is parsed by UpdateProperty and not on being set, so that is where
 * malformed text raises and why an untouched packet comes back exactly as it was.
 */
#include "photo/xmp_packet.h"

#include <gtest/gtest.h>

#include "composer.h"
#include "photo/errors.h"

namespace stampwise {
namespace {

using testing::ToBytes;
using testing::XmpPacket;

constexpr std::string_view kDate = "2021-07-04T09:15:00.005";

// Uses a new packet for each call, so one case cannot affect the next. Passing nullopt as the
// value is different from leaving it out, which writes kDate.
std::string Updated(const std::string& source, TXMPWritePolicy policy,
                    std::optional<std::string_view> value = kDate) {
  TXMPPacket packet;
  packet.SetRawText(ToBytes(source));
  packet.UpdateProperty(kXmpExifSchema, "DateTimeOriginal", value, policy);
  return packet.TextForSaving();
}

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(XmpPacket, PoliciesDecideWhatIsWritten) {
  // One source has the property and the other only a rating, so each policy can be tried on a
  // present or an absent property.
  const std::string with = XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\"");
  const std::string without = XmpPacket("xmp:Rating=\"3\"");
  EXPECT_TRUE(
      Has(Updated(with, xwUpdateIfExists), "exif:DateTimeOriginal=\"2021-07-04T09:15:00.005\""));
  EXPECT_FALSE(Has(Updated(without, xwUpdateIfExists), "DateTimeOriginal"));
  EXPECT_TRUE(
      Has(Updated(without, xwAlwaysUpdate), "exif:DateTimeOriginal=\"2021-07-04T09:15:00.005\""));
  EXPECT_FALSE(Has(Updated(with, xwRemove), "DateTimeOriginal"));
  // Without a value, updating an existing property removes it, just as xwRemove does.
  EXPECT_FALSE(Has(Updated(with, xwUpdateIfExists, std::nullopt), "DateTimeOriginal"));
}

TEST(XmpPacket, ElementFormAndOtherPrefixesAreFound) {
  // The prefix e is bound to the Exif namespace, so the property must be found by its namespace
  // and not by the text "exif:". It keeps its prefix and its element form, and only the text
  // between the tags changes.
  const std::string packet =
      "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description xmlns:e=\"http://ns.adobe.com/exif/1.0/\">"
      "<e:DateTimeOriginal>2019-01-01T10:00:00</e:DateTimeOriginal></rdf:Description>"
      "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  EXPECT_TRUE(Has(Updated(packet, xwUpdateIfExists),
                  "<e:DateTimeOriginal>2021-07-04T09:15:00.005</e:DateTimeOriginal>"));
}

TEST(XmpPacket, CreatingAPacketFromNothingOnlyWhenAlwaysUpdating) {
  TXMPPacket packet;
  packet.UpdateProperty(kXmpExifSchema, "DateTimeOriginal", kDate, xwUpdateIfExists);
  EXPECT_TRUE(packet.Empty());
  // The same packet is used again, so the check above also confirms that this call starts from an
  // empty one.
  packet.UpdateProperty(kXmpExifSchema, "DateTimeOriginal", kDate, xwAlwaysUpdate);
  EXPECT_TRUE(Has(packet.TextForSaving(), "exif:DateTimeOriginal=\"2021-07-04T09:15:00.005\""));
}

TEST(XmpPacket, TextForSaving) {
  const std::string source = XmpPacket("xmp:Rating=\"3\"");
  TXMPPacket packet;
  packet.SetRawText(ToBytes(source));
  EXPECT_EQ(packet.TextForSaving(), source) << "never parsed";
  // The property is absent and the policy adds nothing, so this call only causes the parsing. The
  // saved text then gains one space although Changed() stays false.
  packet.UpdateProperty(kXmpExifSchema, "DateTimeOriginal", kDate, xwUpdateIfExists);
  EXPECT_EQ(packet.TextForSaving(), source + " ") << "parsed, nothing changed";
  EXPECT_FALSE(packet.Changed());
}

TEST(XmpPacket, ChangedPacketIsWrittenTheSameByEveryBuild) {
  // White space inside the packet's root element stays; outside it, padding included, it goes.
  const std::string source = XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\"",
                                       "   <exif:Flash>\n   </exif:Flash>\n", 64);
  // The whole text is compared, so the order of attributes, the quoting and the line breaks are
  // all fixed. The closing xpacket line follows the root element directly because the padding is
  // gone.
  const std::string expected =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
      " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""
      " xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\""
      " exif:DateTimeOriginal=\"2021-07-04T09:15:00.005\">\n"
      "   <exif:Flash>\n   </exif:Flash>\n"
      "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>"
      "<?xpacket end=\"w\"?>";
  EXPECT_EQ(Updated(source, xwUpdateIfExists), expected);
}

TEST(XmpPacket, TrailingBlanksOfTheValueAreTrimmed) {
  const std::string with = XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\"");
  // The closing quote in the expected text is essential: without it, a value that kept its three
  // blanks would match too.
  EXPECT_TRUE(Has(Updated(with, xwUpdateIfExists, "2021-07-04T09:15:00.005   "),
                  "\"2021-07-04T09:15:00.005\""));
}

TEST(XmpPacket, MalformedPacketRaises) {
  // The three sources have an element that is not closed, no markup at all, and a packet header
  // with no root element.
  for (const std::string source :
       {"<?xpacket begin=\"\"?><a><b></a>", "not xml at all", "<?xpacket begin=\"\"?>"}) {
    TXMPPacket packet;
    // This stands outside the expected throw, so setting malformed text must not raise by itself.
    packet.SetRawText(ToBytes(source));
    EXPECT_THROW(packet.UpdateProperty(kXmpExifSchema, "DateTimeOriginal", kDate, xwUpdateIfExists),
                 EInvalidXMPPacket)
        << source;
  }
}

}  // namespace
}  // namespace stampwise

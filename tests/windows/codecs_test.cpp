// The system's codecs behind the platform interfaces: WIC for JPEG, XmlLite for XML.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/jpeg_codec.h"
#include "platform/xml_document.h"

namespace stampwise::platform {
namespace {

// Pixels are stored as three bytes each, row after row without padding, so the 24 by 16 image
// below has 1152 bytes.
RgbImage Flat(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b});
  return image;
}

TEST(WicJpeg, EncodedImageDecodesToItsSizeAndColours) {
  const RgbImage red = Flat(24, 16, 200, 30, 40);
  const auto encoded = EncodeJpeg(red, 90);
  ASSERT_TRUE(encoded);
  // Stops the test here if there are too few bytes to index; 0xFF 0xD8 is the marker every JPEG
  // stream starts with.
  ASSERT_GE(encoded->size(), 4u);
  EXPECT_EQ((*encoded)[0], 0xFF);
  EXPECT_EQ((*encoded)[1], 0xD8);
  const auto decoded = DecodeJpeg(*encoded);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 24);
  EXPECT_EQ(decoded->height, 16);
  ASSERT_EQ(decoded->pixels.size(), red.pixels.size());
  for (std::size_t i = 0; i < red.pixels.size(); ++i) {
    // JPEG is lossy, so each channel may be off by up to 12. The bytes are promoted to int before
    // the subtraction, so a negative difference does not wrap.
    ASSERT_LE(std::abs(decoded->pixels[i] - red.pixels[i]), 12) << i;
  }
}

// The first input starts with the right marker but holds no picture, so a check of the first bytes
// alone would not do. On the encoding side, 2 by 2 pixels need 12 bytes and get 3, and an image
// without any area is refused as well.
TEST(WicJpeg, RefusesWhatIsNoImage) {
  const std::vector<std::uint8_t> garbage{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0x34};
  EXPECT_FALSE(DecodeJpeg(garbage));
  EXPECT_FALSE(DecodeJpeg({}));
  EXPECT_FALSE(EncodeJpeg(RgbImage{2, 2, {1, 2, 3}}, 80));
  EXPECT_FALSE(EncodeJpeg(RgbImage{0, 0, {}}, 80));
}

// Names are looked up by namespace and local name, not by prefix: the packet below binds the
// second of these to the prefix e.
constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kExif = "http://ns.adobe.com/exif/1.0/";

TEST(XmlLiteDocument, EditsKeepEverythingElseAsItWas) {
  const std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:e=\"http://ns.adobe.com/exif/1.0/\"\n"
      "    e:DateTimeOriginal=\"2001-02-03T04:05:06\"/>\n"
      "  <!-- kept -->\n"
      " </rdf:RDF>\n"
      "</x:xmpmeta>\n"
      "<?xpacket end=\"w\"?>";
  auto document = XmlDocument::Parse(packet);
  ASSERT_TRUE(document);
  const auto descriptions = document->FindElements({kRdf, "Description"});
  ASSERT_EQ(descriptions.size(), 1u);
  EXPECT_EQ(document->GetAttribute(descriptions[0], {kExif, "DateTimeOriginal"}),
            "2001-02-03T04:05:06");
  // The prefix "exif" given here is not used, because the attribute already exists as
  // e:DateTimeOriginal and keeps its name. The next call adds an attribute in a namespace the
  // document does not know, and there the given prefix n is written.
  document->SetAttribute(descriptions[0], {kExif, "DateTimeOriginal"}, "exif",
                         "2012-12-12T12:12:12");
  document->SetAttribute(descriptions[0], {"http://example.org/new/", "Note"}, "n",
                         "a\tb\nc & \"d\"");
  const std::string written = document->Serialize();
  // White space outside the root element goes, as in the Linux build.
  EXPECT_EQ(written.find("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                         "<x:xmpmeta"),
            0u);
  EXPECT_NE(written.find("</x:xmpmeta><?xpacket end=\"w\"?>"), std::string::npos);
  EXPECT_NE(written.find("<!-- kept -->"), std::string::npos);
  EXPECT_NE(written.find("e:DateTimeOriginal=\"2012-12-12T12:12:12\""), std::string::npos);
  // Tab and line feed as references, or a reader would turn them into spaces.
  EXPECT_NE(written.find("n:Note=\"a&#9;b&#10;c &amp; &quot;d&quot;\""), std::string::npos);

  // Reading the result back shows that it is still well formed and that the new value is found by
  // the same lookup.
  auto again = XmlDocument::Parse(written);
  ASSERT_TRUE(again);
  const auto element = again->FindElements({kRdf, "Description"}).at(0);
  EXPECT_EQ(again->GetAttribute(element, {kExif, "DateTimeOriginal"}), "2012-12-12T12:12:12");
}

// The first five are empty, unclosed, wrongly nested, with two roots, or without an element. The
// last is well formed but is refused for its document type, so entities declared in a text are
// never expanded.
TEST(XmlLiteDocument, RefusesMalformedTextAndDocumentTypes) {
  const char* cases[] = {
      "",         "<a>",       "<a></b>",
      "<a/><b/>", "text only", "<!DOCTYPE a [<!ENTITY e \"eeeeeeeeee\">]><a>&e;</a>",
  };
  for (const char* text : cases) EXPECT_FALSE(XmlDocument::Parse(text)) << text;
}

}  // namespace
}  // namespace stampwise::platform

/*
 * Checks DecodeDosAttrib and EncodeDosAttrib against bytes built by hand. Text makes the leading
 * hex text, Record the binary part in a chosen version, and Join puts the two together. One table
 * takes the decoder through good, damaged and empty values, a second test pins the exact bytes the
 * encoder writes, and the last sends encoded values back through the decoder.
 */
#include "platform/posix/dos_attrib.h"

#include <gtest/gtest.h>

#include <string>

namespace stampwise::platform::posix {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    // Low byte first. Widths above 8 serve for runs of zeros, such as 4 + 8 + 8 in version 1;
    // shifting a 64-bit value by 64 or more would be undefined, so those bytes are set directly.
    out.push_back(i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : std::uint8_t{0});
  }
}

Bytes Text(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  // "0x22" and its NUL are 5 bytes and get a second zero; "0x2" and its NUL are 4 and get none.
  if (out.size() % 2 != 0) out.push_back(0);
  return out;
}

// The info records as Samba lays them out, field by field.
Bytes Record(int version, std::uint32_t valid, std::uint32_t attributes, std::uint64_t created) {
  Bytes out;
  Put(out, static_cast<std::uint64_t>(version), 2);
  Put(out, static_cast<std::uint64_t>(version), 2);
  switch (version) {
    case 1:
      // Versions 1 and 2 have no field for valid, so that argument is dropped; in version 1 a
      // creation time of 0 must read as none.
      Put(out, attributes, 4);
      Put(out, 0, 4 + 8 + 8);
      Put(out, created, 8);
      Put(out, 0, 8);
      break;
    case 2:
      Put(out, 0, 4);
      Put(out, attributes, 4);
      Put(out, 0, 4);
      Put(out, 0, 8);
      Put(out, 0, 8);
      Put(out, created, 8);
      Put(out, 0, 8 + 8);
      break;
    case 3:
      Put(out, valid, 4);
      Put(out, attributes, 4);
      Put(out, 0, 4);
      Put(out, 0, 8);
      Put(out, 0, 8);
      Put(out, created, 8);
      Put(out, 0, 8);
      break;
    case 4:
      Put(out, valid, 4);
      Put(out, attributes, 4);
      // A filler that is not zero: a decoder that takes the creation time from this offset gets a
      // wrong value, not an empty one.
      Put(out, 0x0102030405060708, 8);
      Put(out, created, 8);
      break;
    default:
      // Also builds version 6 for the unknown-version case, so that only its number is unfamiliar.
      Put(out, valid, 4);
      Put(out, attributes, 4);
      Put(out, created, 8);
  }
  return out;
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr FileTime kCreated = 133'000'000'000'000'000;

struct DecodeCase {
  const char* what;
  Bytes bytes;
  // Without a value the whole decode fails, which differs from a DosAttrib that only lacks its
  // creation time.
  std::optional<DosAttrib> expected;
};

TEST(DosAttrib, ReadsTheTextAndEveryRecordVersion) {
  // In valid, 0x1 marks the attributes and 0x10 the creation time. Record(5, 0x10, 0x2, ...)
  // stores 0x2 unmarked, so it must decode to attributes 0.
  const DecodeCase cases[] = {
      {"text only (Wine)", Text("0x22"), DosAttrib{0x22, std::nullopt}},
      {"text without NUL", Bytes{'0', 'x', '2'}, DosAttrib{0x2, std::nullopt}},
      {"upper-case hex", Text("0x2A"), DosAttrib{0x2A, std::nullopt}},
      {"record wins over text", Join(Text("0x20"), Record(5, 0x11, 0x6, kCreated)),
       DosAttrib{0x6, kCreated}},
      {"record alone", Record(5, 0x11, 0x22, kCreated), DosAttrib{0x22, kCreated}},
      {"v5 without create time", Record(5, 0x1, 0x2, kCreated), DosAttrib{0x2, std::nullopt}},
      {"v5 create time only", Record(5, 0x10, 0x2, kCreated), DosAttrib{0x0, kCreated}},
      {"v4", Record(4, 0x11, 0x4, kCreated), DosAttrib{0x4, kCreated}},
      {"v3", Join(Text("0x4"), Record(3, 0x11, 0x4, kCreated)), DosAttrib{0x4, kCreated}},
      {"v3 without create time", Record(3, 0x1, 0x20, kCreated), DosAttrib{0x20, std::nullopt}},
      {"v2", Record(2, 0, 0x21, kCreated), DosAttrib{0x21, kCreated}},
      {"v1", Record(1, 0, 0x20, kCreated), DosAttrib{0x20, kCreated}},
      {"v1 never set", Record(1, 0, 0x20, 0), DosAttrib{0x20, std::nullopt}},
      {"truncated record falls back to text", Join(Text("0x2"), Bytes{5, 0, 5, 0, 0x11, 0}),
       DosAttrib{0x2, std::nullopt}},
      {"unknown version falls back to text", Join(Text("0x2"), Record(6, 0x11, 0x4, kCreated)),
       DosAttrib{0x2, std::nullopt}},
      {"empty", Bytes{}, std::nullopt},
      {"no digits", Text("0x"), std::nullopt},
      {"not hex", Text("0xzz"), std::nullopt},
      {"too many digits", Text("0x123456789"), std::nullopt},
      {"truncated record alone", Bytes{5, 0, 5, 0, 0x11}, std::nullopt},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeDosAttrib(c.bytes), c.expected) << c.what;
  }
}

TEST(DosAttrib, WritesTheFormSambaAndWineBothRead) {
  const Bytes expected = Join(Text("0x22"), Record(5, 0x11, 0x22, kCreated));
  EXPECT_EQ(EncodeDosAttrib({0x22, kCreated}), expected);
  // An odd text length gets one padding byte so the record starts at an even offset.
  EXPECT_EQ(EncodeDosAttrib({0x2, std::nullopt}), Join(Text("0x2"), Record(5, 0x1, 0x2, 0)));
  EXPECT_EQ(EncodeDosAttrib({0, std::nullopt}), Join(Text("0x0"), Record(5, 0x1, 0, 0)));
}

TEST(DosAttrib, RoundTrips) {
  // Creation time 0 must come back as a time, since version 5 marks its presence separately;
  // 0xFFFFFFFF needs all eight hex digits.
  for (const DosAttrib& value : {DosAttrib{0x0, std::nullopt}, DosAttrib{0x2027, kCreated},
                                 DosAttrib{0xFFFFFFFF, FileTime{0}}}) {
    EXPECT_EQ(DecodeDosAttrib(EncodeDosAttrib(value)), value);
  }
}

}  // namespace
}  // namespace stampwise::platform::posix

/*
 * Turns raw bytes into calls on the POSIX parsers and states, through Require, what must hold for
 * whatever they return. No expected outputs are stored: the checks are round trips and relations
 * between a result and its own input. Each run depends on its input alone, and an input too short
 * for a check ends it quietly instead of failing. The table at the end pairs each run with its
 * target name.
 */
#include "platform/posix/fuzz_inputs.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/dos_attrib.h"
#include "platform/posix/handoff_wire.h"
#include "platform/posix/mount_table.h"

namespace stampwise::testing {

namespace {

// The first byte is the least significant, so {0x22, 0x01} gives 0x122, and an empty span gives 0.
// Callers pass at most 8 bytes; a ninth would shift by 64, which is undefined for this type.
std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  }
  return value;
}

// A decode that fails yields an empty optional, which never equals a value, so it fails the
// requirement too.
void RequireEncodingReadsBack(const platform::posix::DosAttrib& value) {
  Require(platform::posix::DecodeDosAttrib(platform::posix::EncodeDosAttrib(value)) == value);
}

}  // namespace

void RunDosAttribInput(std::span<const std::uint8_t> input) {
  if (const auto decoded = platform::posix::DecodeDosAttrib({input.begin(), input.end()})) {
    RequireEncodingReadsBack(*decoded);
  }
  constexpr std::size_t kAttributes = 4;
  constexpr std::size_t kTime = 8;
  if (input.size() < kAttributes) return;
  platform::posix::DosAttrib value;
  value.attributes = static_cast<std::uint32_t>(LittleEndian(input.first(kAttributes)));
  // With 4 to 11 bytes the create time keeps its default, so values without a time from the input
  // are covered as well.
  if (input.size() >= kAttributes + kTime) {
    value.create_time = LittleEndian(input.subspan(kAttributes, kTime));
  }
  RequireEncodingReadsBack(value);
}

void RunMountTableInput(std::span<const std::uint8_t> input) {
  const std::string_view table(reinterpret_cast<const char*>(input.data()), input.size());
  const std::vector<std::string> points = platform::posix::ParseMountPoints(table);
  for (const std::string& point : points) {
    Require(!point.empty());
    const std::string found = platform::posix::MountPointAmong(points, point);
    // The root is accepted even when the table does not list it.
    Require(found == "/" || std::find(points.begin(), points.end(), found) != points.end());
    if (point.front() == '/') Require(found == point);
  }
}

void RunHandoffWireInput(std::span<const std::uint8_t> input) {
  constexpr std::size_t kHeader = 4;
  if (input.size() < kHeader) return;
  const auto header = input.first(kHeader);
  // Any four bytes must survive the round trip, so decoding a reply may not drop or normalise a
  // bit.
  const auto reply = platform::posix::EncodeReply(platform::posix::DecodeReply(header.data()));
  Require(std::equal(reply.begin(), reply.end(), header.begin(), header.end()));

  const std::optional<std::uint32_t> length = platform::posix::DecodeFrameLength(header.data());
  if (!length) return;
  Require(*length % 2 == 0 && *length <= platform::posix::kMaxTextBytes);
  // The program waits for the rest of a frame that has not all come yet.
  if (input.size() - kHeader < *length) return;
  const std::u16string text = platform::posix::DecodeText(input.data() + kHeader, *length);
  Require(text.find(u'\0') == std::u16string::npos && 2 * text.size() <= *length);
  // With a length of 6 and the units 'a', NUL, 'b', the text has one unit: 2 < 6, and bytes 6 and
  // 7 of the input must be zero. Encoding the shortened text could not give back the whole frame,
  // so the check ends there.
  if (2 * text.size() < *length) {
    // Cut at a NUL.
    Require(input[kHeader + 2 * text.size()] == 0 && input[kHeader + 2 * text.size() + 1] == 0);
    return;
  }
  const std::vector<std::uint8_t> frame = platform::posix::EncodeTextFrame(text);
  // Bytes beyond the announced length are no part of this frame and stay out of the comparison.
  const auto sent = input.first(kHeader + *length);
  Require(std::equal(frame.begin(), frame.end(), sent.begin(), sent.end()));
}

std::span<const FuzzTarget> PosixFuzzTargets() {
  // Static storage keeps the returned span valid after the call.
  static constexpr FuzzTarget kTargets[] = {{"fuzz_dos_attrib", RunDosAttribInput},
                                            {"fuzz_mount_table", RunMountTableInput},
                                            {"fuzz_handoff_wire", RunHandoffWireInput}};
  return kTargets;
}

}  // namespace stampwise::testing

/*
 * Packs a note's header into 32 bytes, reads it back, and computes the checksum it carries. After
 * the magic come sequence, length and checksum, eight bytes each, lowest byte first whatever the
 * machine's own order. Decoding checks only the size and the magic; comparing the checksum with
 * the note is the caller's part.
 */
#include "platform/journal_log.h"

#include <algorithm>

namespace stampwise::platform {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'S', 'W', 'J', 'N', 'O', 'T', 'E', '1'};
constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325;
constexpr std::uint64_t kPrime = 0x100000001b3;
constexpr std::size_t kFieldSize = 8;

void PutNumber(JournalHeaderBytes& bytes, std::size_t at, std::uint64_t value) {
  for (std::size_t i = 0; i < kFieldSize; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

std::uint64_t NumberAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kFieldSize; ++i) {
    // Widened before the shift: a plain byte would become an int, too narrow for shifts of up to
    // 56 bits.
    value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
  }
  return value;
}

std::array<std::uint8_t, kFieldSize> BytesOf(std::uint64_t value) {
  std::array<std::uint8_t, kFieldSize> bytes{};
  for (std::size_t i = 0; i < kFieldSize; ++i)
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

}  // namespace

// Starting from the sequence gives the same bytes a different sum under another number.
JournalChecksum::JournalChecksum(std::uint64_t sequence) : value_(kOffsetBasis) {
  Add(BytesOf(sequence));
}

void JournalChecksum::Add(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) value_ = (value_ ^ byte) * kPrime;
}

std::uint64_t JournalChecksum::Value(std::uint64_t length) const {
  // The length goes into a copy, so the running sum stays open for more bytes.
  JournalChecksum last = *this;
  last.Add(BytesOf(length));
  return last.value_;
}

JournalHeaderBytes EncodeJournalHeader(const JournalHeader& header) {
  JournalHeaderBytes bytes{};
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
  PutNumber(bytes, kFieldSize, header.sequence);
  PutNumber(bytes, 2 * kFieldSize, header.length);
  PutNumber(bytes, 3 * kFieldSize, header.checksum);
  return bytes;
}

std::optional<JournalHeader> DecodeJournalHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kJournalHeaderSize ||
      !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return std::nullopt;
  }
  return JournalHeader{NumberAt(bytes, kFieldSize), NumberAt(bytes, 2 * kFieldSize),
                       NumberAt(bytes, 3 * kFieldSize)};
}

}  // namespace stampwise::platform

#pragma once
// The header in front of each note of a run's journal (platform/journal_session.h): which note it
// is, how long, and a checksum of it, so that a note cut short or mixed with the one it
// overwrites reads as no note.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace stampwise::platform {

inline constexpr std::size_t kJournalHeaderSize = 32;
using JournalHeaderBytes = std::array<std::uint8_t, kJournalHeaderSize>;

struct JournalHeader {
  std::uint64_t sequence = 0;  // counts the notes of one journal
  std::uint64_t length = 0;    // of the note after the header
  std::uint64_t checksum = 0;  // of sequence, length and the note
  bool operator==(const JournalHeader&) const = default;
};

// A 64-bit FNV-1a sum of a note's sequence, its bytes and their length: a torn write, not an
// attacker, is what it must tell.
class JournalChecksum {
 public:
  explicit JournalChecksum(std::uint64_t sequence);
  void Add(std::span<const std::uint8_t> bytes);
  // The sum once length bytes were added.
  [[nodiscard]] std::uint64_t Value(std::uint64_t length) const;

 private:
  std::uint64_t value_;
};

[[nodiscard]] JournalHeaderBytes EncodeJournalHeader(const JournalHeader& header);
// nullopt for anything but a header (a retired note's zeros, a cut one).
[[nodiscard]] std::optional<JournalHeader> DecodeJournalHeader(std::span<const std::uint8_t> bytes);

}  // namespace stampwise::platform

#pragma once
// The user.DOSATTRIB extended attribute as Samba and Wine keep it: a "0x<hex>" text, then
// optionally Samba's little-endian info record (versions 1 to 5).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/file_system.h"

namespace stampwise::platform::posix {

inline constexpr const char* kDosAttribName = "user.DOSATTRIB";

struct DosAttrib {
  std::uint32_t attributes = 0;
  std::optional<FileTime> create_time;
  bool operator==(const DosAttrib&) const = default;
};

// Nullopt when the bytes are neither a record nor a hex text.
std::optional<DosAttrib> DecodeDosAttrib(const std::vector<std::uint8_t>& bytes);

// The form both Samba and Wine read back: the text, a NUL, padding to an even length, then a
// version-5 record with the attributes and, when known, the create time.
std::vector<std::uint8_t> EncodeDosAttrib(const DosAttrib& value);

}  // namespace stampwise::platform::posix

#pragma once
// The XMP packet of a container: kept as raw text until a property is written.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace stampwise {

namespace platform {
class XmlDocument;
}

enum TXMPWritePolicy { xwUpdateIfExists, xwAlwaysUpdate, xwRemove };

struct XmpSchema {
  std::string_view ns;
  std::string_view prefix;
};

inline constexpr XmpSchema kXmpTiffSchema{"http://ns.adobe.com/tiff/1.0/", "tiff"};
inline constexpr XmpSchema kXmpExifSchema{"http://ns.adobe.com/exif/1.0/", "exif"};

class TXMPPacket {
 public:
  TXMPPacket();
  ~TXMPPacket();
  TXMPPacket(const TXMPPacket&) = delete;
  TXMPPacket& operator=(const TXMPPacket&) = delete;

  void Clear();
  void SetRawText(std::span<const std::uint8_t> text);
  [[nodiscard]] bool Empty() const;
  [[nodiscard]] bool Changed() const { return changed_; }

  // Writes a simple property under the policy, or removes it when value is nullopt.
  // Raises EInvalidXMPPacket when the packet cannot be parsed.
  void UpdateProperty(const XmpSchema& schema, std::string_view name,
                      std::optional<std::string_view> value, TXMPWritePolicy policy);
  // The text that follows the namespace identifier in a saved XMP segment.
  [[nodiscard]] std::string TextForSaving() const;

 private:
  void EnsureParsed(bool create);
  bool WriteOne(const XmpSchema& schema, std::string_view name,
                std::optional<std::string_view> value, TXMPWritePolicy policy, bool may_create);

  std::string raw_;
  std::unique_ptr<platform::XmlDocument> document_;
  bool changed_ = false;
};

// Shortens the whitespace before the packet's closing instruction, the room the XMP standard
// leaves for edits in place, until the packet fits into room bytes or that whitespace is gone.
void ShrinkPacketPadding(std::string& packet, std::size_t room);

}  // namespace stampwise

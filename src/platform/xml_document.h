#pragma once
// A small namespace-aware XML document model, enough to edit an XMP packet in place.
// Texts are UTF-8. Elements are handles that stay valid until the element is removed.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stampwise::platform {

struct XmlName {
  std::string_view ns;  // namespace URI; empty for an unqualified attribute
  std::string_view local;
};

class XmlElement {
 public:
  XmlElement() = default;
  explicit XmlElement(void* node) : node_(node) {}
  explicit operator bool() const { return node_ != nullptr; }
  [[nodiscard]] void* node() const { return node_; }

 private:
  void* node_ = nullptr;
};

class XmlDocument {
 public:
  // Null when the text is not well-formed XML.
  static std::unique_ptr<XmlDocument> Parse(std::string_view text);
  virtual ~XmlDocument() = default;

  // Every element of that name, in document order.
  [[nodiscard]] virtual std::vector<XmlElement> FindElements(const XmlName& name) const = 0;
  // The first child element of that name, or an empty handle.
  [[nodiscard]] virtual XmlElement FindChild(XmlElement parent, const XmlName& name) const = 0;
  virtual XmlElement AppendChild(XmlElement parent, const XmlName& name,
                                 std::string_view prefix) = 0;
  virtual void RemoveElement(XmlElement element) = 0;

  [[nodiscard]] virtual std::optional<std::string> GetAttribute(XmlElement element,
                                                                const XmlName& name) const = 0;
  // Adds the attribute when missing, declaring the prefix for its namespace when needed.
  virtual void SetAttribute(XmlElement element, const XmlName& name, std::string_view prefix,
                            std::string_view value) = 0;
  virtual void RemoveAttribute(XmlElement element, const XmlName& name) = 0;

  // The character data directly inside an element.
  [[nodiscard]] virtual std::string GetText(XmlElement element) const = 0;
  // Replaces everything inside the element by the text.
  virtual void SetText(XmlElement element, std::string_view text) = 0;

  // The document as text, processing instructions and comments kept, and white space inside the
  // root element; white space outside it is not kept. No XML declaration is added.
  [[nodiscard]] virtual std::string Serialize() const = 0;
};

}  // namespace stampwise::platform

#pragma once
// Qualified names as both XML backends take them apart: "prefix:local" and the xmlns
// declarations.
#include <string>
#include <string_view>

namespace stampwise::platform::xml {

inline constexpr std::string_view kXmlnsPrefix = "xmlns:";
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

inline std::string_view PrefixOf(std::string_view qualified) {
  const auto colon = qualified.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qualified.substr(0, colon);
}

inline std::string_view LocalOf(std::string_view qualified) {
  const auto colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The attribute that declares a prefix ("xmlns" for the default namespace).
inline std::string DeclarationOf(std::string_view prefix) {
  return prefix.empty() ? std::string("xmlns") : std::string(kXmlnsPrefix) + std::string(prefix);
}

inline bool IsDeclaration(std::string_view qualified) {
  return qualified == "xmlns" || qualified.starts_with(kXmlnsPrefix);
}

}  // namespace stampwise::platform::xml

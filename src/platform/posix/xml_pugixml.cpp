/*
 * Implements XmlDocument on pugixml, which treats names as plain text, by adding namespaces on top
 * of its tree. Lookups compare the local name and the namespace its prefix resolves to, found by
 * walking up through the declarations; new elements and attributes get their prefix from
 * PrefixFor, which may add a declaration. XmlElement carries a bare pointer to a pugixml node, so
 * it is good only while the document lives and that node has not been removed. Parse loads the
 * tree, edits change it in place, and Serialize writes it out.
 */
#include <pugixml.hpp>

#include <sstream>

#include "platform/xml_document.h"
#include "platform/xml_names.h"

namespace stampwise::platform {
namespace {

using xml::IsDeclaration;
using xml::kXmlnsPrefix;
using xml::LocalOf;
using xml::PrefixOf;

// The cast is unchecked: the element must come from Handle.
pugi::xml_node Node(XmlElement element) {
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(element.node()));
}

XmlElement Handle(pugi::xml_node node) { return XmlElement(node.internal_object()); }

// The namespace a prefix stands for at this node; nullopt when it is not declared.
std::optional<std::string_view> ResolvePrefix(pugi::xml_node node, std::string_view prefix) {
  const std::string declaration = xml::DeclarationOf(prefix);
  // The nearest declaration wins, so an inner one hides an outer one of the same prefix. The view
  // returned points into the tree and lasts only until that attribute is changed or removed.
  for (; node; node = node.parent()) {
    if (node.type() != pugi::node_element) continue;
    if (const pugi::xml_attribute attribute = node.attribute(declaration.c_str())) {
      return std::string_view(attribute.value());
    }
  }
  // XML binds this prefix by itself, so documents need not declare it.
  if (prefix == "xml") return xml::kXmlNamespace;
  return std::nullopt;
}

bool ElementIs(pugi::xml_node node, const XmlName& name) {
  if (node.type() != pugi::node_element) return false;
  const std::string_view qualified = node.name();
  if (LocalOf(qualified) != name.local) return false;
  const auto ns = ResolvePrefix(node, PrefixOf(qualified));
  // An undeclared prefix counts as no namespace, so such an element matches a name whose ns is
  // empty.
  return ns.value_or(std::string_view{}) == name.ns;
}

bool AttributeIs(pugi::xml_node owner, pugi::xml_attribute attribute, const XmlName& name) {
  const std::string_view qualified = attribute.name();
  if (IsDeclaration(qualified) || LocalOf(qualified) != name.local) return false;
  const std::string_view prefix = PrefixOf(qualified);
  // Unlike an element, an attribute without a prefix does not take the default namespace; it has
  // none.
  if (prefix.empty()) return name.ns.empty();
  return ResolvePrefix(owner, prefix).value_or(std::string_view{}) == name.ns;
}

pugi::xml_attribute FindAttribute(pugi::xml_node node, const XmlName& name) {
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (AttributeIs(node, attribute, name)) return attribute;
  }
  return {};
}

// A prefix bound to ns at node, declaring the wanted one (or a fresh variant of it) when none is.
std::string PrefixFor(pugi::xml_node node, std::string_view ns, std::string_view wanted) {
  for (pugi::xml_node scope = node; scope; scope = scope.parent()) {
    if (scope.type() != pugi::node_element) continue;
    for (pugi::xml_attribute attribute : scope.attributes()) {
      const std::string_view qualified = attribute.name();
      if (!qualified.starts_with(kXmlnsPrefix) || ns != attribute.value()) continue;
      std::string prefix(qualified.substr(kXmlnsPrefix.size()));
      // The prefix may be bound anew between scope and node. With a bound to u1 on an outer
      // element and to u2 on an inner one, a search for u1 finds a outside, but at node it means
      // u2, so the search goes on.
      if (ResolvePrefix(node, prefix) == ns) return prefix;
    }
  }
  std::string prefix(wanted);
  // A prefix that already resolves here is passed over, even if declared far above, so that the
  // new declaration hides none in use: if "a" is taken, "a1" is tried, then "a2".
  for (int suffix = 1; ResolvePrefix(node, prefix).has_value(); ++suffix) {
    prefix = std::string(wanted) + std::to_string(suffix);
  }
  // Declared on node itself, so the binding reaches only node and what is below it.
  node.append_attribute((std::string(kXmlnsPrefix) + prefix).c_str())
      .set_value(std::string(ns).c_str());
  return prefix;
}

class PugiXmlDocument final : public XmlDocument {
 public:
  // parse_full keeps comments, processing instructions and the doctype, and parse_ws_pcdata keeps
  // text of white space alone, so that Serialize can write them back. load_buffer works on its own
  // copy, so text need not outlive the call.
  bool Load(std::string_view text) {
    // White space outside the root element is not kept; the XmlLite backend drops it alike.
    const pugi::xml_parse_result result = document_.load_buffer(
        text.data(), text.size(), pugi::parse_full | pugi::parse_ws_pcdata, pugi::encoding_auto);
    return result.status == pugi::status_ok && document_.document_element();
  }

  [[nodiscard]] std::vector<XmlElement> FindElements(const XmlName& name) const override {
    std::vector<XmlElement> found;
    Collect(document_, name, found);
    return found;
  }

  [[nodiscard]] XmlElement FindChild(XmlElement parent, const XmlName& name) const override {
    // Looks at direct children only and takes the first match.
    for (pugi::xml_node child : Node(parent).children()) {
      if (ElementIs(child, name)) return Handle(child);
    }
    return {};
  }

  XmlElement AppendChild(XmlElement parent, const XmlName& name, std::string_view prefix) override {
    // The child is attached before its prefix is sought, because PrefixFor climbs through its
    // parents; a declaration it adds lands on the child.
    pugi::xml_node child = Node(parent).append_child(pugi::node_element);
    const std::string bound = PrefixFor(child, name.ns, prefix);
    child.set_name((bound + ":" + std::string(name.local)).c_str());
    return Handle(child);
  }

  void RemoveElement(XmlElement element) override {
    pugi::xml_node node = Node(element);
    // Frees the whole subtree, so handles to the element or to anything inside it must not be used
    // afterwards.
    node.parent().remove_child(node);
  }

  [[nodiscard]] std::optional<std::string> GetAttribute(XmlElement element,
                                                        const XmlName& name) const override {
    const pugi::xml_attribute attribute = FindAttribute(Node(element), name);
    // Absent gives nullopt, while an attribute that is present but empty gives an empty string.
    if (!attribute) return std::nullopt;
    return std::string(attribute.value());
  }

  void SetAttribute(XmlElement element, const XmlName& name, std::string_view prefix,
                    std::string_view value) override {
    pugi::xml_node node = Node(element);
    pugi::xml_attribute attribute = FindAttribute(node, name);
    // An attribute that exists keeps its own prefix; the one passed in matters only for a new
    // attribute in a namespace.
    if (!attribute) {
      const std::string qualified =
          name.ns.empty() ? std::string(name.local)
                          : PrefixFor(node, name.ns, prefix) + ":" + std::string(name.local);
      attribute = node.append_attribute(qualified.c_str());
    }
    attribute.set_value(std::string(value).c_str());
  }

  void RemoveAttribute(XmlElement element, const XmlName& name) override {
    pugi::xml_node node = Node(element);
    if (const pugi::xml_attribute attribute = FindAttribute(node, name)) {
      node.remove_attribute(attribute);
    }
  }

  [[nodiscard]] std::string GetText(XmlElement element) const override {
    std::string text;
    // Joins only the element's own text and CDATA, not that of child elements: <p>a<b>x</b>c</p>
    // gives "ac".
    for (pugi::xml_node child : Node(element).children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        text += child.value();
      }
    }
    return text;
  }

  void SetText(XmlElement element, std::string_view text) override {
    pugi::xml_node node = Node(element);
    while (node.first_child()) node.remove_child(node.first_child());
    // By now all former children are gone, elements included, and handles to them with them. The
    // text is stored unescaped; saving turns "<" into "&lt;".
    node.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
  }

  [[nodiscard]] std::string Serialize() const override {
    std::ostringstream out;
    // Raw format adds no indentation or line breaks to the white space kept by Load. No
    // declaration is made up for a document without one, but one that was parsed is a node of the
    // tree and is written.
    document_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(out).str();
  }

 private:
  // Document order without recursion, so deep nesting cannot exhaust the stack.
  static void Collect(pugi::xml_node root, const XmlName& name, std::vector<XmlElement>& found) {
    pugi::xml_node node = root.first_child();
    // Goes down to the first child, else climbs to the nearest node with a next sibling. For
    // <r><a><b/></a><c/></r> it visits r, a, b, c, then climbs from c to root and stops. A match
    // does not end the descent, so matches nested in it are found too.
    while (node) {
      if (ElementIs(node, name)) found.push_back(Handle(node));
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
      while (node && !node.next_sibling() && node != root) node = node.parent();
      if (!node || node == root) break;
      node = node.next_sibling();
    }
  }

  pugi::xml_document document_;
};

}  // namespace

std::unique_ptr<XmlDocument> XmlDocument::Parse(std::string_view text) {
  auto document = std::make_unique<PugiXmlDocument>();
  // Malformed text or text without a root element gives null rather than a partial document.
  if (!document->Load(text)) return nullptr;
  return document;
}

}  // namespace stampwise::platform

/*
 * Parses XML with the system's XmlLite reader into a tree of its own, edits that tree and writes
 * it back as text. Parse creates a document and Load fills it in one pass; from then on the reader
 * is no longer needed. Callers hold elements as handles that wrap raw node pointers, valid until
 * the node is removed. Namespaces are not stored on nodes but worked out from the declarations on
 * a node and its ancestors whenever a name is compared, so edits to those declarations take effect
 * at once.
 */
#include <objbase.h>
#include <shlwapi.h>
#include <windows.h>
#include <xmllite.h>

#include <memory>

#include "platform/text.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/wide.h"
#include "platform/xml_document.h"
#include "platform/xml_names.h"

namespace stampwise::platform {
namespace {

using xml::IsDeclaration;
using xml::kXmlnsPrefix;
using xml::LocalOf;
using xml::PrefixOf;

using win32::ComPtr;

// XmlLite reads; the tree below is what the packet edit works on, and it writes itself back.
struct Node {
  // The kind decides which fields below count: elements use name, attributes and children,
  // instructions use name and value, and the character kinds and comments use value alone.
  enum class Kind { Document, Element, Text, CData, Comment, Instruction, Whitespace };
  Kind kind = Kind::Document;
  std::string name;   // qualified element name, or the instruction's target
  std::string value;  // character data, or the instruction's contents
  // Kept in source order, with namespace declarations among them.
  std::vector<std::pair<std::string, std::string>> attributes;
  // Not owned, and null only for the document node. Namespace lookup climbs these links, so a node
  // needs its parent before a prefix is resolved on it.
  Node* parent = nullptr;
  // Holding children by pointer keeps a node's address, and so its handles, stable while the list
  // grows.
  std::vector<std::unique_ptr<Node>> children;
};

Node* AsNode(XmlElement element) { return static_cast<Node*>(element.node()); }
XmlElement Handle(Node* node) { return XmlElement(node); }

std::string Utf8(const wchar_t* text, UINT length) {
  return ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

const std::string* AttributeValue(const Node& node, std::string_view qualified) {
  for (const auto& [name, value] : node.attributes) {
    if (name == qualified) return &value;
  }
  return nullptr;
}

// Walks from the node up to the root and takes the nearest declaration, as XML scoping requires.
// The view returned points into that node's attribute and must not outlive a change to it. The
// prefix "xml" is bound without a declaration.
std::optional<std::string_view> ResolvePrefix(const Node* node, std::string_view prefix) {
  const std::string declaration = xml::DeclarationOf(prefix);
  for (; node != nullptr; node = node->parent) {
    if (node->kind != Node::Kind::Element) continue;
    if (const std::string* value = AttributeValue(*node, declaration)) return *value;
  }
  if (prefix == "xml") return xml::kXmlNamespace;
  return std::nullopt;
}

bool ElementIs(const Node& node, const XmlName& name) {
  if (node.kind != Node::Kind::Element || LocalOf(node.name) != name.local) return false;
  // An undeclared prefix, or no prefix without a default namespace, counts as the empty namespace.
  return ResolvePrefix(&node, PrefixOf(node.name)).value_or(std::string_view{}) == name.ns;
}

// The pointer returned goes stale as soon as an attribute is added to or removed from the node.
std::pair<std::string, std::string>* FindAttribute(Node& node, const XmlName& name) {
  for (auto& attribute : node.attributes) {
    const std::string_view qualified = attribute.first;
    if (IsDeclaration(qualified) || LocalOf(qualified) != name.local) continue;
    const std::string_view prefix = PrefixOf(qualified);
    // An attribute without a prefix has no namespace; unlike for elements, a default declaration
    // does not apply to it.
    if (prefix.empty() ? name.ns.empty()
                       : ResolvePrefix(&node, prefix).value_or(std::string_view{}) == name.ns) {
      return &attribute;
    }
  }
  return nullptr;
}

// Returns a prefix that means the namespace at this node. One already in scope is reused, whatever
// its name; otherwise a new declaration is added to the node itself.
std::string PrefixFor(Node& node, std::string_view ns, std::string_view wanted) {
  for (const Node* scope = &node; scope != nullptr; scope = scope->parent) {
    if (scope->kind != Node::Kind::Element) continue;
    for (const auto& [qualified, value] : scope->attributes) {
      if (!std::string_view(qualified).starts_with(kXmlnsPrefix) || value != ns) continue;
      const std::string prefix = qualified.substr(kXmlnsPrefix.size());
      // An inner element may have bound the same prefix to something else, so a declaration found
      // further up counts only if it still resolves to this namespace from here.
      if (ResolvePrefix(&node, prefix) == ns) return prefix;
    }
  }
  std::string prefix(wanted);
  // Avoids hiding a prefix already in use: if "x" is taken, "x1" is tried, then "x2".
  for (int suffix = 1; ResolvePrefix(&node, prefix).has_value(); ++suffix) {
    prefix = std::string(wanted) + std::to_string(suffix);
  }
  node.attributes.emplace_back(std::string(kXmlnsPrefix) + prefix, std::string(ns));
  return prefix;
}

// Quotes need escaping only in attributes, which Write puts in double quotes. Escaping every >
// also keeps "]]>" out of plain text, where XML forbids it.
void Escape(std::string& out, std::string_view text, bool attribute) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // A reader normalises these white-space characters unless they are written as references.
      case '\r': out += "&#13;"; break;
      case '\t':
      case '\n':
        // In an attribute a reader would turn a bare tab or line feed into a space; in text both
        // are kept as they are.
        if (attribute) {
          out += c == '\t' ? "&#9;" : "&#10;";
          break;
        }
        out += c;
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: out += c;
    }
  }
}

// Depth-first without recursion, so deep nesting cannot exhaust the stack.
void Write(const Node& root, std::string& out) {
  struct Frame {
    const Node* node;
    std::size_t next_child;
  };
  std::vector<Frame> stack{{&root, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const Node& node = *frame.node;
    // Zero means that the node is seen for the first time. For <a>t</a> the first visit writes the
    // start tag and moves the count to 1, the text node is written and popped, and the second
    // visit to a writes the end tag.
    if (frame.next_child == 0) {
      switch (node.kind) {
        case Node::Kind::Element:
          out += '<';
          out += node.name;
          for (const auto& [name, value] : node.attributes) {
            out += ' ';
            out += name;
            out += "=\"";
            Escape(out, value, true);
            out += '"';
          }
          // An element without children takes the short form, so <a></a> in the source comes back
          // as <a/>.
          out += node.children.empty() ? "/>" : ">";
          break;
        case Node::Kind::Text:
        case Node::Kind::Whitespace: Escape(out, node.value, false); break;
        case Node::Kind::CData: out += "<![CDATA[" + node.value + "]]>"; break;
        case Node::Kind::Comment: out += "<!--" + node.value + "-->"; break;
        case Node::Kind::Instruction:
          out += "<?" + node.name + (node.value.empty() ? "" : " " + node.value) + "?>";
          break;
        case Node::Kind::Document: break;
      }
    }
    if (frame.next_child < node.children.size()) {
      // The count is raised before the push, since push_back may move the stack and leave the
      // frame reference dangling.
      const Node* child = node.children[frame.next_child++].get();
      stack.push_back({child, 0});
      continue;
    }
    if (node.kind == Node::Kind::Element && !node.children.empty()) {
      out += "</" + node.name + ">";
    }
    stack.pop_back();
  }
}

class XmlLiteDocument final : public XmlDocument {
 public:
  bool Load(std::string_view text);

  // Searches the whole tree and returns matches in document order, including matches nested in
  // other matches.
  std::vector<XmlElement> FindElements(const XmlName& name) const override {
    std::vector<XmlElement> found;
    std::vector<Node*> stack{&root_};
    while (!stack.empty()) {
      Node* node = stack.back();
      stack.pop_back();
      if (ElementIs(*node, name)) found.push_back(Handle(node));
      // Children are pushed last to first, so that the first one is popped next.
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
        stack.push_back(it->get());
      }
    }
    return found;
  }

  // Looks at direct children only and returns an empty handle when none matches. The parent handle
  // must not be empty, as it is dereferenced unchecked.
  XmlElement FindChild(XmlElement parent, const XmlName& name) const override {
    for (const auto& child : AsNode(parent)->children) {
      if (ElementIs(*child, name)) return Handle(child.get());
    }
    return {};
  }

  XmlElement AppendChild(XmlElement parent, const XmlName& name, std::string_view prefix) override {
    Node* owner = AsNode(parent);
    auto child = std::make_unique<Node>();
    child->kind = Node::Kind::Element;
    child->parent = owner;
    Node* added = child.get();
    owner->children.push_back(std::move(child));
    // Comes after the node has its parent, because PrefixFor climbs from it to find declarations
    // in scope. A new declaration lands on the added element, not on its parent.
    added->name = PrefixFor(*added, name.ns, prefix) + ":" + std::string(name.local);
    return Handle(added);
  }

  // Destroys the element with everything below it, so handles to any of those nodes become
  // invalid. The element must have a parent.
  void RemoveElement(XmlElement element) override {
    Node* node = AsNode(element);
    auto& siblings = node->parent->children;
    std::erase_if(siblings,
                  [node](const std::unique_ptr<Node>& child) { return child.get() == node; });
  }

  std::optional<std::string> GetAttribute(XmlElement element, const XmlName& name) const override {
    const auto* attribute = FindAttribute(*AsNode(element), name);
    if (attribute == nullptr) return std::nullopt;
    return attribute->second;
  }

  void SetAttribute(XmlElement element, const XmlName& name, std::string_view prefix,
                    std::string_view value) override {
    Node& node = *AsNode(element);
    if (auto* attribute = FindAttribute(node, name)) {
      // An existing attribute keeps its prefix and place; the prefix passed in matters only for a
      // new one.
      attribute->second = value;
      return;
    }
    // Built before the attribute is added, so a declaration that PrefixFor adds stands ahead of
    // the attribute using it.
    std::string qualified = name.ns.empty()
                                ? std::string(name.local)
                                : PrefixFor(node, name.ns, prefix) + ":" + std::string(name.local);
    node.attributes.emplace_back(std::move(qualified), std::string(value));
  }

  void RemoveAttribute(XmlElement element, const XmlName& name) override {
    Node& node = *AsNode(element);
    if (auto* attribute = FindAttribute(node, name)) {
      // Attributes lie next to each other in the vector, so the pointer difference is the index.
      // The namespace declaration stays, as other names may rely on it.
      node.attributes.erase(node.attributes.begin() + (attribute - node.attributes.data()));
    }
  }

  // Joins the element's own character data and leaves out nested elements and comments: a<b>x</b>c
  // gives "ac".
  std::string GetText(XmlElement element) const override {
    std::string text;
    for (const auto& child : AsNode(element)->children) {
      if (child->kind == Node::Kind::Text || child->kind == Node::Kind::CData ||
          child->kind == Node::Kind::Whitespace) {
        text += child->value;
      }
    }
    return text;
  }

  void SetText(XmlElement element, std::string_view text) override {
    Node* node = AsNode(element);
    // Removes child elements and comments too, which invalidates handles to them.
    node->children.clear();
    auto child = std::make_unique<Node>();
    child->kind = Node::Kind::Text;
    child->value = text;
    child->parent = node;
    // Added even for empty text, so the element is then written as <a></a> and not as <a/>.
    node->children.push_back(std::move(child));
  }

  std::string Serialize() const override {
    std::string out;
    Write(root_, out);
    return out;
  }

 private:
  // Mutable because const searches hand out handles through which the nodes can be edited.
  mutable Node root_;
};

using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// xmllite.dll ships with every Windows since Vista; the toolchain has no import library for it.
CreateXmlReaderFunction ReaderFactory() {
  // Looked up once per process; a failure is remembered too, and every later Load then returns
  // false. The library is not released, as the function pointer needs it loaded.
  static const CreateXmlReaderFunction factory = [] {
    HMODULE module = LoadLibraryW(L"xmllite.dll");
    return module == nullptr ? nullptr
                             : reinterpret_cast<CreateXmlReaderFunction>(reinterpret_cast<void*>(
                                   GetProcAddress(module, "CreateXmlReader")));
  }();
  return factory;
}

// Returns false for malformed input and may then leave a partial tree, which Parse throws away.
bool XmlLiteDocument::Load(std::string_view text) {
  const CreateXmlReaderFunction create = ReaderFactory();
  // The limit keeps the length within the UINT that the stream function takes.
  if (create == nullptr || text.size() > 0x7FFFFFFF) return false;
  ComPtr<IStream> stream;
  *stream.put() =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT>(text.size()));
  ComPtr<IXmlReader> reader;
  if (!stream || FAILED(create(__uuidof(IXmlReader), reader.put_void(), nullptr)) ||
      FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
      FAILED(reader->SetInput(stream.get()))) {
    return false;
  }
  // The node that receives what is read next: a start tag moves it down, an end tag moves it back
  // up.
  Node* current = &root_;
  bool has_element = false;
  XmlNodeType type = XmlNodeType_None;
  HRESULT status = S_OK;
  while ((status = reader->Read(&type)) == S_OK) {
    const wchar_t* chars = nullptr;
    UINT length = 0;
    auto node = std::make_unique<Node>();
    node->parent = current;
    switch (type) {
      case XmlNodeType_Element: {
        node->kind = Node::Kind::Element;
        // Asked while the reader still stands on the element, before it moves through the
        // attributes.
        const bool empty = reader->IsEmptyElement() != FALSE;
        reader->GetQualifiedName(&chars, &length);
        node->name = Utf8(chars, length);
        // XmlLite lists xmlns declarations here like other attributes; ResolvePrefix depends on
        // finding them in the tree.
        for (HRESULT more = reader->MoveToFirstAttribute(); more == S_OK;
             more = reader->MoveToNextAttribute()) {
          const wchar_t* value = nullptr;
          UINT value_length = 0;
          reader->GetQualifiedName(&chars, &length);
          reader->GetValue(&value, &value_length);
          node->attributes.emplace_back(Utf8(chars, length), Utf8(value, value_length));
        }
        reader->MoveToElement();
        // Taken before the move below, which leaves the unique pointer null.
        Node* element = node.get();
        current->children.push_back(std::move(node));
        has_element = true;
        // An empty element such as <a/> gets no end-tag event, so stepping into it would leave the
        // position one level too deep.
        if (!empty) current = element;
        continue;
      }
      case XmlNodeType_EndElement:
        if (current->parent != nullptr) current = current->parent;
        continue;
      case XmlNodeType_Text: node->kind = Node::Kind::Text; break;
      case XmlNodeType_CDATA: node->kind = Node::Kind::CData; break;
      case XmlNodeType_Comment: node->kind = Node::Kind::Comment; break;
      case XmlNodeType_Whitespace:
        // Dropped outside the root element, as pugixml drops it, so that both builds write a
        // packet alike.
        if (current == &root_) continue;
        node->kind = Node::Kind::Whitespace;
        break;
      case XmlNodeType_ProcessingInstruction:
        node->kind = Node::Kind::Instruction;
        // For an instruction the local name is its target; its contents follow through GetValue
        // below.
        reader->GetLocalName(&chars, &length);
        node->name = Utf8(chars, length);
        break;
      default: continue;  // the XML declaration and document types are not kept
    }
    reader->GetValue(&chars, &length);
    node->value = Utf8(chars, length);
    current->children.push_back(std::move(node));
  }
  // S_FALSE is the regular end of input, while errors in the text end the loop with a failure
  // code. At least one element must have been seen and all of them closed.
  return status == S_FALSE && has_element && current == &root_;
}

}  // namespace

// The only way in: callers get a fully loaded document or null.
std::unique_ptr<XmlDocument> XmlDocument::Parse(std::string_view text) {
  auto document = std::make_unique<XmlLiteDocument>();
  if (!document->Load(text)) return nullptr;
  return document;
}

}  // namespace stampwise::platform

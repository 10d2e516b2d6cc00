/*
 * Edits simple properties in an XMP packet while leaving an untouched packet's text as it came.
 * SetRawText only stores the text; the first UpdateProperty that has something to work on parses
 * it into document_, and WriteOne changes that tree. changed_ records whether any write made a
 * difference, and TextForSaving uses it to choose between the serialized tree and the raw text.
 */
#include "photo/xmp_packet.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "photo/errors.h"
#include "platform/xml_document.h"

namespace stampwise {
namespace {

using platform::XmlElement;
using platform::XmlName;

constexpr std::string_view kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr XmlName kRdfDescription{kRdfNs, "Description"};
constexpr XmlName kRdfRdf{kRdfNs, "RDF"};
constexpr XmlName kRdfAbout{kRdfNs, "about"};

// Holds one empty description, so a property written to a new packet has a place to go.
constexpr std::string_view kEmptyPacket =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\"/>"
    "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

TXMPPacket::TXMPPacket() = default;
TXMPPacket::~TXMPPacket() = default;

void TXMPPacket::Clear() {
  raw_.clear();
  document_.reset();
  changed_ = false;
}

void TXMPPacket::SetRawText(std::span<const std::uint8_t> text) {
  Clear();
  raw_.assign(text.begin(), text.end());
}

bool TXMPPacket::Empty() const { return raw_.empty() && !document_; }

void TXMPPacket::EnsureParsed(bool create) {
  if (document_) return;
  // Only an empty packet is created from the template; existing text that does not parse raises an
  // error and is not replaced.
  if (raw_.empty() && create) {
    document_ = platform::XmlDocument::Parse(kEmptyPacket);
    return;
  }
  document_ = platform::XmlDocument::Parse(raw_);
  if (!document_) throw EInvalidXMPPacket(kMsgInvalidXmp);
}

void TXMPPacket::UpdateProperty(const XmpSchema& schema, std::string_view name,
                                std::optional<std::string_view> value, TXMPWritePolicy policy) {
  // Only a write under xwAlwaysUpdate with a value may add a property, so removing from or
  // updating an empty packet returns without building a document.
  const bool may_create = policy == xwAlwaysUpdate && value.has_value();
  if (Empty() && !may_create) return;
  EnsureParsed(may_create);
  if (value) value = TrimTrailingBlanks(*value);
  changed_ |= WriteOne(schema, name, value, policy, may_create);
  const bool capitalised = !name.empty() && std::isupper(static_cast<unsigned char>(name.front()));
  // TIFF properties may also be present under an all-lowercase name, such as datetime for
  // DateTime. That spelling is kept in step when it exists but is never added.
  if (schema.ns == kXmpTiffSchema.ns && capitalised) {
    changed_ |= WriteOne(schema, LowerCase(name), value, policy, false);
  }
}

// Returns whether the document was altered. Every occurrence is updated or removed, in attribute
// and element form, and equal values are left alone, so the loop ends after the first pass that
// finds nothing to change.
bool TXMPPacket::WriteOne(const XmpSchema& schema, std::string_view name,
                          std::optional<std::string_view> value, TXMPWritePolicy policy,
                          bool may_create) {
  const XmlName property{schema.ns, name};
  const bool remove = !value || policy == xwRemove;
  bool found = false;
  bool changed = false;
  // One change at a time, then a fresh look: a removed or rewritten property may have held
  // further descriptions, whose handles are gone with it.
  for (bool changed_one = true; changed_one;) {
    changed_one = false;
    for (const XmlElement description : document_->FindElements(kRdfDescription)) {
      if (const auto attribute = document_->GetAttribute(description, property)) {
        found = true;
        if (remove) {
          document_->RemoveAttribute(description, property);
          changed_one = true;
        } else if (*attribute != *value) {
          document_->SetAttribute(description, property, schema.prefix, *value);
          changed_one = true;
        }
      }
      // After an attribute change the element waits for the next pass, because the handles are
      // looked up afresh first.
      if (const XmlElement element = document_->FindChild(description, property);
          element && !changed_one) {
        found = true;
        if (remove) {
          document_->RemoveElement(element);
          changed_one = true;
        } else if (document_->GetText(element) != *value) {
          document_->SetText(element, *value);
          changed_one = true;
        }
      }
      if (changed_one) break;
    }
    changed |= changed_one;
  }
  if (found || remove || !may_create) return changed;
  const std::vector<XmlElement> descriptions = document_->FindElements(kRdfDescription);
  // A new property becomes an attribute of the first description; without one, a description is
  // added to the RDF element, and a packet that lacks that too is rejected.
  XmlElement target = descriptions.empty() ? XmlElement{} : descriptions.front();
  if (!target) {
    const std::vector<XmlElement> rdf = document_->FindElements(kRdfRdf);
    if (rdf.empty()) throw EInvalidXMPPacket(kMsgInvalidXmp);
    target = document_->AppendChild(rdf.front(), kRdfDescription, "rdf");
    document_->SetAttribute(target, kRdfAbout, "rdf", "");
  }
  document_->SetAttribute(target, property, schema.prefix, *value);
  return true;
}

std::string TXMPPacket::TextForSaving() const {
  if (changed_ && document_) return document_->Serialize();
  if (!document_) return raw_;
  // A packet that was parsed but not changed keeps its raw text, with one blank ensured at the
  // end; one that was never parsed is returned exactly as set.
  std::string text = raw_;
  if (text.empty() || text.back() != ' ') text.push_back(' ');
  return text;
}

void ShrinkPacketPadding(std::string& packet, std::size_t room) {
  if (packet.size() <= room) return;
  const std::size_t end = packet.rfind("<?xpacket end");
  if (end == std::string::npos) return;
  std::size_t blank = end;
  while (blank > 0 && (packet[blank - 1] == ' ' || packet[blank - 1] == '\n' ||
                       packet[blank - 1] == '\r' || packet[blank - 1] == '\t')) {
    --blank;
  }
  // Removes no more than the excess: at 1000 bytes with room for 900, 300 blanks lose 100, while
  // 60 blanks all go and leave 940. The caller must therefore check the size afterwards.
  const std::size_t removable = end - blank;
  packet.erase(end - std::min(removable, packet.size() - room),
               std::min(removable, packet.size() - room));
}

}  // namespace stampwise

/*
 * Turns a note's kind and fields into lines of text and back, and finishes two steps built on
 * that. A note is a header line, a kind line, a line for each field and, where it carries bytes, a
 * blank line before them. Values are escaped, so no space or line break in a path can pass for the
 * note's own structure, and the decoder can split on line ends and first spaces alone. A cut or
 * badly escaped line makes the whole text no note.
 */
#include <cstdio>

#include "platform/intent.h"
#include "platform/text.h"

namespace stampwise::platform {

namespace {

constexpr std::string_view kHeader = "stampwise-intent 1\n";
constexpr std::string_view kKindField = "kind";
constexpr std::string_view kFieldsEnd = "\n\n";

bool Plain(unsigned char c) { return c > ' ' && c < 0x7F && c != '%'; }

std::string Escaped(std::string_view value) {
  std::string text;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (Plain(byte)) {
      text.push_back(c);
    } else {
      // Room for the percent sign, two digits and the closing zero; a line break becomes %0A.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      text += hex;
    }
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Upper case only, since that is what Escaped writes; a lower-case digit makes the text no note.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string value;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      value.push_back(text[at]);
      continue;
    }
    // Both digits must be there: in "%4" at + 2 is 2, which is also the size, so the text is
    // refused.
    if (at + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[at + 1]);
    const int low = HexDigit(text[at + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    value.push_back(static_cast<char>(high * 16 + low));
    at += 2;
  }
  return value;
}

}  // namespace

// The first field of that name wins. The pointer leads into the record and lasts only while its
// fields stay unchanged.
const std::string* IntentRecord::Field(std::string_view name) const {
  for (const auto& [field, value] : fields) {
    if (field == name) return &value;
  }
  return nullptr;
}

std::string EncodeIntent(const IntentRecord& record) {
  std::string text(kHeader);
  text += std::string(kKindField) + " " + Escaped(record.kind) + "\n";
  // Names go out unescaped, so a name must not be empty or hold a space or a line break.
  for (const auto& [name, value] : record.fields) text += name + " " + Escaped(value) + "\n";
  return text;
}

std::optional<IntentRecord> DecodeIntent(std::string_view text) {
  if (!text.starts_with(kHeader)) return std::nullopt;
  text.remove_prefix(kHeader.size());
  IntentRecord record;
  bool has_kind = false;
  // The bytes after a blank line are the note's own, not fields.
  while (!text.empty() && text.front() != '\n') {
    const std::size_t end = text.find('\n');
    // A note cut short was never finished: its step had not begun.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) return std::nullopt;
    auto value = Unescaped(line.substr(space + 1));
    if (!value) return std::nullopt;
    const std::string name(line.substr(0, space));
    // Only the first such line gives the kind; a later one is kept as an ordinary field.
    if (name == kKindField && !has_kind) {
      record.kind = std::move(*value);
      has_kind = true;
    } else {
      record.fields.emplace_back(name, std::move(*value));
    }
  }
  if (!has_kind) return std::nullopt;
  return record;
}

std::size_t IntentPayloadOffset(std::string_view text) {
  // The first of the two line breaks ends the last field line. Escaped values cannot hold one, so
  // the first match is the real end of the fields, whatever the bytes after it hold.
  const std::size_t end = text.find(kFieldsEnd);
  return end == std::string_view::npos ? text.size() : end + kFieldsEnd.size();
}

StepRecovery RecoveryOf(const Result<std::u16string>& done, std::u16string_view note) {
  if (done.ok()) return {*done, false};
  return {u"could not recover an interrupted step (" + std::u16string(note) + u"): " +
              FromUtf8(done.error().message()),
          true};
}

Result<HeldIntent> NoteIntent(const IntentRecord& record) {
  auto draft = DraftIntent(record);
  if (!draft.ok()) return draft.error();
  return std::move(*draft).Hold();
}

}  // namespace stampwise::platform

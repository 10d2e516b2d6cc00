/*
 * Turns the bytes of a .reg file into a tree of registry keys, and such a tree back into bytes.
 * Reading decodes the bytes to UTF-16, splits them into numbered lines, joins continued value
 * lines, and lets each line change the tree or end the parse with a line number and a reason. A
 * key line chooses the key that the value lines after it change, so the order of lines matters.
 * Writing walks the map in path order, which puts parents before their children. Lookups go
 * through the folded path, while each key keeps the spelling it was first given.
 */
#include "platform/reg_file_format.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/byte_text.h"
#include "platform/case_mapping.h"
#include "platform/text.h"

namespace stampwise::platform {

namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldHeader = u"REGEDIT4";
// Full names only: a short form such as HKCU is refused as an unknown root.
constexpr std::array<std::u16string_view, 7> kHives = {
    u"HKEY_CURRENT_USER",   u"HKEY_LOCAL_MACHINE",    u"HKEY_CLASSES_ROOT", u"HKEY_USERS",
    u"HKEY_CURRENT_CONFIG", u"HKEY_PERFORMANCE_DATA", u"HKEY_DYN_DATA"};

// The registry holds no key nested deeper; each level is a key of its own with its whole path, so
// deeper paths would cost memory by the square of their length.
constexpr std::size_t kMaxKeyLevels = 512;

// Where a regedit export breaks a long hex line.
constexpr std::size_t kHexLineWidth = 77;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Delimiters plus one: "A\B\C" gives 3. An empty path gives 1 as well, so emptiness needs a check
// of its own.
std::size_t KeyLevels(std::u16string_view path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), u'\\')) + 1;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() &&
         AsciiLower(text.substr(0, prefix.size())) == AsciiLower(prefix);
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads 1 to max_digits hex digits as the whole of text.
std::optional<std::uint32_t> ParseHexNumber(std::u16string_view text, std::size_t max_digits) {
  // The length limit keeps the shifts below from losing bits: 8 digits fill the 32 bits exactly.
  // "1f" goes 1, then 16 | 15 = 31. Blanks are not digits, so callers trim first where blanks are
  // allowed.
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  std::uint32_t value = 0;
  for (const char16_t c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// bad_line is set only for invalid UTF-8; in the other cases it stays 0.
struct Decoded {
  std::optional<std::u16string> text;
  std::size_t bad_line = 0;
};

// Text that is not valid UTF-8 would not survive being written back, so it is refused.
Decoded DecodeFile(std::span<const std::uint8_t> bytes) {
  // The UTF-16 marks are tested first, as neither 0xFE nor 0xFF can occur in valid UTF-8. The flag
  // passed on is true for the big-endian order.
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    return {Utf16FromBytes(bytes.subspan(2), false)};
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    return {Utf16FromBytes(bytes.subspan(2), true)};
  }
  // Left in place, the mark would stand before the header as a character that TrimBlanks does not
  // remove, and the header would not be recognized.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes = bytes.subspan(3);
  }
  const std::string_view plain(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const std::optional<std::size_t> bad = FirstInvalidUtf8(plain)) {
    const auto breaks =
        std::count(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(*bad), '\n');
    return {std::nullopt, static_cast<std::size_t>(breaks) + 1};
  }
  return {FromUtf8(plain)};
}

struct PhysicalLine {
  std::u16string_view text;
  std::size_t number;
};

// CR LF, a lone CR and a lone LF each end one line: "a\r\nb" gives "a" as 1 and "b" as 2. Text
// that ends in a break yields a last empty line, and empty text yields one empty line. The lines
// are views, so the text must outlive them.
std::vector<PhysicalLine> SplitLines(std::u16string_view text) {
  std::vector<PhysicalLine> lines;
  std::size_t number = 1;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) {
      lines.push_back({text.substr(at), number});
      break;
    }
    lines.push_back({text.substr(at, end - at), number++});
    at = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
  return lines;
}

// Good for one Run, which moves the tree out. The line handlers report failure by storing reason_
// and returning false or nullopt; Run adds the line number, which they do not know.
class Parser {
 public:
  explicit Parser(std::u16string_view text) : lines_(SplitLines(text)) {}

  RegParseResult Run() {
    std::size_t index = 0;
    while (index < lines_.size() && TrimBlanks(lines_[index].text).empty()) ++index;
    // Blank content is an empty tree and not a problem. Otherwise the first line with text must be
    // a header, spelled exactly; even a comment may not come before it.
    if (index == lines_.size()) return {RegTree{}, {}};
    const std::u16string_view header = TrimBlanks(lines_[index].text);
    if (header != kHeader && header != kOldHeader) {
      return Fail(lines_[index].number, u"this is not a registry file (unknown first line)");
    }
    for (++index; index < lines_.size();) {
      // Taken before lines are joined, so a problem in continued data is reported at the line
      // where the value starts.
      const std::size_t number = lines_[index].number;
      std::u16string line(TrimBlanks(lines_[index].text));
      ++index;
      // A value line ending in a backslash goes on in the next one (long hex data).
      const bool value_line = line.starts_with(u'"') || line.starts_with(u'@');
      // back() has a character to look at on each pass: the line starts with a quote or "@", which
      // is never the backslash removed here. Trimming the next line drops its indent, so
      // "hex:01,\" followed by "  02" becomes "hex:01,02".
      while (value_line && line.back() == u'\\' && index < lines_.size()) {
        line.pop_back();
        line.append(TrimBlanks(lines_[index].text));
        ++index;
      }
      if (!Line(line)) return Fail(number, reason_);
    }
    return {std::move(tree_), {}};
  }

 private:
  static RegParseResult Fail(std::size_t line, std::u16string reason) {
    return {std::nullopt, {line, std::move(reason)}};
  }

  bool Problem(std::u16string reason) {
    reason_ = std::move(reason);
    return false;
  }

  bool Line(std::u16string_view line) {
    if (line.empty() || line.front() == u';') return true;
    if (line.front() == u'[') return KeyLine(line);
    if (line.front() == u'"' || line.front() == u'@') return ValueLine(line);
    return Problem(u"a line that is neither a key, a value nor a comment");
  }

  bool KeyLine(std::u16string_view line) {
    // Since the line starts with "[", ending in "]" also means it has at least two characters,
    // which the substr below relies on. "[]" leaves an empty path, refused as an empty key name.
    if (line.back() != u']') return Problem(u"a key line without its closing bracket");
    std::u16string_view path = line.substr(1, line.size() - 2);
    const bool deletion = !path.empty() && path.front() == u'-';
    if (deletion) path.remove_prefix(1);
    // IsValidKeyPath refuses such depth too; testing it first gives the user the right reason.
    if (KeyLevels(path) > kMaxKeyLevels) return Problem(u"a key nested deeper than 512 levels");
    if (!IsValidKeyPath(path)) return Problem(u"an empty key name");
    const std::u16string_view hive = path.substr(0, path.find(u'\\'));
    const bool known = std::any_of(kHives.begin(), kHives.end(), [&](std::u16string_view name) {
      return AsciiLower(hive) == AsciiLower(name);
    });
    if (!known) return Problem(u"a key outside the known root keys");
    if (deletion) {
      // Deleting a key that does not exist is no problem. current_ may point into the erased
      // subtree, so it must be cleared here.
      tree_.Erase(path);
      current_ = nullptr;
    } else {
      // Map nodes do not move, so the pointer holds while later keys are added. A second section
      // for the same key finds the existing one and adds to its values.
      current_ = &tree_.Create(path);
    }
    // Set for deletions too, so that values below "[-key]" are read and dropped, not reported as
    // coming before the first key.
    in_section_ = true;
    return true;
  }

  // A quoted text with the .reg escapes \\ and \"; at is just past the opening quote.
  std::optional<std::u16string> Quoted(std::u16string_view line, std::size_t& at) {
    std::u16string text;
    while (at < line.size()) {
      const char16_t c = line[at++];
      if (c == u'"') return text;
      // A backslash before any other character stands for itself: "C:\temp" keeps its single
      // backslash, while "a\\b" becomes "a\b". On success at is left just past the closing quote,
      // where the callers go on.
      if (c == u'\\' && at < line.size() && (line[at] == u'\\' || line[at] == u'"')) {
        text.push_back(line[at++]);
      } else {
        text.push_back(c);
      }
    }
    return std::nullopt;
  }

  bool ValueLine(std::u16string_view line) {
    if (!in_section_) return Problem(u"a value before the first key");
    // Skips the quote or the "@". For "@" the name stays empty, which is how the tree holds the
    // default value.
    std::size_t at = 1;
    std::u16string name;
    if (line.front() == u'"') {
      std::optional<std::u16string> quoted = Quoted(line, at);
      if (!quoted) return Problem(u"a value name without its closing quote");
      name = std::move(*quoted);
    }
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size() || line[at] != u'=') return Problem(u"a value name without \"=\"");
    const std::u16string_view data = TrimBlanks(line.substr(at + 1));
    // Only a bare dash deletes; the text "-" still has its quotes at this point.
    if (data == u"-") {
      if (current_ != nullptr) current_->EraseValue(name);
      return true;
    }
    // Parsed before the test for a deleted key, so malformed data is reported there as well.
    std::optional<RegValue> value = Data(data);
    if (!value) return false;
    // Values under a deleted key are dropped, as regedit drops them.
    if (current_ == nullptr) return true;
    value->name = std::move(name);
    current_->SetValue(std::move(*value));
    return true;
  }

  std::optional<RegValue> Data(std::u16string_view data) {
    if (!data.empty() && data.front() == u'"') {
      std::size_t at = 1;
      std::optional<std::u16string> text = Quoted(data, at);
      if (!text) return Refuse(u"a text value without its closing quote");
      // The data was trimmed, so whatever follows the closing quote is real content, a trailing
      // comment included.
      if (at != data.size()) return Refuse(u"characters after a text value");
      // The name is left empty in every value built here; ValueLine fills it in.
      return RegValue{{}, kRegSz, RegStringData(*text)};
    }
    if (StartsWithNoCase(data, u"dword:")) {
      // 6 is the length of "dword:". "dword:1f" gives 31, stored as the bytes 1f 00 00 00. A blank
      // after the colon is refused.
      const std::optional<std::uint32_t> number = ParseHexNumber(data.substr(6), 8);
      if (!number) return Refuse(u"a dword value that is not 1 to 8 hex digits");
      return RegValue{{}, kRegDword, RegDwordData(*number)};
    }
    if (StartsWithNoCase(data, u"hex")) {
      std::u16string_view rest = data.substr(3);
      std::uint32_t type = kRegBinary;
      // Plain "hex:" is binary, and "hex(n):" names the type in hex digits. For "(2):" close is 2,
      // so the digits are "2" and ":" is left over. Types without a constant here are kept by
      // number.
      if (!rest.empty() && rest.front() == u'(') {
        const std::size_t close = rest.find(u')');
        const std::optional<std::uint32_t> number =
            close == std::u16string_view::npos ? std::nullopt
                                               : ParseHexNumber(rest.substr(1, close - 1), 8);
        // Must come before remove_prefix, because close may be npos. Empty parentheses end here as
        // well, having no digits.
        if (!number) return Refuse(u"a hex value type that is not a hex number");
        type = *number;
        rest.remove_prefix(close + 1);
      }
      if (rest.empty() || rest.front() != u':') return Refuse(u"a hex value without \":\"");
      std::optional<std::vector<std::uint8_t>> bytes = HexBytes(rest.substr(1));
      if (!bytes) return Refuse(u"hex data that is not a list of bytes");
      return RegValue{{}, type, std::move(*bytes)};
    }
    return Refuse(u"value data of an unknown form");
  }

  static std::optional<std::vector<std::uint8_t>> HexBytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    text = TrimBlanks(text);
    // One trailing comma is allowed: "01,02," gives two bytes. "01,,02" is refused, as its middle
    // item is empty.
    if (!text.empty() && text.back() == u',') text.remove_suffix(1);
    // "hex:" with nothing behind it is a value of zero bytes, which AppendHex also produces.
    if (TrimBlanks(text).empty()) return bytes;
    while (true) {
      const std::size_t comma = text.find(u',');
      const std::optional<std::uint32_t> byte =
          ParseHexNumber(TrimBlanks(text.substr(0, comma)), 2);
      if (!byte) return std::nullopt;
      bytes.push_back(static_cast<std::uint8_t>(*byte));
      if (comma == std::u16string_view::npos) return bytes;
      text.remove_prefix(comma + 1);
    }
  }

  // The counterpart of Problem for functions that return a value instead of a bool.
  std::optional<RegValue> Refuse(std::u16string reason) {
    reason_ = std::move(reason);
    return std::nullopt;
  }

  // Views into the text given to the constructor, which must stay alive until Run returns.
  std::vector<PhysicalLine> lines_;
  RegTree tree_;
  RegKey* current_ = nullptr;  // null inside a deleted key's section
  bool in_section_ = false;
  std::u16string reason_;
};

// The reverse of Quoted: a\b is written as "a\\b", so reading it back gives the same text.
void AppendQuoted(std::u16string& out, std::u16string_view text) {
  out.push_back(u'"');
  for (const char16_t c : text) {
    if (c == u'\\' || c == u'"') out.push_back(u'\\');
    out.push_back(c);
  }
  out.push_back(u'"');
}

void AppendAscii(std::u16string& out, std::string_view text) { out.append(AsciiToU16(text)); }

// The text of a REG_SZ that the quoted form can carry: one terminating NUL, no line breaks.
std::optional<std::u16string> PlainString(const std::vector<std::uint8_t>& data) {
  // nullopt sends the caller to the hex form, which can carry any bytes. The loop stops before the
  // last unit, which must be the NUL: 61 00 00 00 gives "a", while 61 00 has no terminator and is
  // refused, as are empty data and an odd length.
  if (data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
  std::u16string text;
  for (std::size_t at = 0; at + 2 < data.size(); at += 2) {
    const auto c = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    if (c == u'\0' || c == u'\r' || c == u'\n') return std::nullopt;
    text.push_back(c);
  }
  if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return std::nullopt;
  return text;
}

void AppendHex(std::u16string& out, std::size_t line_start, const std::vector<std::uint8_t>& data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    // The 3 is room for two digits and a comma. line_start is where the current line begins in
    // out, so the name counts towards the width: after the 8 characters of "a"=hex: there is room
    // for 23 bytes (8 + 69 = 77), and the 24th starts a new line. The backslash comes on top of
    // the width.
    if (out.size() - line_start + 3 > kHexLineWidth) {
      out.append(u"\\\r\n  ");
      // The two blanks just written belong to the new line, which then holds 25 bytes (2 + 75 =
      // 77).
      line_start = out.size() - 2;
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", data[i]);
    AppendAscii(out, digits);
    if (i + 1 < data.size()) out.push_back(u',');
  }
}

void AppendValue(std::u16string& out, const RegValue& value) {
  const std::size_t line_start = out.size();
  if (value.name.empty()) {
    out.push_back(u'@');
  } else {
    AppendQuoted(out, value.name);
  }
  out.push_back(u'=');
  // A string that the quoted form cannot carry falls through and is written as "hex(1):", so its
  // bytes come back unchanged.
  if (value.type == kRegSz) {
    if (const std::optional<std::u16string> text = PlainString(value.data)) {
      AppendQuoted(out, *text);
      return;
    }
  }
  // A dword of another size takes the hex form too, since "dword:" always reads back as four
  // bytes. 1f 00 00 00 becomes "dword:0000001f".
  if (value.type == kRegDword && value.data.size() == 4) {
    char digits[16];
    std::snprintf(
        digits, sizeof digits, "dword:%08x",
        static_cast<unsigned>(value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                              (static_cast<std::uint32_t>(value.data[3]) << 24)));
    AppendAscii(out, digits);
    return;
  }
  if (value.type == kRegBinary) {
    AppendAscii(out, "hex:");
  } else {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
    AppendAscii(out, prefix);
  }
  AppendHex(out, line_start, value.data);
}

bool IsHiveRoot(std::u16string_view path) { return path.find(u'\\') == std::u16string_view::npos; }

}  // namespace

// The tree's map keys are made with this, so every lookup must fold the same way or it misses keys
// that exist.
std::u16string FoldName(std::u16string_view name) { return ToUpperCase(name); }

std::vector<std::uint8_t> RegDwordData(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::vector<std::uint8_t> RegStringData(std::u16string_view text) {
  std::vector<std::uint8_t> data = Utf16LittleEndianBytes(text);
  data.insert(data.end(), {0, 0});
  return data;
}

// With no delimiter at either end and no two in a row, no component can be empty. The value-name
// test is used for its ban on line breaks.
bool IsValidKeyPath(std::u16string_view path) {
  if (path.empty() || path.front() == u'\\' || path.back() == u'\\') return false;
  return path.find(u"\\\\") == std::u16string_view::npos && KeyLevels(path) <= kMaxKeyLevels &&
         IsValidValueName(path);
}

bool IsValidValueName(std::u16string_view name) {
  // A line break would end the line that holds the name.
  return name.find_first_of(u"\r\n") == std::u16string_view::npos;
}

// An empty name finds the default value. The pointer goes stale once values are added or removed.
const RegValue* RegKey::FindValue(std::u16string_view name) const {
  const std::u16string folded = FoldName(name);
  for (const RegValue& value : values) {
    if (FoldName(value.name) == folded) return &value;
  }
  return nullptr;
}

void RegKey::SetValue(RegValue value) {
  if (const RegValue* existing = FindValue(value.name)) {
    // FindValue returns a pointer to const; its distance from the start gives the index of the
    // element that may be changed.
    RegValue& target = values[static_cast<std::size_t>(existing - values.data())];
    target.type = value.type;
    target.data = std::move(value.data);
    return;
  }
  values.push_back(std::move(value));
}

void RegKey::EraseValue(std::u16string_view name) {
  if (const RegValue* existing = FindValue(name)) {
    values.erase(values.begin() + (existing - values.data()));
  }
}

bool RegPathOrder::operator()(std::u16string_view a, std::u16string_view b) const {
  // The delimiter sorts before every other character, so a key's subtree follows it directly.
  const auto rank = [](char16_t c) { return c == u'\\' ? 0 : static_cast<int>(c) + 1; };
  // Plain character order would put "A!" between "A" and "A\B", as "!" is less than the backslash;
  // rank 0 for the delimiter puts "A\B" first. Adding 1 to the others keeps even NUL above it.
  // Erase depends on this order.
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
  }
  // With an equal start the shorter path comes first, so a parent precedes its children.
  return a.size() < b.size();
}

const RegKey* RegTree::Find(std::u16string_view path) const {
  const auto found = keys_.find(FoldName(path));
  return found == keys_.end() ? nullptr : &found->second;
}

RegKey* RegTree::Find(std::u16string_view path) {
  const auto found = keys_.find(FoldName(path));
  return found == keys_.end() ? nullptr : &found->second;
}

RegKey& RegTree::Create(std::u16string_view path) {
  RegKey* key = nullptr;
  // For "A\B\C" the prefixes are "A", "A\B" and, once end is npos, the whole path. The path is not
  // checked here: callers must pass one that IsValidKeyPath accepts.
  for (std::size_t end = path.find(u'\\');; end = path.find(u'\\', end + 1)) {
    const std::u16string_view prefix = path.substr(0, end);
    // An existing key is left as it is, with its values and its first spelling.
    auto [at, inserted] = keys_.try_emplace(FoldName(prefix));
    if (inserted) at->second.path = std::u16string(prefix);
    key = &at->second;
    if (end == std::u16string_view::npos) break;
  }
  return *key;
}

bool RegTree::Erase(std::u16string_view path) {
  const std::u16string folded = FoldName(path);
  const auto first = keys_.find(folded);
  if (first == keys_.end()) return false;
  // The added delimiter keeps siblings apart: "A\BC" starts with "A\B" but not with "A\B\". The
  // keys below form one unbroken run after the key, so the walk can stop at the first that does
  // not match.
  const std::u16string below = folded + u'\\';
  auto last = std::next(first);
  while (last != keys_.end() && last->first.starts_with(below)) ++last;
  keys_.erase(first, last);
  return true;
}

RegParseResult ParseRegFile(std::span<const std::uint8_t> bytes) {
  // Must live until the parser is done, which works on views into this text.
  const Decoded decoded = DecodeFile(bytes);
  if (!decoded.text) {
    return {std::nullopt, {decoded.bad_line, u"text that is neither UTF-16 nor UTF-8"}};
  }
  return Parser(*decoded.text).Run();
}

// Writes the newer header whichever one was read. Comments and deletion lines leave nothing in the
// tree, so they do not appear in the output.
std::vector<std::uint8_t> SerializeRegFile(const RegTree& tree) {
  std::u16string text(kHeader);
  text.append(u"\r\n\r\n");
  for (const auto& [folded, key] : tree.Keys()) {
    // Create adds the root as a parent of other keys, so an empty one says nothing and comes back
    // on reading. Other empty keys are written, since their existence would be lost.
    if (IsHiveRoot(key.path) && key.values.empty()) continue;
    text.push_back(u'[');
    text.append(key.path);
    text.append(u"]\r\n");
    for (const RegValue& value : key.values) {
      AppendValue(text, value);
      text.append(u"\r\n");
    }
    text.append(u"\r\n");
  }
  // The mark by which DecodeFile recognizes little-endian UTF-16.
  std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
  const std::vector<std::uint8_t> units = Utf16LittleEndianBytes(text);
  bytes.insert(bytes.end(), units.begin(), units.end());
  return bytes;
}

}  // namespace stampwise::platform

/*
 * Presents a parsed .reg tree through the registry interfaces while refusing each change.
 * ReadOnlySettingsFile picks the tree and the problem text from the outcome of reading the file,
 * and the store made from them hands out keys that share the tree. Paths first become full paths
 * below the user hive. A key holds only its path and looks up its values at each call through
 * Tree(), so the reading code does not depend on who owns the tree.
 */
#include "platform/reg_file_registry.h"

#include <utility>

#include "platform/text.h"

namespace stampwise::platform {

namespace {

class TreeKey final : public RegTreeKeyReader {
 public:
  TreeKey(std::shared_ptr<const RegTree> tree, std::u16string path)
      : RegTreeKeyReader(std::move(path)), tree_(std::move(tree)) {}

  bool WriteDword(const std::u16string&, std::uint32_t) override { return false; }
  bool WriteBinary(const std::u16string&, const std::vector<std::uint8_t>&) override {
    return false;
  }
  bool WriteString(const std::u16string&, const std::u16string&) override { return false; }

 private:
  [[nodiscard]] const RegTree& Tree() const override { return *tree_; }

  std::shared_ptr<const RegTree> tree_;
};

// Keys share the tree, so that a key may outlive the store.
class ReadOnlyTreeRegistry final : public Registry {
 public:
  ReadOnlyTreeRegistry(RegTree tree, std::u16string load_problem)
      : tree_(WithHive(std::move(tree))), load_problem_(std::move(load_problem)) {}

  // The flag has no effect: a missing key gives null whatever the caller asks for, and nothing is
  // created.
  std::unique_ptr<RegistryKey> OpenKey(const std::u16string& path, bool) override {
    const std::optional<std::u16string> full = UserHivePath(path);
    if (!full || tree_->Find(*full) == nullptr) return nullptr;
    return std::make_unique<TreeKey>(tree_, *full);
  }
  bool KeyExists(const std::u16string& path) override {
    const std::optional<std::u16string> full = UserHivePath(path);
    return full && tree_->Find(*full) != nullptr;
  }
  bool DeleteKey(const std::u16string&) override { return false; }
  [[nodiscard]] std::u16string LoadProblem() const override { return load_problem_; }

 private:
  static std::shared_ptr<const RegTree> WithHive(RegTree tree) {
    // Makes the root exist even for an empty tree, so the paths "" and "\" can be opened. It has
    // to happen here, before the tree becomes const.
    tree.Create(kUserHive);
    return std::make_shared<const RegTree>(std::move(tree));
  }

  std::shared_ptr<const RegTree> tree_;
  std::u16string load_problem_;
};

}  // namespace

// Delimiters at both ends are dropped, so an empty path means the hive itself. A doubled delimiter
// inside gives nullopt. The hive counts as a level, which leaves 511 for the path.
std::optional<std::u16string> UserHivePath(std::u16string_view path) {
  while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  std::u16string full(kUserHive);
  if (!path.empty()) full.append(u"\\").append(path);
  if (!IsValidKeyPath(full)) return std::nullopt;
  return full;
}

// A dword that is not four bytes long is Other, which lets ReadDword index its data without a
// check. Binary and string values may have any length.
RegistryValueType RegTreeKeyReader::TypeOf(const std::u16string& name) const {
  const RegValue* value = Find(name);
  if (value == nullptr) return RegistryValueType::None;
  if (value->type == kRegDword && value->data.size() == 4) return RegistryValueType::Dword;
  if (value->type == kRegBinary) return RegistryValueType::Binary;
  if (value->type == kRegSz) return RegistryValueType::String;
  return RegistryValueType::Other;
}

std::optional<std::uint32_t> RegTreeKeyReader::ReadDword(const std::u16string& name) const {
  if (TypeOf(name) != RegistryValueType::Dword) return std::nullopt;
  // TypeOf has just found this value, so Find does not return null here.
  const std::vector<std::uint8_t>& data = Find(name)->data;
  // The top byte is widened to unsigned before the shift, because 0x80 << 24 does not fit an int:
  // 1f 00 00 80 gives 0x8000001f.
  return static_cast<std::uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16)) |
         (static_cast<std::uint32_t>(data[3]) << 24);
}

std::optional<std::vector<std::uint8_t>> RegTreeKeyReader::ReadBinary(
    const std::u16string& name) const {
  if (TypeOf(name) != RegistryValueType::Binary) return std::nullopt;
  return Find(name)->data;
}

std::optional<std::u16string> RegTreeKeyReader::ReadString(const std::u16string& name) const {
  if (TypeOf(name) != RegistryValueType::String) return std::nullopt;
  const std::vector<std::uint8_t>& data = Find(name)->data;
  std::u16string text;
  text.reserve(data.size() / 2);
  // Pairs of bytes, low byte first; an odd last byte is ignored. The units 61 00 00 00 give "a"
  // once the NULs at the end are removed. NULs inside the text stay.
  for (std::size_t at = 0; at + 1 < data.size(); at += 2) {
    text.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
  }
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

std::vector<std::u16string> RegTreeKeyReader::ValueNames() const {
  std::vector<std::u16string> names;
  // A key that is not in the tree gives an empty list. The default value is listed under its empty
  // name.
  if (const RegKey* key = Tree().Find(path_)) {
    for (const RegValue& value : key->values) names.push_back(value.name);
  }
  return names;
}

const RegValue* RegTreeKeyReader::Find(const std::u16string& name) const {
  // A missing key and a missing value both give null. The pointer leads into the tree and is valid
  // only while that key's values stay unchanged.
  const RegKey* key = Tree().Find(path_);
  return key == nullptr ? nullptr : key->FindValue(name);
}

std::u16string UnreadableSettingsFile(const std::u16string& path, const std::u16string& reason) {
  return u"The settings file " + path + u" cannot be read (" + reason +
         u"); the default settings are used and none are saved.";
}

std::u16string UnparsableSettingsFile(const std::u16string& path, const RegParseProblem& problem) {
  return u"The settings file " + path + u" cannot be read: line " +
         AsciiToU16(std::to_string(problem.line)) + u", " + problem.reason + u".";
}

std::unique_ptr<Registry> ReadOnlySettingsFile(const std::u16string& path,
                                               const SettingsFileRead& file) {
  // A missing file is the normal case of no settings yet, so no problem is reported.
  if (!file.exists) return std::make_unique<ReadOnlyTreeRegistry>(RegTree{}, u"");
  // Tested before parsing: bytes of a failed read must not pass for the file's content.
  if (!file.error.empty()) {
    return std::make_unique<ReadOnlyTreeRegistry>(RegTree{},
                                                  UnreadableSettingsFile(path, file.error));
  }
  // An empty file parses to an empty tree without a problem, so it ends up like a missing one.
  RegParseResult parsed = ParseRegFile(file.bytes);
  if (!parsed.tree) {
    // Keys read before the bad line are not used; the store starts from an empty tree.
    return std::make_unique<ReadOnlyTreeRegistry>(RegTree{},
                                                  UnparsableSettingsFile(path, parsed.problem));
  }
  return std::make_unique<ReadOnlyTreeRegistry>(std::move(*parsed.tree), u"");
}

}  // namespace stampwise::platform

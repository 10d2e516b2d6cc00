/*
 * Turns raw fuzz input into checks of the registry file parser and writer. One target parses the
 * input as a file; the other uses it as a script that creates and erases keys in a tree. Both end
 * in the same check: the tree is well formed, reads back equal after being written, and gives
 * identical bytes when written again.
 */
#include "platform/fuzz_inputs.h"

#include <algorithm>

#include "platform/reg_file_format.h"

namespace stampwise::testing {

namespace {

// Where the format lives.
namespace reg = platform;

constexpr std::u16string_view kUserHive = u"HKEY_CURRENT_USER";

bool SameValue(const reg::RegValue& a, const reg::RegValue& b) {
  return a.name == b.name && a.type == b.type && a.data == b.data;
}

// The writer leaves out a root key that holds no values: it stands in the path of its keys.
bool IsWritten(const reg::RegKey& key) {
  return !key.values.empty() || key.path.find(u'\\') != std::u16string::npos;
}

// The pointers refer into the tree, so it must outlive the list and stay unchanged meanwhile.
std::vector<const reg::RegKey*> WrittenKeys(const reg::RegTree& tree) {
  std::vector<const reg::RegKey*> keys;
  for (const auto& entry : tree.Keys()) {
    if (IsWritten(entry.second)) keys.push_back(&entry.second);
  }
  return keys;
}

// Keys and values are compared pairwise in iteration order, so a changed order counts as a
// difference. The lengths are compared too, so a missing or extra key fails.
bool SameKeys(const reg::RegTree& a, const reg::RegTree& b) {
  const auto same_key = [](const reg::RegKey* x, const reg::RegKey* y) {
    return x->path == y->path && std::equal(x->values.begin(), x->values.end(), y->values.begin(),
                                            y->values.end(), SameValue);
  };
  const std::vector<const reg::RegKey*> first = WrittenKeys(a);
  const std::vector<const reg::RegKey*> second = WrittenKeys(b);
  return std::equal(first.begin(), first.end(), second.begin(), second.end(), same_key);
}

// What every tree promises: keys of the form the file can hold, each with its parent.
void RequireWellFormed(const reg::RegTree& tree) {
  for (const auto& [folded, key] : tree.Keys()) {
    Require(reg::IsValidKeyPath(key.path));
    const std::size_t parent = key.path.rfind(u'\\');
    Require(parent == std::u16string::npos ||
            tree.Find(std::u16string_view(key.path).substr(0, parent)) != nullptr);
    for (const reg::RegValue& value : key.values) Require(reg::IsValidValueName(value.name));
  }
}

void RequireReadsBack(const reg::RegTree& tree) {
  RequireWellFormed(tree);
  const std::vector<std::uint8_t> written = reg::SerializeRegFile(tree);
  const reg::RegParseResult again = reg::ParseRegFile(written);
  Require(again.tree.has_value());
  Require(SameKeys(tree, *again.tree));
  // Comparing bytes as well catches a writer whose output is not stable, even when the keys and
  // values match.
  Require(reg::SerializeRegFile(*again.tree) == written);
}

// The name is read first, then the byte that picks the kind, then the data. Changing this order
// changes what each saved input means.
reg::RegValue ValueFrom(InputReader& reader) {
  reg::RegValue value;
  value.name = reader.Text();
  switch (reader.Byte() % 4) {
    case 0:
      value.type = reg::kRegSz;
      value.data = reg::RegStringData(reader.Text());
      break;
    case 1:
      value.type = reg::kRegDword;
      value.data = reg::RegDwordData(reader.Uint32());
      break;
    case 2:
      value.type = reg::kRegBinary;
      value.data = reader.Bytes();
      break;
    default:
      // Any type with any data, as a file written elsewhere may hold.
      value.type = reader.Uint32();
      value.data = reader.Bytes();
      break;
  }
  return value;
}

}  // namespace

void RunRegFileInput(std::span<const std::uint8_t> input) {
  const reg::RegParseResult parsed = reg::ParseRegFile(input);
  if (!parsed.tree) {
    // A refusal must say where and why: lines count from 1 and the reason may not be empty.
    Require(parsed.problem.line >= 1 && !parsed.problem.reason.empty());
    return;
  }
  RequireReadsBack(*parsed.tree);
}

void RunRegWriterInput(std::span<const std::uint8_t> input) {
  // As the settings store keeps them: keys under the user's hive, each change checked first.
  reg::RegTree tree;
  // Even empty input leaves this root key in the tree. It holds no values, so the comparison of
  // written keys passes over it.
  tree.Create(kUserHive);
  InputReader reader(input);
  while (!reader.Empty()) {
    const std::u16string path = std::u16string(kUserHive) + u'\\' + reader.Text();
    const std::uint8_t action = reader.Byte();
    // The path and the action byte are already consumed here, so skipping moves on to the next
    // step of the input.
    if (!reg::IsValidKeyPath(path)) continue;
    if (action % 8 == 0) {
      tree.Erase(path);
      continue;
    }
    reg::RegKey& key = tree.Create(path);
    // Actions divisible by 8 were handled as erasures, so 4 creates a key with no values, while 7
    // gives it up to three.
    for (int values = action % 4; values > 0; --values) {
      reg::RegValue value = ValueFrom(reader);
      if (reg::IsValidValueName(value.name)) key.SetValue(std::move(value));
    }
  }
  RequireReadsBack(tree);
}

std::span<const FuzzTarget> PlatformFuzzTargets() {
  static constexpr FuzzTarget kTargets[] = {{"fuzz_reg_file", RunRegFileInput},
                                            {"fuzz_reg_writer", RunRegWriterInput}};
  // The table is static, so the returned span stays valid after the call.
  return kTargets;
}

}  // namespace stampwise::testing

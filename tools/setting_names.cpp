// setting-names: the names of every stored setting, read from the program's own value tables,
// for the shell completions and the user guide's table.
// Usage: setting-names names   one "GROUP\NAME" a line
//        setting-names tbl     rows "GROUP@NAME@VALUES" for a tbl table of the user guide, the
//                              values as a text block, which tbl wraps
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "model/choice_lists.h"
#include "model/records.h"
#include "model/stored_values.h"
#include "platform/text.h"

namespace stampwise {
namespace {

constexpr std::u16string_view kGroupPrefix = u"\\Software\\Stampwise\\";

std::string GroupName(std::u16string_view key) {
  return ToUtf8(std::u16string(key.substr(kGroupPrefix.size())));
}

// What the value takes, as --set writes it.
template <class Record>
std::string Values(const StoredValue<Record>& value) {
  if (value.codes != CodeList::None) {
    std::string codes;
    for (const ChoiceEntry& entry : *CodesOf(value.codes)) {
      codes += (codes.empty() ? "a code: " : ", ") + std::to_string(entry.code);
    }
    return codes;
  }
  return std::visit(
      [](auto field) -> std::string {
        using Field = std::remove_cvref_t<decltype(FieldOf(std::declval<const Record&>(), field))>;
        if constexpr (std::is_same_v<Field, TCheckBoxState>) {
          return "0 unchecked, 1 checked, 2 grey";
        } else if constexpr (std::is_same_v<Field, bool>) {
          return "0 or 1";
        } else if constexpr (std::is_same_v<Field, TDateTime>) {
          return "a date, YYYY-MM-DD HH:MM:SS";
        } else if constexpr (std::is_same_v<Field, std::u16string>) {
          return "a text";
        } else {
          return "a whole number";
        }
      },
      value.field);
}

template <class Record>
void Print(std::u16string_view key, std::span<const StoredValue<Record>> table, bool rows) {
  const std::string group = GroupName(key);
  for (const auto& value : table) {
    const std::string name = ToUtf8(std::u16string(value.name));
    if (rows) {
      std::printf("%s@%s@T{\n%s\nT}\n", group.c_str(), name.c_str(), Values(value).c_str());
    } else {
      std::printf("%s\\%s\n", group.c_str(), name.c_str());
    }
  }
}

}  // namespace
}  // namespace stampwise

int main(int argc, char** argv) {
  using namespace stampwise;
  const std::string_view mode = argc == 2 ? argv[1] : "";
  if (mode != "names" && mode != "tbl") {
    std::fprintf(stderr, "usage: setting-names names|tbl\n");
    return 2;
  }
  const bool rows = mode == "tbl";
  Print(kFileKey, FileValues(), rows);
  Print(kFileKey, FileFilterValues(), rows);
  Print(kFolderKey, FolderValues(), rows);
  Print(kFolderKey, FolderFilterValues(), rows);
  Print(kGlobalKey, SettingsValues(), rows);
  return 0;
}

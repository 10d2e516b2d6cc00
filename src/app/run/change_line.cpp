#include "app/run/change_line.h"

#include <array>
#include <cstdint>

#include "model/stored_listing.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace stampwise::run {

namespace {

constexpr std::string_view kArrow = " \xe2\x86\x92 ";  // U+2192

struct AttributeWord {
  std::uint32_t bit;
  std::string_view word;
};
constexpr std::array<AttributeWord, 6> kAttributeWords = {{
    {platform::kAttrReadOnly, "read-only"},
    {platform::kAttrHidden, "hidden"},
    {platform::kAttrArchive, "archive"},
    {platform::kAttrSystem, "system"},
    {platform::kAttrCompressed, "compressed"},
    {platform::kAttrNotContentIndexed, "not-indexed"},
}};

class LineBuilder {
 public:
  void Add(std::string_view what, const std::string& old_text, const std::string& new_text) {
    if (old_text == new_text) return;
    line_ += (line_.empty() ? "" : ", ") + std::string(what) + " " + old_text +
             std::string(kArrow) + new_text;
  }
  [[nodiscard]] const std::string& Text() const { return line_; }

 private:
  std::string line_;
};

std::string Stamp(TDateTime value) { return ToUtf8(StoredDateText(value)); }

std::string YesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

std::optional<std::string> ChangeLine(const std::string& name, const TLogValues& old_values,
                                      const TLogValues& new_values) {
  LineBuilder changes;
  changes.Add("name", platform::PathToNative(platform::NamePart(old_values.FullName)),
              platform::PathToNative(platform::NamePart(new_values.FullName)));
  for (const AttributeWord& attribute : kAttributeWords) {
    changes.Add(attribute.word, YesNo((old_values.Attributes & attribute.bit) != 0),
                YesNo((new_values.Attributes & attribute.bit) != 0));
  }
  changes.Add("created", Stamp(old_values.CreatedDT), Stamp(new_values.CreatedDT));
  changes.Add("modified", Stamp(old_values.ModifiedDT), Stamp(new_values.ModifiedDT));
  changes.Add("accessed", Stamp(old_values.AccessedDT), Stamp(new_values.AccessedDT));
  if (old_values.PhotoDT && new_values.PhotoDT) {
    changes.Add("photo date", Stamp(*old_values.PhotoDT), Stamp(*new_values.PhotoDT));
  }
  if (changes.Text().empty()) return std::nullopt;
  return name + "  " + changes.Text();
}

std::string ShownPath(const std::u16string& full_name, const std::u16string& working_folder) {
  if (!working_folder.empty() && full_name + platform::PathDelimiter() == working_folder) {
    return ".";
  }
  if (!working_folder.empty() && full_name.size() > working_folder.size() &&
      full_name.starts_with(working_folder)) {
    return platform::PathToNative(full_name.substr(working_folder.size()));
  }
  return platform::PathToNative(full_name);
}

}  // namespace stampwise::run

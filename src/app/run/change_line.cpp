#include "app/run/change_line.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "model/stored_listing.h"
#include "platform/file_system.h"
#include "platform/path_split.h"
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

// The parts in one step: the line grows once, not once a part.
void AppendAll(std::string& line, std::initializer_list<std::string_view> parts) {
  std::size_t size = line.size();
  for (const std::string_view part : parts) size += part.size();
  std::size_t at = line.size();
  line.resize(size);
  for (const std::string_view part : parts) {
    part.copy(line.data() + at, part.size());
    at += part.size();
  }
}

// Whether two stretches of a path are the same units, compared as bytes.
bool SameUnits(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// Puts the changes at the end of a line, after what it held.
class LineBuilder {
 public:
  explicit LineBuilder(std::string& line) : line_(line), start_(line.size()) {}

  // Each shown as its text: the same text is no change.
  void Add(std::string_view what, std::string_view old_text, std::string_view new_text) {
    if (old_text == new_text) return;
    AppendAll(line_, {line_.size() != start_ ? ", " : "", what, " ", old_text, kArrow, new_text});
  }
  void AddName(std::u16string_view old_name, std::u16string_view new_name) {
    if (old_name != new_name) {
      Add("name", platform::PathToNative(old_name), platform::PathToNative(new_name));
    }
  }
  void AddFlag(std::string_view what, bool old_value, bool new_value) {
    Add(what, YesNo(old_value), YesNo(new_value));
  }
  // A stamp is shown to the second: one that stays in its second shows no change.
  void AddStamp(std::string_view what, TDateTime old_value, TDateTime new_value) {
    if (old_value != new_value && WholeSeconds(old_value) != WholeSeconds(new_value)) {
      const StoredDateChars old_text = Stamp(old_value);
      const StoredDateChars new_text = Stamp(new_value);
      Add(what, old_text.View(), new_text.View());
    }
  }
  [[nodiscard]] bool Added() const { return line_.size() != start_; }

 private:
  static std::string_view YesNo(bool value) { return value ? "yes" : "no"; }
  // A run shows the same few values item after item (an entered one, the stamps of one copy):
  // the texts of the last few are kept, on each thread.
  static StoredDateChars Stamp(TDateTime value) {
    struct Kept {
      bool used = false;
      std::uint64_t value = 0;  // the bits, so that every value, NaN too, is only itself
      StoredDateChars text;
    };
    thread_local std::array<Kept, 4> kept;
    thread_local std::size_t next = 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (const Kept& entry : kept) {
      if (entry.used && entry.value == bits) return entry.text;
    }
    Kept& entry = kept[next];
    next = (next + 1) % kept.size();
    entry = {true, bits, StoredDateUtf8Chars(value)};
    return entry.text;
  }
  // The seconds since year one that the stamp's text shows.
  static std::int64_t WholeSeconds(TDateTime value) {
    constexpr std::int64_t kMsPerSecond = 1000;
    const std::int64_t ms = ToMilliseconds(value);
    return ms >= 0 ? ms / kMsPerSecond : -((kMsPerSecond - 1 - ms) / kMsPerSecond);
  }

  std::string& line_;
  std::size_t start_;
};

std::u16string_view NameOf(std::u16string_view path) {
  return path.substr(platform::DirectoryLength(path));
}

}  // namespace

bool AppendChangedValues(std::string& line, const TLogValues& old_values,
                         const TLogValues& new_values) {
  LineBuilder changes(line);
  changes.AddName(NameOf(old_values.FullName), NameOf(new_values.FullName));
  for (const AttributeWord& attribute : kAttributeWords) {
    changes.AddFlag(attribute.word, (old_values.Attributes & attribute.bit) != 0,
                    (new_values.Attributes & attribute.bit) != 0);
  }
  changes.AddStamp("created", old_values.CreatedDT, new_values.CreatedDT);
  changes.AddStamp("modified", old_values.ModifiedDT, new_values.ModifiedDT);
  changes.AddStamp("accessed", old_values.AccessedDT, new_values.AccessedDT);
  if (old_values.PhotoDT && new_values.PhotoDT) {
    changes.AddStamp("photo date", *old_values.PhotoDT, *new_values.PhotoDT);
  }
  return changes.Added();
}

std::string ShownPaths::Of(const std::u16string& full_name) {
  std::string shown;
  AppendTo(shown, full_name);
  return shown;
}

void ShownPaths::AppendTo(std::string& line, const std::u16string& full_name) {
  std::u16string_view path = full_name;
  if (!working_folder_.empty()) {
    // The working folder itself.
    const std::u16string_view working_folder = working_folder_;
    if (working_folder.size() == full_name.size() + 1 &&
        SameUnits(working_folder.substr(0, full_name.size()), full_name) &&
        working_folder.back() == platform::PathDelimiter()) {
      line += '.';
      return;
    }
    if (full_name.size() > working_folder.size() &&
        SameUnits(path.substr(0, working_folder.size()), working_folder)) {
      path.remove_prefix(working_folder.size());
    }
  }
  // A delimiter ends a whole character: the two parts convert apart.
  const std::size_t folder_length = platform::DirectoryLength(path);
  const std::u16string_view folder = path.substr(0, folder_length);
  if (!SameUnits(folder, folder_)) {
    folder_ = folder;
    folder_shown_ = platform::PathToNative(folder);
  }
  line += folder_shown_;
  line += platform::PathToNative(path.substr(folder_length));
}

}  // namespace stampwise::run

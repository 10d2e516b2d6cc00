/*
 * Walks the stored settings and prints each one with the values it accepts beneath it: the entries
 * of its choice list if CodesOf finds one, otherwise the general description from KindText.
 */
#include "app/run/settings_listing.h"

#include <string>

#include "model/choice_lists.h"
#include "model/stored_listing.h"
#include "photo/photo_format.h"
#include "platform/text.h"
#include "shell/global_data.h"

namespace stampwise::run {

namespace {

constexpr std::string_view kIndent = "    ";

std::string_view KindText(StoredKind kind) {
  switch (kind) {
    case StoredKind::TriState: return "0 clear, 1 set, 2 leave unchanged (filters: 2 not tested)";
    case StoredKind::Flag: return "0 or 1";
    case StoredKind::Integer: return "a whole number";
    case StoredKind::Date: return "a date and time, YYYY-MM-DD HH:MM:SS";
    case StoredKind::Text: return "a text";
  }
  // Reached only by a value outside the cases above; the line printed for it then holds the indent
  // alone.
  return {};
}

}  // namespace

void PrintSettings(std::ostream& out, const TData& data) {
  for (const StoredSetting& setting : ListStoredSettings(data.Settings, data.Folders, data.Files)) {
    out << ToUtf8(setting.path) << '=' << ToUtf8(setting.value) << '\n';
    const ChoiceList* codes = CodesOf(setting.codes);
    if (codes == nullptr) {
      out << kIndent << KindText(setting.kind) << '\n';
      continue;
    }
    for (const ChoiceEntry& entry : *codes) {
      std::string code = std::to_string(entry.code);
      // Pads the code to four characters but keeps at least one space before the text: "7" gets
      // three spaces and is 4 wide, "1234" gets one and is 5 wide.
      code.resize(std::max<std::size_t>(code.size() + 1, 4), ' ');
      out << kIndent << code << ToUtf8(entry.text) << '\n';
      // The photo date's text names JPEG alone, so the files it covers follow it.
      if (setting.codes == CodeList::FileDateSource &&
          entry.code == CodeOf(DateSource::JpegPhoto)) {
        out << kIndent << kIndent << "the photo date of " << PhotoExtensionList() << " files\n";
      }
    }
  }
}

}  // namespace stampwise::run

/*
 * Supplies the program's message texts, taking each from the loaded language file when it has the
 * key and from the built-in English catalog otherwise. LookupMessage does this for one key at the
 * time of the call, while KeepMessageTexts does it for a fixed set of keys and stores the results
 * in one shared MessageTexts, which Messages returns. The language file should therefore be set
 * before the first call of Messages: texts kept earlier stay as they are until KeepMessageTexts
 * runs again.
 */
#include "lang/messages.h"

#include <array>
#include <optional>

#include "lang/language_file.h"

namespace stampwise {

namespace {

// The English default of each key. The first 44 rows, up to MSG_GLUnitMBytes, have no row in
// kKeptTexts and are reached by key or through MessageCatalog; the other 52 are also kept as
// fields. The size is written by hand: a row too many does not compile, but a row too few does and
// leaves an empty entry at the end, so change the number together with the rows.
constexpr std::array<MessageDefault, 96> kCatalog = {{
    {u"MSG_GLNoChanges", u"No changes"},
    {u"MSG_FICreatedGUI", u"Created value from File tab"},
    {u"MSG_FIModifiedGUI", u"Modified value from File tab"},
    {u"MSG_FIAccessedGUI", u"Accessed value from File tab"},
    {u"MSG_FIPhotoGUI", u"Picture value from Photo tab"},
    {u"MSG_FICreatedFile", u"Created date and time from file"},
    {u"MSG_FIModifiedFile", u"Modified date and time from file"},
    {u"MSG_FIAccessedFile", u"Accessed date and time from file"},
    {u"MSG_FIPhotoFile", u"Picture date and time from JPEG"},
    {u"MSG_GLNameDateGUI", u"Date and time from the file name"},
    {u"MSG_GLOffsetGUI", u"Add/Subtract offset values"},
    {u"MSG_GLRandomizeGUI", u"Randomize date and time"},
    {u"MSG_FOCreatedGUI", u"Created value from Folder tab"},
    {u"MSG_FOModifiedGUI", u"Modified value from Folder tab"},
    {u"MSG_FOAccessedGUI", u"Accessed value from Folder tab"},
    {u"MSG_FOCreatedFolder", u"Created date and time from folder"},
    {u"MSG_FOModifiedFolder", u"Modified date and time from folder"},
    {u"MSG_FOAccessedFolder", u"Accessed date and time from folder"},
    {u"MSG_FONewestFile", u"Redate with newest file"},
    {u"MSG_FOOldestFile", u"Redate with oldest file"},
    {u"MSG_GLNameUpper", u"Name UPPERCASE"},
    {u"MSG_GLExtUpper", u"Extension UPPERCASE"},
    {u"MSG_GLNameExtUpper", u"Name and extension UPPERCASE"},
    {u"MSG_GLNameLower", u"Name LOWERCASE"},
    {u"MSG_GLExtLower", u"Extension LOWERCASE"},
    {u"MSG_GLNameExtLower", u"Name and extension LOWERCASE"},
    {u"MSG_GLNameCapitalize", u"Name CAPITALIZATION"},
    {u"MSG_GLExtCapitalize", u"Extension CAPITALIZATION"},
    {u"MSG_GLNameExtCapitalize", u"Name and extension CAPITALIZATION"},
    {u"MSG_GLCreatedBetween", u"Created between"},
    {u"MSG_GLCreatedBefore", u"Created before"},
    {u"MSG_GLCreatedAfter", u"Created after"},
    {u"MSG_GLModifiedBetween", u"Modified between"},
    {u"MSG_GLModifiedBefore", u"Modified before"},
    {u"MSG_GLModifiedAfter", u"Modified after"},
    {u"MSG_GLAccessedBetween", u"Accessed between"},
    {u"MSG_GLAccessedBefore", u"Accessed before"},
    {u"MSG_GLAccessedAfter", u"Accessed after"},
    {u"MSG_GLSizeBetween", u"Size between"},
    {u"MSG_GLSizeSmaller", u"Size smaller"},
    {u"MSG_GLSizeGreater", u"Size greater"},
    {u"MSG_GLUnitBytes", u"Bytes"},
    {u"MSG_GLUnitKBytes", u"KBytes"},
    {u"MSG_GLUnitMBytes", u"MBytes"},
    {u"MSG_GLListItem", u"New item..."},
    {u"MSG_GLButOkWarning", u"Do you really want to apply the changes ?"},
    {u"MSG_GLLaunchHint", u"Please right-click on files, folders or drives."},
    {u"MSG_GLRightClickHint", u"Right-click for advanced options"},
    {u"MSG_GLToggleHint", u"Toggle between Basic and Advanced Mode"},
    {u"MSG_GLCreatedKeptHint",
     u"This volume keeps no created time that can be set: Stampwise stores it in user.DOSATTRIB "
     u"for Samba and Wine, while stat and file managers go on showing the real birth time."},
    {u"MSG_GLDetailedHint", u"Can be enabled/disabled at any time during processing."},
    {u"MSG_GLByteSizeHint", u"Bytes"},
    {u"MSG_GLKbyteSizeHint", u"KB"},
    {u"MSG_GLMbyteSizeHint", u"MB"},
    {u"MSG_GLGbyteSizeHint", u"GB"},
    {u"MSG_GLLogProgress", u"%d files processed / %d folders processed"},
    {u"MSG_GLLogCurrent", u"%s processed"},
    {u"MSG_GLSimulation", u" - SIMULATION"},
    {u"MSG_GLShellNoData", u"No data received from Windows Explorer"},
    {u"MSG_GLDateMinMax", u"Date and time : Min value > Max value"},
    {u"MSG_GLNumerical", u"Please enter a numerical value"},
    {u"MSG_GLSizeMinMax", u"Size : Please check min and max values"},
    {u"MSG_GLLogStart", u"Processing started:"},
    {u"MSG_GLLogEnd", u"Processing ended:"},
    {u"MSG_GLLogFail", u"failed"},
    {u"MSG_GLLogSummary", u"Procesing summary:"},
    {u"MSG_GLLogAborted", u"( Aborted by user )"},
    {u"MSG_GLLogFIAnalyse", u"file(s) analysed"},
    {u"MSG_GLLogFIExclude", u"file(s) excluded"},
    {u"MSG_GLLogFIModify", u"file(s) modified"},
    {u"MSG_GLLogFIFail", u"file(s) failed"},
    {u"MSG_GLLogFOAnalyse", u"folder(s) analysed"},
    {u"MSG_GLLogFOExclude", u"folder(s) excluded"},
    {u"MSG_GLLogFOModify", u"folder(s) modified"},
    {u"MSG_GLLogFOFail", u"folder(s) failed"},
    {u"MSG_GLLogSelected", u"Selected files and folders"},
    {u"MSG_GLLogName", u"Report"},
    {u"MSG_GLLogHeaderName", u"Name"},
    {u"MSG_GLLogHeaderFolder", u"Folder"},
    {u"MSG_GLLogNameSummary", u"SW Summary"},
    {u"MSG_GLLogNameFISuccess", u"SW File Success"},
    {u"MSG_GLLogNameFIFailure", u"SW File Failure"},
    {u"MSG_GLLogNameFOSuccess", u"SW Folder Success"},
    {u"MSG_GLLogNameFOFailure", u"SW Folder Failure"},
    {u"MSG_GLLogInfo", u"The following reports were generated:"},
    {u"MSG_GLLogInfoDir", u"in folder"},
    {u"MSG_FODefaultHint", u"Configure options to be applied on folders"},
    {u"MSG_FOSelectionHint", u"%d folders are selected"},
    {u"MSG_FOCopyDateTimeHint", u"Paste date and time values from File Properties"},
    {u"MSG_FOCopyAttributeHint", u"Paste attributes and name case from File Properties"},
    {u"MSG_FOExcludeAll", u"Exception list : Impossible to exclude all folders"},
    {u"MSG_FIDefaultHint", u"Configure options to be applied on files"},
    {u"MSG_FISelectionHint", u"%d files are selected"},
    {u"MSG_FICopyDateTimeHint", u"Paste date and time values from Folder Properties"},
    {u"MSG_FICopyAttributeHint", u"Paste attributes and name case from Folder Properties"},
    {u"MSG_FIExcludeAll", u"Exception list : Impossible to exclude all files"},
}};

// Ties a key to the MessageTexts field that holds its text. The pointer to member lets one loop
// fill all listed fields instead of an assignment for each.
struct KeptText {
  std::u16string_view key;
  std::u16string MessageTexts::*member;
};

// A new kept text needs a row here, a field in MessageTexts and a row in kCatalog; without the
// catalog row its default is empty. The size must equal the number of rows: a missing row would
// leave a null member pointer, which KeepMessageTexts would then write through. Key and field are
// paired by hand, so a row naming the wrong field compiles and puts the text in the wrong place.
constexpr std::array<KeptText, 52> kKeptTexts = {{
    {u"MSG_GLListItem", &MessageTexts::MSG_GLListItem},
    {u"MSG_GLButOkWarning", &MessageTexts::MSG_GLButOkWarning},
    {u"MSG_GLLaunchHint", &MessageTexts::MSG_GLLaunchHint},
    {u"MSG_GLRightClickHint", &MessageTexts::MSG_GLRightClickHint},
    {u"MSG_GLToggleHint", &MessageTexts::MSG_GLToggleHint},
    {u"MSG_GLCreatedKeptHint", &MessageTexts::MSG_GLCreatedKeptHint},
    {u"MSG_GLDetailedHint", &MessageTexts::MSG_GLDetailedHint},
    {u"MSG_GLByteSizeHint", &MessageTexts::MSG_GLByteSizeHint},
    {u"MSG_GLKbyteSizeHint", &MessageTexts::MSG_GLKbyteSizeHint},
    {u"MSG_GLMbyteSizeHint", &MessageTexts::MSG_GLMbyteSizeHint},
    {u"MSG_GLGbyteSizeHint", &MessageTexts::MSG_GLGbyteSizeHint},
    {u"MSG_GLLogProgress", &MessageTexts::MSG_GLLogProgress},
    {u"MSG_GLLogCurrent", &MessageTexts::MSG_GLLogCurrent},
    {u"MSG_GLSimulation", &MessageTexts::MSG_GLSimulation},
    {u"MSG_GLShellNoData", &MessageTexts::MSG_GLShellNoData},
    {u"MSG_GLDateMinMax", &MessageTexts::MSG_GLDateMinMax},
    {u"MSG_GLNumerical", &MessageTexts::MSG_GLNumerical},
    {u"MSG_GLSizeMinMax", &MessageTexts::MSG_GLSizeMinMax},
    {u"MSG_GLLogStart", &MessageTexts::MSG_GLLogStart},
    {u"MSG_GLLogEnd", &MessageTexts::MSG_GLLogEnd},
    {u"MSG_GLLogFail", &MessageTexts::MSG_GLLogFail},
    {u"MSG_GLLogSummary", &MessageTexts::MSG_GLLogSummary},
    {u"MSG_GLLogAborted", &MessageTexts::MSG_GLLogAborted},
    {u"MSG_GLLogFIAnalyse", &MessageTexts::MSG_GLLogFIAnalyse},
    {u"MSG_GLLogFIExclude", &MessageTexts::MSG_GLLogFIExclude},
    {u"MSG_GLLogFIModify", &MessageTexts::MSG_GLLogFIModify},
    {u"MSG_GLLogFIFail", &MessageTexts::MSG_GLLogFIFail},
    {u"MSG_GLLogFOAnalyse", &MessageTexts::MSG_GLLogFOAnalyse},
    {u"MSG_GLLogFOExclude", &MessageTexts::MSG_GLLogFOExclude},
    {u"MSG_GLLogFOModify", &MessageTexts::MSG_GLLogFOModify},
    {u"MSG_GLLogFOFail", &MessageTexts::MSG_GLLogFOFail},
    {u"MSG_GLLogSelected", &MessageTexts::MSG_GLLogSelected},
    {u"MSG_GLLogName", &MessageTexts::MSG_GLLogName},
    {u"MSG_GLLogHeaderName", &MessageTexts::MSG_GLLogHeaderName},
    {u"MSG_GLLogHeaderFolder", &MessageTexts::MSG_GLLogHeaderFolder},
    {u"MSG_GLLogNameSummary", &MessageTexts::MSG_GLLogNameSummary},
    {u"MSG_GLLogNameFISuccess", &MessageTexts::MSG_GLLogNameFISuccess},
    {u"MSG_GLLogNameFIFailure", &MessageTexts::MSG_GLLogNameFIFailure},
    {u"MSG_GLLogNameFOSuccess", &MessageTexts::MSG_GLLogNameFOSuccess},
    {u"MSG_GLLogNameFOFailure", &MessageTexts::MSG_GLLogNameFOFailure},
    {u"MSG_GLLogInfo", &MessageTexts::MSG_GLLogInfo},
    {u"MSG_GLLogInfoDir", &MessageTexts::MSG_GLLogInfoDir},
    {u"MSG_FODefaultHint", &MessageTexts::MSG_FODefaultHint},
    {u"MSG_FOSelectionHint", &MessageTexts::MSG_FOSelectionHint},
    {u"MSG_FOCopyDateTimeHint", &MessageTexts::MSG_FOCopyDateTimeHint},
    {u"MSG_FOCopyAttributeHint", &MessageTexts::MSG_FOCopyAttributeHint},
    {u"MSG_FOExcludeAll", &MessageTexts::MSG_FOExcludeAll},
    {u"MSG_FIDefaultHint", &MessageTexts::MSG_FIDefaultHint},
    {u"MSG_FISelectionHint", &MessageTexts::MSG_FISelectionHint},
    {u"MSG_FICopyDateTimeHint", &MessageTexts::MSG_FICopyDateTimeHint},
    {u"MSG_FICopyAttributeHint", &MessageTexts::MSG_FICopyAttributeHint},
    {u"MSG_FIExcludeAll", &MessageTexts::MSG_FIExcludeAll},
}};

// The document compares section names without regard to case, so [misc] in a file serves as well.
constexpr std::u16string_view kMessageSection = u"Misc";
// Stands for a line break inside a value. The parser ends a value at the end of its line, so a
// value from the file cannot contain a real one.
constexpr std::u16string_view kLineBreakMark = u"*|*";

// Empty until KeepMessageTexts first runs, which is how Messages knows that it still has to fill
// it.
std::optional<MessageTexts>& KeptTexts() {
  static std::optional<MessageTexts> texts;
  return texts;
}

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run and costs no copy.
std::span<const MessageDefault> MessageCatalog() { return kCatalog; }

// Keys must match exactly here, letter case included, unlike keys in the language file. An unknown
// key gives an empty view, which cannot be told from an entry with empty text. The view returned
// for a known key points to a string literal and may be kept.
std::u16string_view DefaultMessageText(std::u16string_view key) {
  for (const MessageDefault& entry : kCatalog) {
    if (entry.key == key) return entry.text;
  }
  return {};
}

// The given default is returned unchanged when no file is set or the file lacks the key; line
// break marks are replaced only in text from the file. A default that needs a line break must
// therefore contain the real characters.
std::u16string LookupMessage(std::u16string_view default_text, std::u16string_view key) {
  const LanguageDocument* file = LanguageFile();
  if (file == nullptr) return std::u16string(default_text);
  std::optional<std::u16string> value = file->Value(kMessageSection, key);
  // Tests for a missing key, not for empty text: a line "MSG_GLLogInfo=" replaces the default with
  // nothing.
  if (!value) return std::u16string(default_text);
  std::u16string text;
  // A view into value, which must stay alive and unchanged until the last append.
  std::u16string_view rest = *value;
  // Each mark is searched for in what is left after the previous one, so positions count from the
  // start of rest. For "One*|*Two" the mark is found at 3: "One" and CR LF are appended, 6
  // characters are dropped, and "Two" is left for the final append. Two marks in a row give an
  // empty line, and a value without marks skips the loop and is copied whole.
  for (std::size_t mark = rest.find(kLineBreakMark); mark != std::u16string_view::npos;
       mark = rest.find(kLineBreakMark)) {
    text.append(rest.substr(0, mark)).append(u"\r\n");
    rest.remove_prefix(mark + kLineBreakMark.size());
  }
  return text.append(rest);
}

// A key missing from the catalog is still looked up in the file; only when that fails too is the
// result empty.
std::u16string LookupMessage(std::u16string_view key) {
  return LookupMessage(DefaultMessageText(key), key);
}

// Builds the full set in a local object and moves it in at the end, so a failure during the
// lookups leaves the earlier texts in place. It may be called again after SetLanguageFile. A
// reference from Messages then shows the new texts, but views or character pointers taken from the
// old strings must no longer be used.
void KeepMessageTexts() {
  MessageTexts texts;
  // Goes through the lookup by key, so each field gets the file's text or the catalog's default. A
  // MessageTexts field without a row in kKeptTexts is not touched here.
  for (const KeptText& kept : kKeptTexts) texts.*kept.member = LookupMessage(kept.key);
  KeptTexts() = std::move(texts);
}

// Fills the texts on the first call if nobody has done so, which makes the dereference below
// valid. Later calls return the same object without consulting the language file, so they are
// cheap but do not notice a file set in the meantime.
const MessageTexts& Messages() {
  if (!KeptTexts()) KeepMessageTexts();
  return *KeptTexts();
}

}  // namespace stampwise

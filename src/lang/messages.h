#pragma once
// Message texts: looked up by their "MSG_" key in section "Misc" of the language file, each with
// an English default used when the file or the key is missing.
#include <span>
#include <string>
#include <string_view>

namespace stampwise {

struct MessageDefault {
  std::u16string_view key;
  std::u16string_view text;
};

// Every message key of the program with its English default: the choice-list texts first.
std::span<const MessageDefault> MessageCatalog();
// The English default of a catalogued key; empty for any other key.
std::u16string_view DefaultMessageText(std::u16string_view key);

// The file's text for key (with every "*|*" turned into a line break), else default_text.
std::u16string LookupMessage(std::u16string_view default_text, std::u16string_view key);
// The same with the catalogued default.
std::u16string LookupMessage(std::u16string_view key);

// The texts looked up once at start-up and kept for the whole run.
struct MessageTexts {
  std::u16string MSG_GLListItem;
  std::u16string MSG_GLButOkWarning;
  std::u16string MSG_GLLaunchHint;
  std::u16string MSG_GLRightClickHint;
  std::u16string MSG_GLToggleHint;
  std::u16string MSG_GLCreatedKeptHint;
  std::u16string MSG_GLDetailedHint;
  std::u16string MSG_GLByteSizeHint;
  std::u16string MSG_GLKbyteSizeHint;
  std::u16string MSG_GLMbyteSizeHint;
  std::u16string MSG_GLGbyteSizeHint;
  std::u16string MSG_GLLogProgress;
  std::u16string MSG_GLLogCurrent;
  std::u16string MSG_GLSimulation;
  std::u16string MSG_GLShellNoData;
  std::u16string MSG_GLDateMinMax;
  std::u16string MSG_GLNumerical;
  std::u16string MSG_GLSizeMinMax;
  std::u16string MSG_GLLogStart;
  std::u16string MSG_GLLogEnd;
  std::u16string MSG_GLLogFail;
  std::u16string MSG_GLLogSummary;
  std::u16string MSG_GLLogAborted;
  std::u16string MSG_GLLogFIAnalyse;
  std::u16string MSG_GLLogFIExclude;
  std::u16string MSG_GLLogFIModify;
  std::u16string MSG_GLLogFIFail;
  std::u16string MSG_GLLogFOAnalyse;
  std::u16string MSG_GLLogFOExclude;
  std::u16string MSG_GLLogFOModify;
  std::u16string MSG_GLLogFOFail;
  std::u16string MSG_GLLogSelected;
  std::u16string MSG_GLLogName;
  std::u16string MSG_GLLogHeaderName;
  std::u16string MSG_GLLogHeaderFolder;
  std::u16string MSG_GLLogNameSummary;
  std::u16string MSG_GLLogNameFISuccess;
  std::u16string MSG_GLLogNameFIFailure;
  std::u16string MSG_GLLogNameFOSuccess;
  std::u16string MSG_GLLogNameFOFailure;
  std::u16string MSG_GLLogInfo;
  std::u16string MSG_GLLogInfoDir;
  std::u16string MSG_FODefaultHint;
  std::u16string MSG_FOSelectionHint;
  std::u16string MSG_FOCopyDateTimeHint;
  std::u16string MSG_FOCopyAttributeHint;
  std::u16string MSG_FOExcludeAll;
  std::u16string MSG_FIDefaultHint;
  std::u16string MSG_FISelectionHint;
  std::u16string MSG_FICopyDateTimeHint;
  std::u16string MSG_FICopyAttributeHint;
  std::u16string MSG_FIExcludeAll;
};

// Looks every text up again from the loaded language file (start-up does this once).
void KeepMessageTexts();
// The kept texts; looked up on first use when start-up has not done it yet.
const MessageTexts& Messages();

}  // namespace stampwise

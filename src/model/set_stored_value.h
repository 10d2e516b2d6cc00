#pragma once
// Sets one setting by the name it is stored under, for tools that override stored settings.
#include <string>
#include <string_view>

#include "model/records.h"

namespace stampwise {

// assignment: "File Settings\Hidden=1", "Folder Settings\!DT=1", "Global Settings\PosMN=10,20,0,0",
// "File Settings\CreatedValue=2024-05-01 12:30:00", "File Settings\List\List0=*.tmp" (the next
// position appends a pattern). Flags are 0 or 1, tri-states 0 to 2, integers decimal (codes of
// their choice list), dates "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD", texts as they stand.
// Group and value names compare without regard to letter case, and may begin with
// "\Software\Stampwise\". Returns false with a message for an unknown name or a bad value, and
// then changes nothing.
bool SetStoredValue(std::u16string_view assignment, TSettings& settings, TFolder& folders,
                    TFile& files, std::u16string& error);

}  // namespace stampwise

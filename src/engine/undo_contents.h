#pragma once
// A file's recorded byte changes taken back, the last first: checked against the bytes the file
// holds now, and written back in the run's own way (in place, one write for one stretch and the
// recovery journal for several; the journal too where the length changed).
#include <vector>

#include "engine/contents_edit.h"
#include "platform/file.h"
#include "platform/status.h"

namespace stampwise {

// ChangedSinceRun when the file holds, where an edit lies, neither what the run wrote nor what
// was there before.
[[nodiscard]] platform::Status CheckContents(const platform::File& file,
                                             const std::vector<ContentsEdit>& edits);

// Puts the bytes the edits replaced back; checks as CheckContents first.
[[nodiscard]] platform::Status PutContentsBack(platform::File& file,
                                               const std::vector<ContentsEdit>& edits);

}  // namespace stampwise

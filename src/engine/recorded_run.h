#pragma once
// A run of either front end: a simulation as it is, a real run with its record, and an undo
// (itself recorded, so that it can be undone).
#include <string>

#include "engine/process.h"
#include "engine/undo.h"
#include "platform/status.h"

namespace stampwise {

// TProcess over the selection; a real run is recorded as it goes, and the record's name comes
// back (none for a simulation). A run whose record cannot be started (no state folder) still
// runs, and cannot be undone: the reason comes back. Once started, an entry that cannot be
// written fails its item unwritten.
[[nodiscard]] platform::Result<std::string> ExecuteRecordedRun(
    ProcessContext context, const std::u16string& program_version);

// Puts back the run recorded as record (ResolveRunName gives it); reports like a run. The undo's
// own record's name comes back (none for a simulation).
[[nodiscard]] platform::Result<std::string> ExecuteUndo(const std::string& record,
                                                        TCurrent& current, TRun& run, TLog& log,
                                                        ProcessObserver& observer,
                                                        const std::u16string& program_version);

}  // namespace stampwise

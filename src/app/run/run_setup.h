#pragma once
// Everything before a console run: the module start-up, the settings (as stored, read only, or
// the defaults with the named options), the command line's overrides, and the selection.
#include "app/run/options.h"

namespace stampwise {
class TData;
}

namespace stampwise::run {

// The settings a run with these options would take, without a selection. Throws UsageError for
// bad input; nothing has been changed on disk or in the store then.
TData& PrepareSettings(const RunOptions& options);

// The module start-up alone, for an undo: it takes no settings and no selection.
TData& PrepareUndo(const RunOptions& options);
// The settings and the selection.
TData& PrepareRun(const RunOptions& options);

}  // namespace stampwise::run

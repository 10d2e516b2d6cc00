#pragma once
// Everything before a console run: the module start-up, the selection, the settings as stored
// (read only), the preset from the selection and the command line's overrides.
#include "app/run/options.h"

namespace stampwise {
class TData;
}

namespace stampwise::run {

// Throws UsageError for bad input; nothing has been changed on disk or in the store then.
TData& PrepareRun(const RunOptions& options);

}  // namespace stampwise::run

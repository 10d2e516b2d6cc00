/*
 * Tells whether standard error goes to a terminal rather than to a file or pipe.
 */
#include "platform/console.h"

#include <unistd.h>

namespace stampwise::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace stampwise::platform

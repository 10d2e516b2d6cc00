/*
 * Asks the C runtime whether stderr is a character device, as a console is.
 */
#include "platform/console.h"

#include <io.h>
#include <stdio.h>

namespace stampwise::platform {

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace stampwise::platform

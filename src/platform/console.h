#pragma once
// What a console program needs to know about its standard streams.

namespace stampwise::platform {

// Whether standard error is a terminal (a progress line then makes sense).
bool StandardErrorIsTerminal();

}  // namespace stampwise::platform

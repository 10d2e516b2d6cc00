#pragma once
// The photo date of a JPEG file: read at the end of ReadInfo, written in the file procedure.
#include "engine/current.h"
#include "platform/file.h"
#include "platform/status.h"

namespace stampwise {

// Sets Photo and HasExif of a snapshot whose IsPhoto is true.
void ReadPhotoDate(TCurrent& current);
// Writes the computed photo date into file (the item, opened for writing); the reason when the
// write failed. A rewrite leaves file holding the new file.
[[nodiscard]] platform::Status WritePhotoDate(const TCurrent& current, const TFile& files,
                                              platform::File& file);

}  // namespace stampwise

#pragma once
// The photo date of a photo or video: read at the end of ReadInfo, written in the file procedure,
// for every format of the extension table (photo/photo_format.h).
#include "engine/current.h"
#include "engine/xmp_sidecars.h"
#include "platform/file.h"
#include "platform/status.h"

namespace stampwise {

// Sets Photo and HasExif of a snapshot whose IsPhoto is true. The JPEG rules hold for every
// format: the first present of DateTimeOriginal, DateTimeDigitized and DateTime decides, and
// sets HasExif; a video's date is its creation-date key's, else its movie header's.
void ReadPhotoDate(TCurrent& current);

// Writes the computed photo date into file (the item, opened for writing from its folder) and
// mirrors it into the photo's XMP sidecars that the ledger has not seen written in this run,
// recording them there; recorder (when given) is told of each sidecar's change before it is
// made. The reason when the write failed; the photo and its sidecars are then as they were. A
// JPEG rewrite leaves file holding the new file.
[[nodiscard]] platform::Status WritePhotoDate(const TCurrent& current, platform::File& file,
                                              SidecarLedger& sidecars,
                                              ItemRecorder* recorder = nullptr);

}  // namespace stampwise

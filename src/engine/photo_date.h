#pragma once
// The photo date of a photo or video: read at the end of ReadInfo, written in the file procedure,
// for every format of the extension table (photo/photo_format.h).
#include <cstdint>
#include <optional>

#include "engine/current.h"
#include "engine/xmp_sidecars.h"
#include "photo/patch_plan.h"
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

// A photo's patch made ready from the file as it was then: the spans to write in a file of size
// bytes, which it leaves new_length long (a JPEG whose packet grows is rewritten from its first
// changed byte to its end).
struct PlannedPhotoPatch {
  std::uint64_t size = 0;
  TPatchPlan spans;
  std::uint64_t new_length = 0;
};

// Whether the photo date of current may be written as a patch planned ahead of its write: a
// photo or video with no sidecar the ledger has not seen. WritePhotoDate writes any other.
[[nodiscard]] bool PlansPhotoPatch(const TCurrent& current, SidecarLedger& sidecars);
// The patch of the computed photo date into file (the item, open), planned from the file as it
// is now; a failure is the item's, nothing written. nullopt: a JPEG the patcher cannot take
// (its blocks are damaged), which WritePhotoDate rewrites.
[[nodiscard]] std::optional<platform::Result<PlannedPhotoPatch>> PlanPhotoPatch(
    const TCurrent& current, platform::File& file);
// Writes patch into file (open for writing, told of no change: its record learnt of the patch
// when it was planned) while the file is still the size it was planned for.
[[nodiscard]] platform::Status WritePlannedPatch(platform::File& file,
                                                 const PlannedPhotoPatch& patch);

}  // namespace stampwise

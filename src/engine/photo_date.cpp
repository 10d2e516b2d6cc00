#include "engine/photo_date.h"

namespace stampwise {

// Placeholder until the photo layer lands: no EXIF date is read and nothing is written.
void ReadPhotoDate(TCurrent& current) { current.HasExif = false; }

bool WritePhotoDate(const TCurrent&, const TFile&) { return true; }

}  // namespace stampwise

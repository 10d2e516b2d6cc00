#pragma once
// The photo date of a JPEG file: read at the end of ReadInfo, written in the file procedure.
#include "engine/current.h"

namespace stampwise {

// Sets Photo and HasExif of a snapshot whose IsPhoto is true.
void ReadPhotoDate(TCurrent& current);
// Writes the computed photo date; false when the write failed.
bool WritePhotoDate(const TCurrent& current, const TFile& files);

}  // namespace stampwise

#pragma once
// New time stamps of an item in three phases: entered values, list sources, random draws.
#include "engine/current.h"

namespace stampwise {

class TRun;
class RandomSource;

// Stamps of a file (created, modified, accessed, and the photo date of a photo with an EXIF date).
void ChangeStamps(TCurrent& item, const TFile& files, RandomSource& random);
// Stamps of a folder; the run supplies the newest and oldest stamps of the files inside it.
void ChangeStamps(TCurrent& item, const TFolder& folders, const TRun& run, RandomSource& random);

}  // namespace stampwise

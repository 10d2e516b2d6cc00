// TCurrent::ModifyInfo: the values the item is to have, computed in place.
#include "engine/change_attributes.h"
#include "engine/change_stamps.h"
#include "engine/current.h"
#include "engine/name_case.h"
#include "engine/volume.h"
#include "platform/paths.h"

namespace stampwise {

namespace {

template <typename Settings>
void ChangeNameAndAttributes(TCurrent& item, const Settings& settings) {
  if (AsksNameCase(settings.NameList))
    item.FullName = ApplyNameCase(item.FullName, settings.NameList, item.IsFile);
  const AttributeChoices choices = AttributeChoicesOf(settings);
  // The volume is asked only when its answer matters.
  const bool on_ntfs =
      AsksNtfsAttributes(choices) && IsNTFSVolume(platform::DrivePart(item.FullName));
  item.Attributes = ChangeAttributes(item.Attributes, choices, on_ntfs);
}

}  // namespace

void TCurrent::ModifyInfo(const TFile& files, const TFolder& folders, const TRun& run,
                          RandomSource& random) {
  if (IsFile) {
    ChangeNameAndAttributes(*this, files);
    ChangeStamps(*this, files, random);
  } else {
    ChangeNameAndAttributes(*this, folders);
    ChangeStamps(*this, folders, run, random);
  }
}

}  // namespace stampwise

#pragma once
// What the writer tells a run's record before it changes an item.
#include "engine/current.h"
#include "platform/contents_change.h"
#include "platform/file.h"
#include "platform/status.h"

namespace stampwise {

struct PlannedWrite {
  // The three stamps as the write makes them (a photo's write sets them again too); none: they
  // are not written.
  const platform::StampWrite* stamps = nullptr;
  bool rename = false;  // the name takes the case of FullName
};

class ItemRecorder {
 public:
  virtual ~ItemRecorder() = default;
  // Before the item's first write; a failure fails the item with nothing written.
  [[nodiscard]] virtual platform::Status BeforeWrite(const TCurrent& item,
                                                     const PlannedWrite& plan) = 0;
  // Before each change of the bytes of the item's file; a failure refuses the change.
  [[nodiscard]] virtual platform::Status BeforeContentsChange(
      const platform::File& file, const platform::ContentsChange& change) = 0;
  // Before each change of one of the item's XMP sidecars (sidecar: as its folder lists it, in the
  // item's folder); a failure refuses the change.
  [[nodiscard]] virtual platform::Status BeforeSidecarChange(
      const platform::File& file, const platform::DirectoryEntry& sidecar,
      const platform::ContentsChange& change) = 0;
};

}  // namespace stampwise

#include "engine/photo_date.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>

#include "engine/video_date.h"
#include "model/constants.h"
#include "photo/container_dates.h"
#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/file_byte_source.h"
#include "photo/format_failure_code.h"
#include "photo/photo_format.h"
#include "photo/plan_write.h"
#include "photo/quicktime_dates.h"
#include "platform/paths.h"

namespace stampwise {
namespace {

std::optional<TPhotoFormat> FormatOf(const TCurrent& current) {
  return PhotoFormatOf(platform::ExtensionPart(current.NameAsRead));
}

// A present date marks the item as having one; it becomes the photo date only inside the open
// interval of the dates the program handles.
void TakeDate(TCurrent& current, TDateTime value) {
  current.HasExif = true;
  if (value > EarliestDate && value < LatestDate) current.Photo = value;
}

// The first present value decides; the later ones are not looked at.
void TakeFirstPresent(TCurrent& current, std::initializer_list<TDateTimeTagValue> values) {
  for (const TDateTimeTagValue value : values) {
    if (value.MissingOrInvalid()) continue;
    TakeDate(current, value.Value());
    return;
  }
}

void TakeFirstPresent(TCurrent& current, const TExifDates& dates) {
  TakeFirstPresent(current, {dates.DateTimeOriginal, dates.DateTimeDigitized, dates.DateTime});
}

// The system's reason for a failed read or write; the photo's own for anything else.
platform::Status ReasonOf(const std::exception& failure) {
  if (const auto* file_error = dynamic_cast<const EFileError*>(&failure)) {
    if (file_error->code()) return file_error->code();
  }
  return platform::FileError::PhotoNotWritable;
}

platform::Status ReasonOf(const TFormatFailure& failure, const TFileByteSource& source) {
  if (failure.Kind == TFormatFailureKind::Unreadable && source.ReadError()) {
    return source.ReadError();
  }
  return FormatFailureCode(failure.Kind);
}

void ReadContainer(TCurrent& current, TPhotoFormat format, const platform::File& file) {
  const TFileByteSource source(file);
  if (format == TPhotoFormat::QuickTime) {
    const auto dates = ReadQuickTimeDates(source);
    if (!dates.Ok()) return;
    if (const auto date = VideoPhotoDate(dates.Get())) TakeDate(current, *date);
    return;
  }
  // The date is the Exif block's: the XMP packet is found, not parsed.
  const auto dates = ReadStillDates(format, source, TXmpRead::FindOnly);
  if (dates.Ok()) TakeFirstPresent(current, dates.Get().Exif);
}

// Values that are missing stay missing: no date tag is ever added.
void AssignPresentDates(TCustomExifData& exif, TDateTimeTagValue date) {
  if (!exif.DateTimeOriginal().MissingOrInvalid()) exif.SetDateTimeOriginal(date);
  if (!exif.DateTimeDigitized().MissingOrInvalid()) exif.SetDateTimeDigitized(date);
  if (!exif.DateTime().MissingOrInvalid()) exif.SetDateTime(date);
}

TMirroredDates PresentDates(const TExifDates& dates) {
  return {!dates.DateTimeOriginal.MissingOrInvalid(), !dates.DateTimeDigitized.MissingOrInvalid(),
          !dates.DateTime.MissingOrInvalid()};
}

platform::Status PatchJpegInPlace(platform::File& file, TDateTimeTagValue date) {
  try {
    TExifDataPatcher patcher(file);
    AssignPresentDates(patcher, date);
    patcher.CloseFile(true);
    return {};
  } catch (const std::exception& failure) {
    return ReasonOf(failure);
  }
}

platform::Status RewriteJpeg(platform::File& file, TDateTimeTagValue date) {
  try {
    TExifData exif;
    if (!exif.LoadFromGraphic(file)) return platform::FileError::PhotoNotWritable;
    AssignPresentDates(exif, date);
    exif.SaveToGraphic(file);
    return {};
  } catch (const std::exception& failure) {
    return ReasonOf(failure);
  }
}

// The write of the photo itself, made ready: what it changes is known, nothing is written yet.
struct PreparedPhoto {
  TMirroredDates mirrored;
  std::function<platform::Status()> write;
};

// The JPEG path plans and writes in one go (patched in place, else rewritten); the dates its
// sidecars follow are read only when it has some.
PreparedPhoto PrepareJpeg(platform::File& file, TDateTimeTagValue date, bool has_sidecars) {
  PreparedPhoto photo;
  if (has_sidecars) {
    try {
      TExifData exif;
      exif.LoadFromGraphic(file);
      photo.mirrored =
          PresentDates({exif.DateTimeOriginal(), exif.DateTimeDigitized(), exif.DateTime()});
    } catch (const std::exception&) {
      // Unreadable now: the write below fails with the reason.
    }
  }
  photo.write = [&file, date] {
    if (PatchJpegInPlace(file, date).ok()) return platform::Status();
    return RewriteJpeg(file, date);
  };
  return photo;
}

// A container's patch, and the dates its sidecars follow.
struct ContainerPlan {
  TMirroredDates mirrored;
  PlannedPhotoPatch patch;
};

// The plan is made from the file as it is now, for the size the snapshot read.
platform::Result<ContainerPlan> PlanContainer(TPhotoFormat format, const platform::File& file,
                                              const TCurrent& current) {
  const TDateTime local = current.Photo;
  try {
    const TFileByteSource source(file);
    if (source.Size() != current.Size) return platform::FileError::ItemReplaced;
    ContainerPlan container;
    std::optional<TPatchOutcome> plan;
    if (format == TPhotoFormat::QuickTime) {
      const auto date = VideoDateOf(local);
      // A date the zone rules cannot convert is one no movie header holds.
      if (!date) return FormatFailureCode(TFormatFailureKind::DateOutOfRange);
      plan = PlanQuickTimeDates(source, *date);
      // A video's every date takes the new one: so does each of its sidecar's.
      container.mirrored = {true, true, true};
    } else {
      const auto dates = ReadStillDates(format, source);
      if (!dates.Ok()) return ReasonOf(dates.Failure(), source).error();
      plan = PlanStillDates(format, source, TDateTimeTagValue(local), dates.Get());
      container.mirrored = PresentDates(dates.Get().Exif);
    }
    if (!plan->Ok()) return ReasonOf(plan->Failure(), source).error();
    container.patch = {source.Size(), plan->Get(), source.Size()};
    return container;
  } catch (const std::exception& failure) {
    return ReasonOf(failure).error();
  }
}

// It is written only while the file is still the size the plan was made for.
platform::Result<PreparedPhoto> PrepareContainer(TPhotoFormat format, platform::File& file,
                                                 const TCurrent& current) {
  auto container = PlanContainer(format, file, current);
  if (!container.ok()) return container.error();
  return PreparedPhoto{container->mirrored, [&file, patch = std::move(container->patch)] {
                         return WritePlannedPatch(file, patch);
                       }};
}

}  // namespace

void ReadPhotoDate(TCurrent& current) {
  const auto format = FormatOf(current);
  if (!current.Parent || !format) return;
  platform::DirectoryEntry entry;
  entry.name = platform::NamePart(current.NameAsRead);
  entry.identity = current.Identity;
  auto file = current.Parent->OpenFile(entry, platform::FileAccess::Read);
  if (!file.ok()) return;
  try {
    if (*format != TPhotoFormat::Jpeg) {
      ReadContainer(current, *format, *file);
      return;
    }
    TExifData exif;
    exif.LoadFromGraphic(*file);
    TakeFirstPresent(current, {exif.DateTimeOriginal(), exif.DateTimeDigitized(), exif.DateTime()});
  } catch (const std::exception&) {
    // Not readable as a photo: no EXIF date, and Photo keeps the start time.
  }
}

bool PlansPhotoPatch(const TCurrent& current, SidecarLedger& sidecars) {
  return FormatOf(current) && current.Parent &&
         FindSidecars(*current.Parent, platform::NamePart(current.NameAsRead), sidecars).empty();
}

std::optional<platform::Result<PlannedPhotoPatch>> PlanPhotoPatch(const TCurrent& current,
                                                                  platform::File& file) {
  const auto format = FormatOf(current);
  if (!format) return std::nullopt;
  if (*format == TPhotoFormat::Jpeg) {
    try {
      TExifDataPatcher patcher(file);
      AssignPresentDates(patcher, TDateTimeTagValue(current.Photo));
      auto update = patcher.PlanUpdate();
      const auto size = file.SizeAsOpened();
      if (!size.ok()) return std::nullopt;
      PlannedPhotoPatch patch{*size, {}, *size};
      if (update) {
        patch.spans.push_back({update->offset, std::move(update->bytes)});
        patch.new_length = update->new_length.value_or(*size);
      }
      return platform::Result<PlannedPhotoPatch>(std::move(patch));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  auto container = PlanContainer(*format, file, current);
  if (!container.ok()) return platform::Result<PlannedPhotoPatch>(container.error());
  return platform::Result<PlannedPhotoPatch>(std::move(container->patch));
}

platform::Status WritePlannedPatch(platform::File& file, const PlannedPhotoPatch& patch) {
  const auto now = file.Size();
  if (!now.ok()) return now.error();
  if (*now != patch.size) return platform::FileError::ItemReplaced;
  if (patch.new_length != patch.size) {
    return file.WriteJournalled(ChangeOf(patch.spans, patch.new_length));
  }
  return WritePatchPlan(file, patch.spans, patch.size);
}

platform::Status WritePhotoDate(const TCurrent& current, platform::File& file,
                                SidecarLedger& sidecars, ItemRecorder* recorder) {
  const auto format = FormatOf(current);
  if (!format || !current.Parent) return platform::FileError::PhotoNotWritable;
  const TDateTimeTagValue date(current.Photo);
  const std::vector<platform::DirectoryEntry> found =
      FindSidecars(*current.Parent, platform::NamePart(current.NameAsRead), sidecars);
  auto photo = *format == TPhotoFormat::Jpeg
                   ? platform::Result<PreparedPhoto>(PrepareJpeg(file, date, !found.empty()))
                   : PrepareContainer(*format, file, current);
  if (!photo.ok()) return photo.error();
  auto sidecar_writes =
      SidecarWrites::Prepare(*current.Parent, found, photo->mirrored, date, recorder);
  if (!sidecar_writes.ok()) return sidecar_writes.error();
  // The sidecars first: they can be put back, where a JPEG's rewrite cannot.
  if (const platform::Status written = sidecar_writes->Write(); !written.ok()) return written;
  if (const platform::Status written = photo->write(); !written.ok()) {
    sidecar_writes->PutBack();
    return written;
  }
  sidecar_writes->RecordIn(sidecars);
  return {};
}

}  // namespace stampwise

#include "engine/xmp_sidecars.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "engine/item_recorder.h"
#include "photo/errors.h"
#include "photo/format_failure_code.h"
#include "platform/contents_change.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace stampwise {
namespace {

// Spellings of the sidecar's extension as writers leave it: Adobe's tools and darktable lower
// case, some cameras upper case.
constexpr std::array<std::u16string_view, 2> kSidecarExtensions = {u".xmp", u".XMP"};

// File times are stamped from a clock that moves in steps of a few milliseconds at most.
constexpr platform::FileTime kSettledTicks = 1'000'000;  // 100 ms
constexpr platform::FileTime kUnixEpochTicks = 116'444'736'000'000'000;

platform::FileTime NowAsFileTime() {
  const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return static_cast<platform::FileTime>(since_epoch.count() / 100) + kUnixEpochTicks;
}

// NAME.EXT.xmp first (darktable, digiKam), then NAME.xmp (Adobe's tools, Capture One).
std::vector<std::u16string> SidecarNames(std::u16string_view photo_name) {
  const std::u16string extension = platform::ExtensionPart(photo_name);
  const std::u16string_view stem = photo_name.substr(0, photo_name.size() - extension.size());
  std::vector<std::u16string> names;
  names.reserve(2 * kSidecarExtensions.size());
  for (const std::u16string_view sidecar : kSidecarExtensions) {
    names.push_back(std::u16string(photo_name) + std::u16string(sidecar));
  }
  for (const std::u16string_view sidecar : kSidecarExtensions) {
    names.push_back(std::u16string(stem) + std::u16string(sidecar));
  }
  return names;
}

platform::Status WriteContents(platform::File& file, std::span<const std::uint8_t> from,
                               std::span<const std::uint8_t> to,
                               const platform::StampWrite& stamps) {
  if (const platform::Status written = file.WriteJournalled(platform::ChangeBetween(from, to));
      !written.ok()) {
    return written;
  }
  return file.SetTimes(stamps);
}

}  // namespace

bool IsXmpSidecarName(std::u16string_view name) {
  return AsciiLower(platform::ExtensionPart(name)) == kSidecarExtensions.front();
}

bool SidecarLedger::Contains(const platform::FileIdentity& sidecar) const {
  return std::find(written_.begin(), written_.end(), sidecar) != written_.end();
}

void SidecarLedger::Add(const platform::FileIdentity& sidecar) {
  if (!Contains(sidecar)) written_.push_back(sidecar);
}

bool SidecarLedger::HoldsNoSidecar(const platform::Folder& folder) {
  // Taken before the listing: a change while it is read shows at the next photo.
  const auto stamp = folder.CurrentContentsStamp();
  if (!stamp.ok()) return false;
  const platform::FileIdentity identity = folder.Identity();
  const auto known = std::find_if(listed_.begin(), listed_.end(), [&](const ListedFolder& listed) {
    return listed.identity == identity;
  });
  if (known != listed_.end()) {
    if (known->stamp != *stamp) known->changed = true;
    return !known->changed && known->holds_none;
  }
  // A stamp the system's clock has not left behind may be given again to a change that comes
  // now: such a folder is looked up name by name.
  if (NowAsFileTime() < stamp->modified + kSettledTicks) {
    listed_.push_back({identity, *stamp, false, true});
    return false;
  }
  const auto listing = folder.ListNames();
  if (!listing.ok()) return false;
  const bool holds_none =
      std::none_of(listing->names.begin(), listing->names.end(),
                   [](const platform::ListedName& name) { return IsXmpSidecarName(name.name); });
  listed_.push_back({identity, *stamp, holds_none, false});
  return holds_none;
}

std::vector<platform::DirectoryEntry> FindSidecars(const platform::Folder& folder,
                                                   std::u16string_view photo_name,
                                                   SidecarLedger& ledger) {
  std::vector<platform::DirectoryEntry> found;
  if (ledger.HoldsNoSidecar(folder)) return found;
  for (const std::u16string& name : SidecarNames(photo_name)) {
    const auto entry = folder.Describe(name);
    // A link is never followed, and never a sidecar of its own: it carries no packet.
    if (!entry.ok() || entry->is_link || (entry->attributes & platform::kAttrDirectory) != 0) {
      continue;
    }
    // A volume that folds case finds one file under both spellings.
    const bool seen = std::any_of(found.begin(), found.end(), [&](const auto& other) {
      return other.identity == entry->identity;
    });
    if (!seen && !ledger.Contains(entry->identity)) found.push_back(*entry);
  }
  return found;
}

platform::Result<SidecarWrites> SidecarWrites::Prepare(
    const platform::Folder& folder, const std::vector<platform::DirectoryEntry>& sidecars,
    const TMirroredDates& dates, TDateTimeTagValue date, ItemRecorder* recorder) {
  SidecarWrites writes;
  for (const platform::DirectoryEntry& entry : sidecars) {
    auto file = folder.OpenFile(entry, platform::FileAccess::ReadWrite);
    if (!file.ok()) return file.error();
    const auto described = file->Describe();
    if (!described.ok()) return described.error();
    auto before = file->ReadPrefix(platform::kMaxUserFileSize + 1);
    if (!before.ok()) return before.error();
    if (before->size() > platform::kMaxUserFileSize) return platform::FileError::TooLarge;
    std::optional<std::vector<std::uint8_t>> after;
    try {
      after = SidecarWithDates(*before, dates, date);
    } catch (const ExifError&) {
      return SidecarDamagedCode();
    }
    if (!after) continue;
    if (recorder != nullptr) {
      file->WatchContents(
          [recorder, entry](const platform::File& changed, const platform::ContentsChange& change) {
            return recorder->BeforeSidecarChange(changed, entry, change);
          });
    }
    platform::StampWrite stamps;
    stamps.accessed = described->accessed;
    stamps.modified = described->modified;
    stamps.accessed_rest_ns = described->accessed_rest_ns;
    stamps.modified_rest_ns = described->modified_rest_ns;
    writes.sidecars_.push_back(
        {std::move(*file), std::move(*before), std::move(*after), stamps, false});
  }
  return writes;
}

platform::Status SidecarWrites::Write() {
  for (Sidecar& sidecar : sidecars_) {
    platform::Status status =
        sidecar.file.WriteJournalled(platform::ChangeBetween(sidecar.before, sidecar.after));
    if (status.ok()) {
      sidecar.written = true;
      status = sidecar.file.SetTimes(sidecar.stamps);
    }
    if (!status.ok()) {
      PutBack();
      return status;
    }
  }
  return {};
}

void SidecarWrites::PutBack() {
  for (Sidecar& sidecar : sidecars_) {
    if (!sidecar.written) continue;
    // A sidecar that cannot be put back keeps the photo's new date: the item has failed already.
    (void)WriteContents(sidecar.file, sidecar.after, sidecar.before, sidecar.stamps);
    sidecar.written = false;
  }
}

void SidecarWrites::RecordIn(SidecarLedger& ledger) const {
  for (const Sidecar& sidecar : sidecars_) ledger.Add(sidecar.file.Identity());
}

}  // namespace stampwise

/*
 * Rewrites the stamps of one item in place from the settings of its kind. The file and folder
 * settings are first flattened into one StampSettings, so a single path serves both. Change then
 * runs its phases over the same four slots, each phase reading what the one before left there;
 * their order therefore decides the result. A row takes part either with its typed value or with
 * its list choice, by its Toggle.
 */
#include "engine/change_stamps.h"

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "engine/date_arithmetic.h"
#include "engine/date_shape.h"
#include "engine/file_name_date.h"
#include "engine/name_date_pattern.h"
#include "engine/run_state.h"
#include "model/choice_lists.h"
#include "platform/paths.h"

namespace stampwise {

namespace {

// The values index both the settings rows and the item's stamps. The photo comes last so that a
// count of 3 leaves it out, and the random draws rely on created, modified, accessed being
// ascending.
enum Stamp : std::size_t { kCreated = 0, kModified = 1, kAccessed = 2, kPhoto = 3 };

// What a run asks of the stamps of one kind of item, read once from TFile or TFolder.
struct StampSettings {
  bool is_file = false;
  bool date_time = false;
  std::array<TStampRow, 4> rows{};  // a folder's photo row is never read
  DateTimeMask mask;
  std::int32_t offset_day = 0;
  std::int32_t offset_month = 0;
  std::int32_t offset_year = 0;
  std::int32_t offset_hour = 0;
  std::int32_t offset_minute = 0;
  std::int32_t offset_second = 0;
  bool limit = false;
  bool force_lower = false;
  bool force_upper = false;
  TDateTime limit_lower = 0;
  TDateTime limit_upper = 0;
  TDateTime random_lower = 0;
  TDateTime random_upper = 0;
  bool strict = false;
  // Empty when no row takes the name's date, or when the pattern text is empty or malformed;
  // NameDateOf then passes a null pattern.
  std::optional<NameDatePattern> date_pattern;

  [[nodiscard]] bool TakesNameDate(std::size_t stamp) const {
    return rows[stamp].Toggle && rows[stamp].List == CodeOf(DateSource::NameDate);
  }
  [[nodiscard]] bool IsRandom(std::size_t stamp) const {
    return date_time && rows[stamp].Toggle && rows[stamp].List == CodeOf(DateSource::Randomize);
  }
};

template <typename Settings>
StampSettings StampSettingsOf(const Settings& s) {
  StampSettings result;
  result.is_file = std::is_same_v<Settings, TFile>;
  result.date_time = s.DateTime;
  result.rows[kCreated] = s.Created;
  result.rows[kModified] = s.Modified;
  result.rows[kAccessed] = s.Accessed;
  // Decided at compile time, so the folder settings need no Photo member.
  if constexpr (std::is_same_v<Settings, TFile>) result.rows[kPhoto] = s.Photo;
  result.mask = {s.MaskDay, s.MaskMonth, s.MaskYear, s.MaskHour, s.MaskMinute, s.MaskSecond};
  result.offset_day = s.OffsetDay;
  result.offset_month = s.OffsetMonth;
  result.offset_year = s.OffsetYear;
  result.offset_hour = s.OffsetHour;
  result.offset_minute = s.OffsetMinute;
  result.offset_second = s.OffsetSecond;
  result.limit = s.Limit;
  result.force_lower = s.LimitMinForce;
  result.force_upper = s.LimitMaxForce;
  result.limit_lower = CombineDayAndTime(s.LimitDateMin, s.LimitTimeMin);
  result.limit_upper = CombineDayAndTime(s.LimitDateMax, s.LimitTimeMax);
  result.random_lower = CombineDayAndTime(s.RandomDateMin, s.RandomTimeMin);
  result.random_upper = CombineDayAndTime(s.RandomDateMax, s.RandomTimeMax);
  result.strict = s.RandomStrict;
  const bool takes_name_date = result.TakesNameDate(kCreated) || result.TakesNameDate(kModified) ||
                               result.TakesNameDate(kAccessed) || result.TakesNameDate(kPhoto);
  // Parsed only when some row will use it, so other runs don't pay for it.
  if (takes_name_date && !s.DatePattern.empty()) {
    // The front ends refuse a malformed pattern before a run; here it leaves the layouts alone.
    try {
      result.date_pattern.emplace(s.DatePattern);
    } catch (const EInvalidDatePattern&) {
      result.date_pattern.reset();
    }
  }
  return result;
}

enum class SourceKind { None, Entered, Item, Offset, Random, Newest, Oldest, Name };

struct Source {
  SourceKind kind = SourceKind::None;
  std::size_t stamp = 0;  // the row or the stamp of Entered and Item
};

// Codes of the other kind's list take nothing.
Source SourceOfCode(std::int32_t code, bool is_file) {
  using enum DateSource;
  // Entered points at a settings row, the typed value; Item points at a stamp of the item, as it
  // stands when the row is reached.
  const auto entered = [](std::size_t stamp) { return Source{SourceKind::Entered, stamp}; };
  const auto of_item = [](std::size_t stamp) { return Source{SourceKind::Item, stamp}; };
  // The code comes from the settings as a plain number; one that matches no case ends in a default
  // and yields None, which keeps the stamp.
  const auto source = static_cast<DateSource>(code);
  if (source == Offset) return {SourceKind::Offset};
  if (source == Randomize) return {SourceKind::Random};
  if (source == NameDate) return {SourceKind::Name};
  if (is_file) {
    switch (source) {
      case FileTabCreated: return entered(kCreated);
      case FileTabModified: return entered(kModified);
      case FileTabAccessed: return entered(kAccessed);
      case FileTabPhoto: return entered(kPhoto);
      case FileCreated: return of_item(kCreated);
      case FileModified: return of_item(kModified);
      case FileAccessed: return of_item(kAccessed);
      case JpegPhoto: return of_item(kPhoto);
      default: return {};
    }
  }
  switch (source) {
    case FolderTabCreated: return entered(kCreated);
    case FolderTabModified: return entered(kModified);
    case FolderTabAccessed: return entered(kAccessed);
    case FolderCreated: return of_item(kCreated);
    case FolderModified: return of_item(kModified);
    case FolderAccessed: return of_item(kAccessed);
    case NewestFile: return {SourceKind::Newest};
    case OldestFile: return {SourceKind::Oldest};
    default: return {};
  }
}

// The stamps the computation works on, in the order of the rows.
class ItemStamps {
 public:
  // Holds pointers into the item, so an assignment through the index operator changes the item at
  // once. The item must outlive this object.
  explicit ItemStamps(TCurrent& item)
      : item_(item), values_{&item.CreatedDT, &item.ModifiedDT, &item.AccessedDT, &item.Photo} {}
  TDateTime& operator[](std::size_t stamp) { return *values_[stamp]; }
  [[nodiscard]] const TCurrent& item() const { return item_; }

 private:
  TCurrent& item_;
  std::array<TDateTime*, 4> values_;
};

// Only a photo with an EXIF date has a photo date to compute; any other file's is never used.
std::size_t StampCount(const StampSettings& settings, const TCurrent& item) {
  return settings.is_file && item.HasExif ? 4 : 3;
}

void ApplyEnteredValues(ItemStamps& stamps, const StampSettings& settings, std::size_t count) {
  for (std::size_t stamp = 0; stamp < count; ++stamp) {
    const TStampRow& row = settings.rows[stamp];
    // Toggled rows belong to ApplyListSources and the random draws.
    if (row.Toggle) continue;
    stamps[stamp] = MaskDateTime(stamps[stamp], row.DT, row.Date, row.Time, settings.mask);
  }
}

TDateTime Offset(TDateTime value, std::size_t stamp, const StampSettings& settings) {
  value = OffsetDateTime(value, settings.offset_day, settings.offset_month, settings.offset_year,
                         settings.offset_hour, settings.offset_minute, settings.offset_second);
  // The photo date alone keeps its fraction of a second here.
  if (stamp != kPhoto) value = DropMilliseconds(value);
  // The limits come last so that they judge the shifted value, not the one the item had.
  if (settings.limit) {
    value = LimitDateTime(value, settings.limit_lower, settings.limit_upper, settings.force_lower,
                          settings.force_upper);
  }
  return value;
}

// The newest or oldest stamp of the same kind among the files directly inside the folder.
TDateTime Tracked(const TRun& run, bool newest, std::size_t stamp) {
  // The run hands out all three stamps at once; only the one asked for is kept.
  std::array<TDateTime, 3> values{};
  if (newest) {
    run.ONGetNewestDT(values[kCreated], values[kModified], values[kAccessed]);
  } else {
    run.ONGetOldestDT(values[kCreated], values[kModified], values[kAccessed]);
  }
  return DropMilliseconds(values[stamp]);
}

// The date in the item's name as it stands on disk, read only when a row takes it.
std::optional<FileNameDate> NameDateOf(TCurrent& item, const StampSettings& settings,
                                       std::size_t count) {
  bool asked = false;
  for (std::size_t stamp = 0; stamp < count; ++stamp)
    asked = asked || settings.TakesNameDate(stamp);
  // NameHoldsNoDate is left untouched when no row asked, so it reports a miss only where a date
  // was wanted.
  if (!asked) return std::nullopt;
  const NameDatePattern* pattern = settings.date_pattern ? &*settings.date_pattern : nullptr;
  // NameAsRead is used because ModifyInfo may already have put the new case into FullName.
  std::optional<FileNameDate> date = DateFromFileName(platform::NamePart(item.NameAsRead), pattern);
  item.NameHoldsNoDate = !date;
  return date;
}

void ApplyListSources(ItemStamps& stamps, const StampSettings& settings, std::size_t count,
                      const TRun* run, const std::optional<FileNameDate>& name_date) {
  // Rows run in order and see the results of earlier rows. If created takes modified and modified
  // takes created, with stamps 10 and 20 and a mask that lets everything through, created becomes
  // 20 and modified then copies that 20: the two are not swapped.
  for (std::size_t stamp = 0; stamp < count; ++stamp) {
    const TStampRow& row = settings.rows[stamp];
    if (!row.Toggle) continue;
    const Source source = SourceOfCode(row.List, settings.is_file);
    switch (source.kind) {
      case SourceKind::Entered: {
        // A list row that names its own typed value keeps the stamp.
        if (source.stamp == stamp) break;
        const TStampRow& from = settings.rows[source.stamp];
        // The date and time switches come from the row that is copied, not from the row being
        // filled.
        stamps[stamp] = MaskDateTime(stamps[stamp], from.DT, from.Date, from.Time, settings.mask);
        break;
      }
      case SourceKind::Item:
        if (source.stamp == stamp) break;
        // Without EXIF data there is no photo date to copy, so the stamp stays.
        if (source.stamp == kPhoto && !stamps.item().HasExif) break;
        stamps[stamp] =
            MaskDateTime(stamps[stamp], stamps[source.stamp], true, true, settings.mask);
        break;
      case SourceKind::Offset: stamps[stamp] = Offset(stamps[stamp], stamp, settings); break;
      case SourceKind::Newest:
      case SourceKind::Oldest:
        // Files pass no run. A folder link keeps its stamp, and so does a folder for which the run
        // has not set ONDTChanged.
        if (run == nullptr || stamps.item().IsDirLink || !run->ONDTChanged) break;
        stamps[stamp] = Tracked(*run, source.kind == SourceKind::Newest, stamp);
        break;
      case SourceKind::Name: {
        if (!name_date) break;
        // The stamp goes in as it stands now; when no moment can be made from it and the name, it
        // is kept.
        const std::optional<TDateTime> moment = name_date->LocalWithTimeOf(stamps[stamp]);
        if (!moment) break;
        stamps[stamp] = MaskDateTime(stamps[stamp], *moment, true, true, settings.mask);
        break;
      }
      // Random rows wait for ApplyRandomDraws, whose strict bounds need the neighbouring stamps
      // after their list sources are applied.
      case SourceKind::Random:
      case SourceKind::None: break;
    }
  }
}

// Strict mode keeps created <= modified <= accessed: each draw starts at the stamp before it and
// ends at the next stamp that is not drawn itself.
void ApplyRandomDraws(ItemStamps& stamps, const StampSettings& settings, std::size_t count,
                      RandomSource& random) {
  const TDateTime lower = settings.random_lower;
  const TDateTime upper = settings.random_upper;
  // Ascending order matters in strict mode, since a draw's lower bound may be the stamp drawn just
  // before. With limits 100 and 200, accessed fixed at 150 and the other two drawn, created falls
  // in 100 to 150; if it lands on 120, modified falls in 120 to 150.
  for (std::size_t stamp = kCreated; stamp <= kAccessed; ++stamp) {
    if (!settings.IsRandom(stamp)) continue;
    TDateTime low = lower;
    TDateTime high = upper;
    if (settings.strict) {
      if (stamp == kCreated) {
        high = settings.IsRandom(kModified) ? stamps[kAccessed] : stamps[kModified];
      } else if (stamp == kModified) {
        low = stamps[kCreated];
        high = settings.IsRandom(kAccessed) ? upper : stamps[kAccessed];
      } else {
        // Modified is final by now, so with modified at 140 and an upper limit of 200 the draw
        // runs from 140 to 200.
        low = stamps[kModified];
      }
    }
    stamps[stamp] =
        MaskDateTime(stamps[stamp], RandomDateTime(low, high, random), true, true, settings.mask);
  }
  // Comes after the loop because its bounds are the final created and accessed stamps, with or
  // without strict mode; the random limits and the mask play no part.
  if (count > kPhoto && settings.IsRandom(kPhoto)) {
    stamps[kPhoto] = DropMilliseconds(RandomDateTime(stamps[kCreated], stamps[kAccessed], random));
  }
}

void Change(TCurrent& item, const StampSettings& settings, const TRun* run, RandomSource& random) {
  ItemStamps stamps(item);
  const std::size_t count = StampCount(settings, item);
  // Typed values go first so that a row copying another stamp of the item gets the typed value,
  // not the one read from disk.
  ApplyEnteredValues(stamps, settings, count);
  const std::optional<FileNameDate> name_date = NameDateOf(item, settings, count);
  ApplyListSources(stamps, settings, count, run, name_date);
  ApplyRandomDraws(stamps, settings, count, random);
}

}  // namespace

void ChangeStamps(TCurrent& item, const TFile& files, RandomSource& random) {
  // With the date and time part switched off, the item's stamps stay exactly as read.
  if (!files.DateTime) return;
  Change(item, StampSettingsOf(files), nullptr, random);
}

// The run is passed on only for folders, because the newest and oldest sources exist only in their
// list.
void ChangeStamps(TCurrent& item, const TFolder& folders, const TRun& run, RandomSource& random) {
  if (!folders.DateTime) return;
  Change(item, StampSettingsOf(folders), &run, random);
}

}  // namespace stampwise

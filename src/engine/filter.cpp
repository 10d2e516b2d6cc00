// TCurrent::FilterInfo: whether the filter of the item's kind lets it take part in the run.
#include <cstdint>

#include "engine/current.h"
#include "engine/wildcard.h"
#include "model/choice_lists.h"
#include "platform/file_system.h"

namespace stampwise {

namespace {

bool PassesNameTest(const std::u16string& full_name, bool active, bool include,
                    const TStringList& patterns) {
  // A test that is switched off passes the item before any pattern is looked at, so malformed
  // patterns go unreported then.
  if (!active) return true;
  bool matched = false;
  // Every pattern is tried, so a malformed one is reported even after another has matched.
  for (const std::u16string& pattern : patterns) {
    if (MatchesMask(full_name, pattern)) matched = true;
  }
  return include ? !matched : matched;
}

// Serves file and folder filters alike, as both have the same date members. The code is looked at
// twice: first to choose the item's stamp, then to choose the comparison.
template <typename Filter>
bool PassesDateTest(const TCurrent& item, const Filter& filter) {
  if (!filter.DT) return true;
  TDateTime value = 0;
  const auto code = static_cast<DateFilter>(filter.DTList);
  switch (code) {
    case DateFilter::CreatedBetween:
    case DateFilter::CreatedBefore:
    case DateFilter::CreatedAfter: value = item.CreatedDT; break;
    case DateFilter::ModifiedBetween:
    case DateFilter::ModifiedBefore:
    case DateFilter::ModifiedAfter: value = item.ModifiedDT; break;
    case DateFilter::AccessedBetween:
    case DateFilter::AccessedBefore:
    case DateFilter::AccessedAfter: value = item.AccessedDT; break;
    // A code outside the list lets the item pass. It also means that the default branch of the
    // second switch is reached by the three Between codes alone.
    default: return true;
  }
  const std::int64_t stamp = ToMilliseconds(value);
  // The minimum is also the single bound for Before and After. Those two are strict, so a stamp
  // exactly on the bound passes neither, while Between includes both ends.
  const std::int64_t lower = ToMilliseconds(CombineDayAndTime(filter.DTDateMin, filter.DTTimeMin));
  switch (code) {
    case DateFilter::CreatedBefore:
    case DateFilter::ModifiedBefore:
    case DateFilter::AccessedBefore: return stamp < lower;
    case DateFilter::CreatedAfter:
    case DateFilter::ModifiedAfter:
    case DateFilter::AccessedAfter: return stamp > lower;
    default: {
      // Worked out only here, so the maximum fields have no effect on Before and After.
      const std::int64_t upper =
          ToMilliseconds(CombineDayAndTime(filter.DTDateMax, filter.DTTimeMax));
      return lower <= stamp && stamp <= upper;
    }
  }
}

// Bounds are widened to 64 bits: a bound of 4 GiB or more stays that large instead of wrapping.
bool PassesSizeTest(std::uint64_t size, const TFileFilter& filter) {
  if (!filter.Size) return true;
  std::uint64_t multiplier = 0;
  switch (static_cast<SizeUnit>(filter.UnitList)) {
    case SizeUnit::Bytes: multiplier = 1; break;
    case SizeUnit::KBytes: multiplier = 1024; break;
    case SizeUnit::MBytes: multiplier = std::uint64_t{1024} * 1024; break;
    default: return true;
  }
  // The multiplier is what makes the product 64-bit: 5000 MBytes is 5,242,880,000, above the
  // 32-bit limit of 4,294,967,296.
  const std::uint64_t lower = filter.SizeMin * multiplier;
  const std::uint64_t upper = filter.SizeMax * multiplier;
  // As with dates, Smaller and Greater both measure strictly against the minimum, and only Between
  // uses the maximum, ends included.
  switch (static_cast<SizeFilter>(filter.SizeList)) {
    case SizeFilter::Between: return lower <= size && size <= upper;
    case SizeFilter::Smaller: return size < lower;
    case SizeFilter::Greater: return size > lower;
    default: return true;
  }
}

// Checked demands the bit set and unchecked demands it clear; a box in any other state asks
// nothing of the item.
bool BitAsRequired(std::uint32_t attributes, std::uint32_t bit, TCheckBoxState required) {
  switch (required) {
    case cbChecked: return (attributes & bit) != 0;
    case cbUnchecked: return (attributes & bit) == 0;
    default: return true;
  }
}

template <typename Filter>
bool PassesAttributeTest(std::uint32_t attributes, const Filter& filter) {
  if (!filter.Attribute) return true;
  // All six requirements must hold together; a single mismatch rejects the item.
  return BitAsRequired(attributes, platform::kAttrReadOnly, filter.readonly) &&
         BitAsRequired(attributes, platform::kAttrArchive, filter.Archive) &&
         BitAsRequired(attributes, platform::kAttrHidden, filter.Hidden) &&
         BitAsRequired(attributes, platform::kAttrSystem, filter.System) &&
         BitAsRequired(attributes, platform::kAttrCompressed, filter.Compress) &&
         BitAsRequired(attributes, platform::kAttrNotContentIndexed, filter.index);
}

}  // namespace

// The tests stop at the first that fails. The name test comes first, so its patterns are tried
// whatever the later tests would say. Folders get no size test.
bool TCurrent::FilterInfo(const TFile& files, const TFolder& folders) const {
  if (IsFile) {
    const TFileFilter& filter = files.Filter;
    return PassesNameTest(FullName, filter.name, filter.NameInclude, filter.NameList) &&
           PassesDateTest(*this, filter) && PassesSizeTest(Size, filter) &&
           PassesAttributeTest(Attributes, filter);
  }
  const TFolderFilter& filter = folders.Filter;
  return PassesNameTest(FullName, filter.name, filter.NameInclude, filter.NameList) &&
         PassesDateTest(*this, filter) && PassesAttributeTest(Attributes, filter);
}

}  // namespace stampwise

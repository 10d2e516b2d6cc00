#include "engine/file_name_date.h"

#include <array>
#include <vector>

#include "engine/date_arithmetic.h"
#include "engine/date_shape.h"
#include "engine/name_date_pattern.h"
#include "engine/stamp_conversion.h"

namespace stampwise {

namespace {

// Years a camera or phone writes; outside them a number that looks like a date seldom is one.
constexpr YearRange kLayoutYears{1980, 2099};

enum class LayoutClock : bool { kLocal, kUtc };

struct NameLayout {
  std::u16string_view shape;
  LayoutClock clock;
};

// The most specific first: the first layout that fits somewhere in a name is its reading, and
// when its numbers make no valid date and time the name holds none, rather than a plainer layout
// reading part of them. Dates with dots are left out, as versions are written that way.
constexpr std::array kNameLayouts{
    NameLayout{u"PXL_YYYYMMDD_hhmmssfff", LayoutClock::kUtc},  // Google Pixel
    NameLayout{u"YYYYMMDD_hhmmssfff", LayoutClock::kLocal},
    NameLayout{u"YYYYMMDD_hhmmss", LayoutClock::kLocal},  // IMG_, VID_, Samsung
    NameLayout{u"YYYYMMDD-hhmmss", LayoutClock::kLocal},  // Android screenshots
    NameLayout{u"YYYYMMDDhhmmss", LayoutClock::kLocal},
    NameLayout{u"YYYY-MM-DD-hh-mm-ss", LayoutClock::kLocal},  // Screenshot_
    NameLayout{u"YYYY-MM-DD_hh-mm-ss", LayoutClock::kLocal},
    NameLayout{u"YYYY-MM-DD hh-mm-ss", LayoutClock::kLocal},  // screen recorders
    NameLayout{u"YYYY-MM-DD hh.mm.ss", LayoutClock::kLocal},  // camera uploads
    NameLayout{u"YYYY-MM-DD-hhmmss", LayoutClock::kLocal},    // signal-
    NameLayout{u"YYYY-MM-DD", LayoutClock::kLocal},           // dated folders and documents
    NameLayout{u"YYYYMMDD", LayoutClock::kLocal},             // IMG-...-WA0001, scans
};

struct CompiledLayout {
  Shape shape;
  std::size_t length = 0;
  std::size_t lead = 0;  // characters before the first field
  bool utc = false;
};

std::size_t LeadLength(const Shape& shape) {
  std::size_t lead = 0;
  while (lead < shape.size() && shape[lead].kind == ShapeElement::Kind::kLiteral) ++lead;
  return lead;
}

const std::vector<CompiledLayout>& CompiledLayouts() {
  static const std::vector<CompiledLayout> layouts = [] {
    std::vector<CompiledLayout> compiled;
    for (const NameLayout& layout : kNameLayouts) {
      Shape shape = ParseShape(layout.shape, ShapeNotation::kLayout);
      const std::size_t length = FixedLength(shape);
      const std::size_t lead = LeadLength(shape);
      compiled.push_back({std::move(shape), length, lead, layout.clock == LayoutClock::kUtc});
    }
    return compiled;
  }();
  return layouts;
}

bool IsDigitAt(std::u16string_view text, std::size_t position) {
  return position < text.size() && text[position] >= u'0' && text[position] <= u'9';
}

// A layout fits where its characters match and no digit stands right before or after it, so
// that a longer number which merely holds a date is not read as one. A field begins with a digit,
// a quick test before the whole shape.
std::optional<FileNameDate> ReadLayouts(std::u16string_view name) {
  for (const CompiledLayout& layout : CompiledLayouts()) {
    if (layout.length > name.size()) continue;
    for (std::size_t at = 0; at + layout.length <= name.size(); ++at) {
      if (!IsDigitAt(name, at + layout.lead) || (at > 0 && IsDigitAt(name, at - 1)) ||
          IsDigitAt(name, at + layout.length)) {
        continue;
      }
      FieldValues values;
      if (FitsAt(layout.shape, name, at, values)) return ReadDate(values, kLayoutYears, layout.utc);
    }
  }
  return std::nullopt;
}

}  // namespace

TDateTime FileNameDate::WithTimeOf(TDateTime current) const {
  if (!time) return CombineDateTime(*EncodeDate(year, month, day), current);
  CalendarTime moment;
  moment.year = year;
  moment.month = month;
  moment.day = day;
  moment.hour = time->hour;
  moment.minute = time->minute;
  moment.second = time->second;
  moment.millisecond = time->millisecond.value_or(0);
  return *EncodeDateTime(moment);
}

std::optional<TDateTime> FileNameDate::LocalWithTimeOf(TDateTime current) const {
  const TDateTime moment = WithTimeOf(current);
  if (!utc) return moment;
  return UTCDayCountToLocalDT(moment);
}

std::optional<FileNameDate> DateFromFileName(std::u16string_view name,
                                             const NameDatePattern* pattern) {
  if (pattern) {
    if (auto date = pattern->Match(name)) return date;
  }
  return ReadLayouts(name);
}

}  // namespace stampwise

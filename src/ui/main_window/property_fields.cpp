/*
 * Collects pointers into a TFile or TFolder record in a fixed order, so that the code of the tabs
 * can handle both by index. A template fills in what the records have in common, and each FieldsOf
 * adds its own row, switch, lists and filter state. The pointers lead into the record passed in,
 * which must outlive the result.
 */
#include "ui/main_window/property_fields.h"

namespace stampwise::ui {
namespace {

// The entries of the Created, Modified and Accessed rows' own values.
struct OwnEntries {
  DateSource tab;
  DateSource item;
};

// TFile and TFolder name their common fields alike.
template <typename Record>
PropertyFields CommonFields(Record& f, const std::array<OwnEntries, 3>& own) {
  PropertyFields p;
  // The position is the link to the control: loading and storing pair entry i here with box i of
  // the tab, so both orders must change together.
  p.attributes = {&f.readonly, &f.Hidden, &f.Archive, &f.System, &f.Compress, &f.index};
  p.date_time = &f.DateTime;
  p.name_list = &f.NameList;
  p.rows = {
      {RowId::Created, &f.Created, own[0].tab, own[0].item},
      {RowId::Modified, &f.Modified, own[1].tab, own[1].item},
      {RowId::Accessed, &f.Accessed, own[2].tab, own[2].item},
  };
  p.offsets = {&f.OffsetDay,  &f.OffsetMonth,  &f.OffsetYear,
               &f.OffsetHour, &f.OffsetMinute, &f.OffsetSecond};
  p.limit = &f.Limit;
  p.limits = {&f.LimitDateMin, &f.LimitTimeMin, &f.LimitDateMax, &f.LimitTimeMax};
  p.forces = {&f.LimitMinForce, &f.LimitMaxForce};
  p.randoms = {&f.RandomDateMin, &f.RandomTimeMin, &f.RandomDateMax, &f.RandomTimeMax};
  p.random_strict = &f.RandomStrict;
  p.masks = {&f.MaskDay, &f.MaskMonth, &f.MaskYear, &f.MaskHour, &f.MaskMinute, &f.MaskSecond};
  p.date_pattern = &f.DatePattern;
  return p;
}

}  // namespace

// Gives null for a row the record lacks, such as Photo for folders. The pointer leads into the
// rows vector, so adding a row can invalidate it.
const RowFields* PropertyFields::row(RowId id) const {
  for (const RowFields& candidate : rows) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

PropertyFields FieldsOf(TFile& f) {
  using enum DateSource;
  PropertyFields p = CommonFields(f, {{{FileTabCreated, FileCreated},
                                       {FileTabModified, FileModified},
                                       {FileTabAccessed, FileAccessed}}});
  p.rows.push_back({RowId::Photo, &f.Photo, FileTabPhoto, JpegPhoto});
  p.date_sources = &Choices().FileDateSourceList;
  p.name_cases = &Choices().FileNameCaseList;
  // Worked out once, unlike the pointers: a later change of the filter shows only after FieldsOf
  // is called again.
  p.filter_active = f.Filter.DT || f.Filter.Size || f.Filter.Attribute || f.Filter.name;
  return p;
}

PropertyFields FieldsOf(TFolder& f) {
  using enum DateSource;
  PropertyFields p = CommonFields(f, {{{FolderTabCreated, FolderCreated},
                                       {FolderTabModified, FolderModified},
                                       {FolderTabAccessed, FolderAccessed}}});
  // Stays null for files, so it must be tested before use.
  p.sub_dir = &f.SubDir;
  p.date_sources = &Choices().FolderDateSourceList;
  p.name_cases = &Choices().FolderNameCaseList;
  p.filter_active = f.Filter.DT || f.Filter.Attribute || f.Filter.name;
  return p;
}

}  // namespace stampwise::ui

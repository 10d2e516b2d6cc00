#include "ui/main_window/property_fields.h"

namespace stampwise::ui {
namespace {

// TFile and TFolder name their common fields alike. tab_code and item_code: the codes of the
// Created row's own entries; the next rows follow them.
template <typename Record>
PropertyFields CommonFields(Record& f, std::int32_t tab_code, std::int32_t item_code) {
  PropertyFields p;
  p.attributes = {&f.readonly, &f.Hidden, &f.Archive, &f.System, &f.Compress, &f.index};
  p.date_time = &f.DateTime;
  p.name_list = &f.NameList;
  p.rows = {
      {RowId::Created, &f.CreatedDT, &f.CreatedDate, &f.CreatedTime, &f.CreatedList,
       &f.CreatedToggle, tab_code, item_code},
      {RowId::Modified, &f.ModifiedDT, &f.ModifiedDate, &f.ModifiedTime, &f.ModifiedList,
       &f.ModifiedToggle, tab_code + 1, item_code + 1},
      {RowId::Accessed, &f.AccessedDT, &f.AccessedDate, &f.AccessedTime, &f.AccessedList,
       &f.AccessedToggle, tab_code + 2, item_code + 2},
  };
  p.offsets = {&f.OffsetDay,  &f.OffsetMonth,  &f.OffsetYear,
               &f.OffsetHour, &f.OffsetMinute, &f.OffsetSecond};
  p.limit = &f.Limit;
  p.limits = {&f.LimitDateMin, &f.LimitTimeMin, &f.LimitDateMax, &f.LimitTimeMax};
  p.forces = {&f.LimitMinForce, &f.LimitMaxForce};
  p.randoms = {&f.RandomDateMin, &f.RandomTimeMin, &f.RandomDateMax, &f.RandomTimeMax};
  p.random_strict = &f.RandomStrict;
  p.masks = {&f.MaskDay, &f.MaskMonth, &f.MaskYear, &f.MaskHour, &f.MaskMinute, &f.MaskSecond};
  return p;
}

}  // namespace

const RowFields* PropertyFields::row(RowId id) const {
  for (const RowFields& candidate : rows) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

PropertyFields FieldsOf(TFile& f) {
  PropertyFields p = CommonFields(f, 1, 5);
  p.rows.push_back(
      {RowId::Photo, &f.PhotoDT, &f.PhotoDate, &f.PhotoTime, &f.PhotoList, &f.PhotoToggle, 4, 8});
  p.date_sources = &Choices().FileDateSourceList;
  p.name_cases = &Choices().FileNameCaseList;
  p.filter_active = f.Filter.DT || f.Filter.Size || f.Filter.Attribute || f.Filter.name;
  return p;
}

PropertyFields FieldsOf(TFolder& f) {
  PropertyFields p = CommonFields(f, 9, 12);
  p.sub_dir = &f.SubDir;
  p.date_sources = &Choices().FolderDateSourceList;
  p.name_cases = &Choices().FolderNameCaseList;
  p.filter_active = f.Filter.DT || f.Filter.Attribute || f.Filter.name;
  return p;
}

}  // namespace stampwise::ui

#pragma once
// The attribute bits an item is to have: each choice sets, clears or keeps its bit.
#include <cstdint>

#include "model/records.h"

namespace stampwise {

// The bits with attribute set (cbChecked), cleared (cbUnchecked) or as they are (cbGrayed).
std::uint32_t ApplyAttributeState(std::uint32_t attribute, TCheckBoxState state,
                                  std::uint32_t bits);

struct AttributeChoices {
  TCheckBoxState archive = cbGrayed;
  TCheckBoxState system = cbGrayed;
  TCheckBoxState hidden = cbGrayed;
  TCheckBoxState read_only = cbGrayed;
  TCheckBoxState not_indexed = cbGrayed;
  TCheckBoxState compress = cbGrayed;
};

template <typename Settings>  // TFile or TFolder
AttributeChoices AttributeChoicesOf(const Settings& settings) {
  return {settings.Archive,  settings.System, settings.Hidden,
          settings.readonly, settings.index,  settings.Compress};
}

// Whether a choice concerns the bits that only NTFS volumes keep (not indexed, compressed).
bool AsksNtfsAttributes(const AttributeChoices& choices);

// Archive, system, hidden and read-only always; not-indexed and compressed only on NTFS, elsewhere
// their bits stay as read.
std::uint32_t ChangeAttributes(std::uint32_t bits, const AttributeChoices& choices, bool on_ntfs);

}  // namespace stampwise

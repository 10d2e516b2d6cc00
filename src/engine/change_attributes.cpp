/*
 * Folds checkbox states into an attribute word one bit at a time, so bits without a choice pass
 * through unchanged.
 */
#include "engine/change_attributes.h"

#include "platform/file_system.h"

namespace stampwise {

std::uint32_t ApplyAttributeState(std::uint32_t attribute, TCheckBoxState state,
                                  std::uint32_t bits) {
  // With bits 0110 and attribute 0010, checked gives 0110, unchecked 0100 and grayed 0110.
  switch (state) {
    case cbChecked: return bits | attribute;
    case cbUnchecked: return bits & ~attribute;
    default: return bits;
  }
}

bool AsksNtfsAttributes(const AttributeChoices& choices) {
  // Must name the same choices as the on_ntfs branch of ChangeAttributes, since a caller may skip
  // the volume lookup on false.
  return choices.not_indexed != cbGrayed || choices.compress != cbGrayed;
}

std::uint32_t ChangeAttributes(std::uint32_t bits, const AttributeChoices& choices, bool on_ntfs) {
  bits = ApplyAttributeState(platform::kAttrArchive, choices.archive, bits);
  bits = ApplyAttributeState(platform::kAttrSystem, choices.system, bits);
  bits = ApplyAttributeState(platform::kAttrHidden, choices.hidden, bits);
  bits = ApplyAttributeState(platform::kAttrReadOnly, choices.read_only, bits);
  if (on_ntfs) {
    bits = ApplyAttributeState(platform::kAttrNotContentIndexed, choices.not_indexed, bits);
    bits = ApplyAttributeState(platform::kAttrCompressed, choices.compress, bits);
  }
  return bits;
}

}  // namespace stampwise

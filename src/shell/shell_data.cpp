/*
 * Merges the attribute masks of many items into one state per attribute: the first mask sets each
 * state, and later ones can only turn it gray.
 */
#include "platform/file_system.h"
#include "shell/shell.h"

namespace stampwise {

namespace {

// Gray is final, since neither comparison matches it: the bits 1, 1, 0, 1 give checked, checked,
// grayed, grayed.
void Fold(TCheckBoxState& state, bool has_bit, bool first) {
  if (first) {
    state = has_bit ? cbChecked : cbUnchecked;
  } else if ((has_bit && state == cbUnchecked) || (!has_bit && state == cbChecked)) {
    state = cbGrayed;
  }
}

}  // namespace

void TShellData::Add(std::uint32_t attributes) {
  const bool first = counter_ == 0;
  if (counter_ != UINT32_MAX) ++counter_;  // only "first or not" matters; never wrap back to first
  Fold(readonly, (attributes & platform::kAttrReadOnly) != 0, first);
  Fold(Archive, (attributes & platform::kAttrArchive) != 0, first);
  Fold(Hidden, (attributes & platform::kAttrHidden) != 0, first);
  Fold(System, (attributes & platform::kAttrSystem) != 0, first);
  Fold(Compress, (attributes & platform::kAttrCompressed) != 0, first);
  Fold(index, (attributes & platform::kAttrNotContentIndexed) != 0, first);
}

}  // namespace stampwise

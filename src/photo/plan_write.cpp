/*
 * Carries out a patch plan on an open file, choosing the way to write by the number of spans:
 * nothing, one direct write, or a journalled change.
 */
#include "photo/plan_write.h"

#include "platform/contents_change.h"

namespace stampwise {

platform::ContentsChange ChangeOf(const TPatchPlan& plan, std::uint64_t length) {
  platform::ContentsChange change;
  change.new_length = length;
  for (const TPatchSpan& span : plan) change.spans.push_back({span.Offset, span.Bytes});
  return change;
}

platform::Status WritePatchPlan(platform::File& file, const TPatchPlan& plan,
                                std::uint64_t length) {
  // An empty plan returns a default Status without touching the file.
  if (plan.empty()) return {};
  if (plan.size() == 1) return file.WriteAt(plan.front().Offset, plan.front().Bytes);
  return file.WriteJournalled(ChangeOf(plan, length));
}

}  // namespace stampwise

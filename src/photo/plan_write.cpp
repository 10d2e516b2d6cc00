#include "photo/plan_write.h"

#include "platform/contents_change.h"

namespace stampwise {

platform::Status WritePatchPlan(platform::File& file, const TPatchPlan& plan) {
  if (plan.empty()) return {};
  if (plan.size() == 1) return file.WriteAt(plan.front().Offset, plan.front().Bytes);
  const auto size = file.Size();
  if (!size.ok()) return size.error();
  platform::ContentsChange change;
  change.new_length = *size;
  for (const TPatchSpan& span : plan) change.spans.push_back({span.Offset, span.Bytes});
  return file.WriteJournalled(change);
}

}  // namespace stampwise

/*
 * Keeps one start time for the run, taken from the clock on first use and replaceable through
 * SetStartTime.
 */
#include "model/constants.h"

#include "platform/clock.h"

namespace stampwise {

namespace {
TDateTime& StartTimeValue() {
  static TDateTime value = platform::LocalNow();
  return value;
}
}  // namespace

TDateTime StartTime() { return StartTimeValue(); }

void SetStartTime(TDateTime value) { StartTimeValue() = value; }

}  // namespace stampwise

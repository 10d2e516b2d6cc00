#pragma once
// The tables of cases of the container tests: the name gtest gives each case, and the damaged or
// unusual files a planner must refuse, each with the kind of its failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "photo/byte_source.h"
#include "photo/patch_plan.h"

namespace stampwise::testing {

// Names each case of a table after its name field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

struct PlanFailureCase {
  const char* name;
  std::vector<std::uint8_t> (*make)();
  TFormatFailureKind expected;
};

// Plans the case's file and checks that it fails with the case's kind.
template <class Plan>
void ExpectPlanFailure(const PlanFailureCase& failure, Plan plan) {
  const std::vector<std::uint8_t> bytes = failure.make();
  const TPatchOutcome outcome = plan(TMemoryByteSource(bytes));
  ASSERT_FALSE(outcome.Ok());
  EXPECT_EQ(outcome.Failure().Kind, failure.expected) << outcome.Failure().Reason;
}

}  // namespace stampwise::testing

#pragma once
// The tables of cases of the container tests: the name gtest gives each case, and the damaged or
// unusual files a planner must refuse, each with the kind of its failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "photo/byte_source.h"
#include "photo/exif_block_dates.h"
#include "photo/patch_plan.h"
#include "photo/xmp_dates.h"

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

// The photo path's shortcuts give what the full steps give, on the file bytes: a read that finds
// the XMP packet without parsing it fails as the full read does, else gives its Exif dates; a plan
// handed the dates just read is the plan that reads them itself, or fails the same way.
template <class Read, class Plan>
void ExpectShortcutsAgree(const std::vector<std::uint8_t>& bytes, Read read, Plan plan) {
  const TMemoryByteSource source(bytes);
  const TFormatOutcome<TImageDates> full = read(source, TXmpRead::Parse);
  const TFormatOutcome<TImageDates> found = read(source, TXmpRead::FindOnly);
  ASSERT_EQ(found.Ok(), full.Ok());
  if (!full.Ok()) {
    EXPECT_EQ(found.Failure().Kind, full.Failure().Kind);
    return;
  }
  EXPECT_EQ(found.Get().HasExifBlock, full.Get().HasExifBlock);
  const TExifDates& dates = found.Get().Exif;
  const TExifDates& expected = full.Get().Exif;
  for (const auto& [value, wanted] : {std::pair{dates.DateTimeOriginal, expected.DateTimeOriginal},
                                      {dates.DateTimeDigitized, expected.DateTimeDigitized},
                                      {dates.DateTime, expected.DateTime}}) {
    ASSERT_EQ(value.MissingOrInvalid(), wanted.MissingOrInvalid());
    if (!wanted.MissingOrInvalid()) {
      EXPECT_EQ(ToMilliseconds(value), ToMilliseconds(wanted));
    }
  }
  EXPECT_EQ(found.Get().Xmp.Found, full.Get().Xmp.Found);
  EXPECT_FALSE(found.Get().Xmp.Parsed);

  const TPatchOutcome own = plan(source, std::nullopt);
  const TPatchOutcome handed = plan(source, full.Get());
  ASSERT_EQ(handed.Ok(), own.Ok());
  if (!own.Ok()) {
    EXPECT_EQ(handed.Failure().Kind, own.Failure().Kind);
    return;
  }
  ASSERT_EQ(handed.Get().size(), own.Get().size());
  for (std::size_t i = 0; i < own.Get().size(); ++i) {
    EXPECT_EQ(handed.Get()[i].Offset, own.Get()[i].Offset);
    EXPECT_EQ(handed.Get()[i].Bytes, own.Get()[i].Bytes);
  }
}

}  // namespace stampwise::testing

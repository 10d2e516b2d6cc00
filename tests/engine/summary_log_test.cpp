/*
 * Compares the lines of a run's log with expected text, where each SummaryLine pairs a text with
 * its bold flag. The functions under test only build lines from the messages, a date text, a TLog
 * or the counters of a TRun, so no files are touched.
 */
#include "engine/summary_log.h"

#include <gtest/gtest.h>

namespace stampwise {
namespace {

TEST(SummaryLog, StartAndEndLinesAreBoldWithTheDate) {
  const auto start = RunStartLines(Messages(), u"2026-12-22 10:00:00");
  EXPECT_EQ(start, (std::vector<SummaryLine>{{u"Processing started: 2026-12-22 10:00:00", true},
                                             {u"", false}}));
  const auto end = RunEndLines(Messages(), u"2026-12-22 10:00:05");
  EXPECT_EQ(end, (std::vector<SummaryLine>{{u"", false},
                                           {u"Processing ended: 2026-12-22 10:00:05", true}}));
}

TEST(SummaryLog, OnlyFailedItemsGiveALine) {
  TLog log;
  // A freshly initialized log counts as failed until Success is set, so an item abandoned halfway
  // still gets its line.
  log.Initialize(u"/data/a.txt");
  EXPECT_EQ(FailureLine(Messages(), log), (SummaryLine{u"/data/a.txt failed", false}));
  log.Success = true;
  EXPECT_FALSE(FailureLine(Messages(), log).has_value());
}

TEST(SummaryLog, SummaryCountsInOrder) {
  const struct {
    bool canceled;
    const char16_t* heading;
  } cases[] = {
      {false, u"Procesing summary:"},
      {true, u"Procesing summary: ( Aborted by user )"},
  };
  for (const auto& c : cases) {
    TRun run;
    run.Canceled = c.canceled;
    run.FISuccess = 1;
    run.FIExclude = 1;
    run.FIFailed = 1;
    // Analysed is not stored but added up: 4000000000 modified, 0 excluded and 2 failed make
    // 4000000002, more than a signed 32-bit number can hold. For files it is 1 + 1 + 1 = 3.
    run.FOSuccess = 4000000000u;
    run.FOFailed = 2;
    const std::vector<SummaryLine> expected{
        {u"", false},
        {c.heading, true},
        {u"", false},
        {u"3 file(s) analysed", false},
        {u"1 file(s) excluded", false},
        {u"1 file(s) modified", false},
        {u"1 file(s) failed", false},
        {u"", false},
        {u"4000000002 folder(s) analysed", false},
        {u"0 folder(s) excluded", false},
        {u"4000000000 folder(s) modified", false},
        {u"2 folder(s) failed", false},
        {u"", false},
        {u"Selected files and folders", true},
        {u"", false},
    };
    EXPECT_EQ(RunSummaryLines(Messages(), run), expected) << c.canceled;
  }
  EXPECT_EQ(SelectionLine(u"/data"), (SummaryLine{u"/data", false}));
}

}  // namespace
}  // namespace stampwise

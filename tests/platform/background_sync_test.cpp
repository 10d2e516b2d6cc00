// A flush made on another thread: a failure of it is given once, to the next one who asks, and
// never lost; asking for a flush while one runs waits for it.
#include "platform/background_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>

namespace stampwise::platform {
namespace {

TEST(BackgroundSync, AFailedFlushIsGivenOnceToWhoAsksNext) {
  std::atomic<int> flushes{0};
  std::atomic<bool> fail{false};
  BackgroundSync sync([&] {
    ++flushes;
    return fail ? Status(std::make_error_code(std::errc::io_error)) : Status();
  });
  ASSERT_TRUE(sync.Start().ok());
  EXPECT_TRUE(sync.Wait().ok());
  fail = true;
  ASSERT_TRUE(sync.Start().ok());
  // The next start waits for the flush out and fails with its error, starting none.
  EXPECT_EQ(sync.Start().error(), std::errc::io_error);
  EXPECT_TRUE(sync.Wait().ok());
  fail = false;
  ASSERT_TRUE(sync.Start().ok());
  EXPECT_TRUE(sync.Wait().ok());
  EXPECT_EQ(flushes, 3);

  fail = true;
  ASSERT_TRUE(sync.Start().ok());
  EXPECT_EQ(sync.Wait().error(), std::errc::io_error);
  EXPECT_TRUE(sync.Wait().ok());
}

}  // namespace
}  // namespace stampwise::platform

#pragma once
// How many threads read snapshots ahead of a run: enough to keep a share's round trips in
// flight, not one per core.
#include <cstddef>

namespace stampwise {

// STAMPWISE_THREADS when it holds a number from 1 to kMaxReadThreads (1: the run reads each
// snapshot itself, when it needs it), else kDefaultReadThreads.
inline constexpr std::size_t kDefaultReadThreads = 16;
inline constexpr std::size_t kMaxReadThreads = 256;
[[nodiscard]] std::size_t ReadThreads();
// Whether STAMPWISE_READ_AHEAD is "always": the threads read ahead on any machine (by default,
// on a machine of one core, only while the reads are slow, as on a share).
[[nodiscard]] bool ReadAheadAlways();

// Reads done or in flight ahead of the one processed, per thread: the window stays small and
// fixed, however large the folder.
inline constexpr std::size_t kReadsAheadPerThread = 4;

}  // namespace stampwise

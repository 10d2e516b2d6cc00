#pragma once
// Points of a journalled write where a test stops the program the hard way, to see what the next
// start makes of it. Only code can set the hook (tests do, in a child process): no input of a
// user reaches it.
namespace stampwise::platform::test_hooks {

enum class JournalPoint {
  SavedBytesWritten,  // the note holds the original bytes but is not shown yet
  JournalShown,       // flushed and shown; the file is untouched
  FileGrown,          // a longer file has its new length, its bytes still the old
  SpanWritten,        // after each span of new bytes
  FileCut,            // a shorter file has its new length
  FileFlushed,        // the new contents are on the disk; the note is still there
};

inline void (*at_journal_point)(JournalPoint point) = nullptr;

}  // namespace stampwise::platform::test_hooks

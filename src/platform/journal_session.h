#pragma once
// The journal a run keeps for all its journalled writes (File::WriteJournalled on the thread that
// holds the session): one file in the state folder, made and shown once, held with its lock for
// the whole run, and overwritten by each write's note, so that a write costs one flush of the
// journal instead of a note made, shown in its folder and removed every time. A note starts with
// a header that carries its length and a checksum: one cut short by a kill or a crash is no note,
// and its file was never touched. The file goes when the session ends.
#include <memory>

namespace stampwise::platform {

class JournalSession {
 public:
  JournalSession();
  ~JournalSession();
  JournalSession(const JournalSession&) = delete;
  JournalSession& operator=(const JournalSession&) = delete;

  struct State;  // the backend's

 private:
  std::unique_ptr<State> state_;
};

}  // namespace stampwise::platform

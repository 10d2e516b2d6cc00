#pragma once
// A file whose turn in the walk comes after writes still out on the pool: what the run does in
// that turn, kept until then.
#include <optional>

#include "engine/log.h"
#include "engine/photo_write_ahead.h"
#include "model/records.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace stampwise {

struct FileStamps {
  TDateTime created = 0;
  TDateTime modified = 0;
  TDateTime accessed = 0;
};

struct PendingFile {
  bool excluded = false;  // counted among the excluded, and nothing more
  bool in_walk = true;    // a file of a walked folder, not one selected itself
  bool issued = false;    // its write is out on the pool, to be taken back; else it is made
  TLog log;               // all but the outcome
  platform::FileIdentity identity;
  FileStamps as_read;
  std::optional<PhotoWriteAhead> photo;  // the write, when it is a photo's
  // Filled in by the write's thread.
  platform::Status outcome;
  std::optional<platform::DirectoryEntry> after;  // the entry once written, when tracked
};

}  // namespace stampwise

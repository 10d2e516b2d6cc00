#pragma once
// TProcess: one run over the selection. It walks the items, filters, computes, writes and counts
// each one, and tells its observer after every item.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/current.h"
#include "engine/folder_ahead.h"
#include "engine/item_recorder.h"
#include "engine/listed_snapshots.h"
#include "engine/log.h"
#include "engine/pending_file.h"
#include "engine/random_source.h"
#include "engine/read_ahead.h"
#include "engine/run_state.h"
#include "engine/selected_snapshots.h"
#include "engine/write_pool.h"
#include "engine/written_items.h"
#include "engine/xmp_sidecars.h"
#include "model/records.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

class ProcessObserver {
 public:
  virtual ~ProcessObserver() = default;
  // 0 once before the first item, 1 after each item that passed its filter (the log and the
  // counters include it), 2 once after the last item. A window observer forwards to the main
  // window first, then to the report window.
  virtual void Log_Messages(std::uint32_t P_State) = 0;
  // Called before each directory entry and each item: the window handles its pending events,
  // which is where Cancel sets TRun::Canceled.
  virtual void HandlePendingEvents() = 0;
};

struct ProcessContext {
  const TStringList& Items;
  const TFile& Files;
  const TFolder& Folders;
  TCurrent& Current;
  TRun& Run;
  TLog& Log;
  bool IsNTFS;  // the selection lies on an NTFS volume
  RandomSource& Random;
  ProcessObserver& Observer;
  ItemRecorder* Recorder = nullptr;  // a real run's record
  // Threads that read snapshots ahead; 0: ReadThreads() (STAMPWISE_THREADS or the default).
  std::size_t ReadThreads = 0;
  // Read ahead on any machine (else STAMPWISE_READ_AHEAD decides, or the cores and the reads).
  bool ReadAheadAlways = false;
};

class TProcess {
 public:
  explicit TProcess(const ProcessContext& context) : context_(context) {}

  // Errors raised while an item is filtered or computed end the run and reach the caller;
  // state 2 is then not reported.
  void Execute();

 private:
  // The sub-folder walked after the one being walked, opened and listed ahead of its turn.
  struct NextFolder {
    const platform::Folder& parent;
    const platform::DirectoryEntry& entry;
  };
  // A folder (or what opening it gave) listed as self in parent: its contents, then itself.
  // listed: its names when they were listed ahead, taken from there. Every level of a walk's
  // tree takes a frame of these two: they keep no more than they need (a tree thousands of
  // folders deep is walked on one stack).
  void WalkFolder(const platform::Result<platform::Folder>& folder, const platform::Folder& parent,
                  const platform::DirectoryEntry& self, const std::u16string& path,
                  ListedNames* listed = nullptr, const NextFolder* next = nullptr);
  void WalkContents(const platform::Folder& folder, const std::u16string& path,
                    ListedNames* listed = nullptr, const NextFolder* next = nullptr);
  // A sub-folder in its turn: as it was opened and listed ahead, or opened now.
  [[nodiscard]] FolderAhead::Opened OpenSubFolder(const platform::Folder& folder,
                                                  const platform::DirectoryEntry& sub_folder);
  void WalkFiles(const platform::Folder& folder, const std::u16string& prefix, ListedNames listed);
  // The snapshot of an entry as it stands now; one that is gone or no longer the item listed
  // keeps the listing's values and fails.
  void ReadListed(const platform::Folder& folder, const std::u16string& path,
                  const platform::DirectoryEntry& listed);
  // Both return whether the item was handed to the writer.
  bool ProcessFile();
  bool ProcessFolder();
  bool ProcessItem(std::uint32_t& success, std::uint32_t& failed, std::uint32_t& excluded);
  // The parts of an item's turn: its old values and the new ones, its write, and the outcome
  // counted and told (returns whether the item was handed to the writer).
  void Compute(TLog& log);
  [[nodiscard]] platform::Status Write();
  // The same for a file of a walked folder: a write of its stamps alone is timed, so that such
  // writes are issued on the pool once they are slow.
  [[nodiscard]] platform::Status WriteListedFile();
  bool Conclude(std::uint32_t& success, std::uint32_t& failed, const platform::Status& outcome);

  // A file of the folder whose files are walked, taken in its turn.
  void ProcessListedFile(const platform::Folder& folder);
  // The same while writes may be out on the pool: a write of the stamps alone is issued there.
  void ProcessListedFileAmidWrites(const platform::Folder& folder);
  // The selected items from first up to the next drive root, read ahead, each taken in its
  // turn; a selected folder is walked and ends the stretch. Returns the item to go on with.
  [[nodiscard]] std::size_t ProcessSelected(std::size_t first);
  // A file selected itself, taken in its turn, with writes out or not. A folder, or another
  // name of a file whose write is out, is read once the writes out are done.
  [[nodiscard]] bool ReadSelected(SelectedSnapshots& ahead, std::size_t index);
  void ProcessSelectedFile();
  // Tells the snapshots read ahead of the writes of a file's turn: its own when written, and
  // the sidecars its photo's write changed.
  void NoteWrites(bool written, const platform::FileIdentity& identity,
                  std::size_t sidecars_before);
  // What the folder's walk learns of a file after its turn.
  void AfterFile(const platform::Folder& folder, const FileStamps& as_read,
                 const std::u16string& name_as_read, bool written, std::size_t sidecars_before);

  // Counts the current file among the excluded in its turn, after the writes out.
  void ExcludeAmidWrites(const FileStamps& as_read, bool in_walk);
  // Computes the current file amid writes out, and issues its write when it may be (true); else
  // every write out is settled and the run's log holds the file's.
  [[nodiscard]] bool ComputeAmidWrites(const FileStamps& as_read, bool in_walk);
  // Whether a file's turn may leave its write out on the pool.
  [[nodiscard]] bool WritesAhead() const;
  // Records the current file's write, in turn, and issues it, when it may be (a write of its
  // stamps alone while those are slow, or a photo's patch); false: nothing was recorded or
  // issued, and log is the caller's still.
  [[nodiscard]] bool IssueWrite(TLog& log, const FileStamps& as_read, bool in_walk);
  // The current file's turn, kept until its write is taken back (once the window has room).
  PendingFile& AddPending(TLog log, const FileStamps& as_read, bool in_walk);
  void IssueStampsWrite(TLog log, const FileStamps& as_read, bool in_walk);
  void IssuePhotoWrite(TLog log, const FileStamps& as_read, PhotoWriteAhead photo, bool in_walk);
  [[nodiscard]] bool IsPending(const platform::FileIdentity& identity) const;
  // Whether the current file is another name of one whose write is out; if so, it is read again
  // once that write is done (false: it is gone).
  [[nodiscard]] bool FreshAfterPendingWrites(const platform::Folder& folder,
                                             const std::u16string& prefix);
  // Ends the oldest pending file's turn; without wait only when its write has finished (false:
  // it has not).
  bool SettleOldest(bool wait);
  void SettleFinished();
  void SettleAll();
  void Settle(PendingFile& file);

  ProcessContext context_;
  // A sidecar that two photos share is written once.
  SidecarLedger sidecars_;
  // Written files are looked up again only when a folder is redated from its files.
  bool track_written_files_ = false;
  // A real run that writes photo dates, with threads to write them.
  bool photo_writes_ahead_ = false;
  // Reads the snapshots of a folder's entries ahead of the one processed; for one run.
  std::optional<ReadAheadPool> pool_;
  std::optional<WrittenItems> written_;
  std::optional<SnapshotWindow> snapshot_window_;
  std::optional<FolderAhead> folder_ahead_;
  // In turn order; the pool's writes point into them, so the pool goes first.
  std::deque<PendingFile> pending_;
  std::optional<WritePool> writes_;
};

}  // namespace stampwise

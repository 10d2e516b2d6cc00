// slow-share: a passthrough FUSE file system that delays every request by a fixed time, a model
// of a network share for the benchmarks. Not part of the product.
//   slow-share [-o delay_ms=0.5] [-o max_threads=64] [FUSE options] SOURCE MOUNTPOINT
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>

#include "share.h"

namespace stampwise::bench {

namespace {

// Filled in by fuse_opt_parse through member offsets, so an option that is not given keeps the
// default here. The timeouts are in seconds; 0 makes the kernel ask again each time instead of
// using its cache.
struct Options {
  const char* source = nullptr;
  double delay_ms = 0.5;
  double attr_timeout = 0;
  double entry_timeout = 0;
  double negative_timeout = 0;
};

// The %lf formats write a double, so the members they point to must stay of that type.
const fuse_opt kOptions[] = {
    {"delay_ms=%lf", offsetof(Options, delay_ms), 0},
    {"attr_timeout=%lf", offsetof(Options, attr_timeout), 0},
    {"entry_timeout=%lf", offsetof(Options, entry_timeout), 0},
    {"negative_timeout=%lf", offsetof(Options, negative_timeout), 0},
    FUSE_OPT_END,
};

// Returning 0 takes an argument out of the list and 1 leaves it for libfuse. The first argument
// that is no option becomes the source and the second stays as the mount point: with "/data /mnt",
// /data is taken and /mnt left.
int TakeSource(void* data, const char* argument, int key, fuse_args*) {
  auto& options = *static_cast<Options*>(data);
  if (key != FUSE_OPT_KEY_NONOPT || options.source != nullptr) return 1;
  options.source = argument;
  return 0;
}

// Frees what the argument list allocated while it was parsed and extended; the fuse_args itself
// lives on the stack of Run.
struct FreeArgs {
  void operator()(fuse_args* args) const { fuse_opt_free_args(args); }
};
// fuse_parse_cmdline allocates the mount point with malloc, so it goes back through free.
struct FreeText {
  void operator()(char* text) const { ::free(text); }
};
struct DestroySession {
  void operator()(fuse_session* session) const { fuse_session_destroy(session); }
};
struct DestroyLoopConfig {
  void operator()(fuse_loop_config* config) const { fuse_loop_cfg_destroy(config); }
};

// Not owners: they undo a step of the session's setup.
struct RemoveSignalHandlers {
  void operator()(fuse_session* session) const { fuse_remove_signal_handlers(session); }
};
struct Unmount {
  void operator()(fuse_session* session) const { fuse_session_unmount(session); }
};

void PrintUsage(const char* program) {
  ::printf(
      "usage: %s [options] SOURCE MOUNTPOINT\n"
      "    -o delay_ms=MS          delay of every request (0.5)\n"
      "    -o attr_timeout=S       how long the kernel keeps attributes (0)\n"
      "    -o entry_timeout=S      how long the kernel keeps names (0)\n"
      "    -o negative_timeout=S   how long the kernel keeps a name's absence (0)\n",
      program);
  fuse_cmdline_help();
  fuse_lowlevel_help();
}

// On a single thread the delays add up: ten waiting requests at 0.5 ms take at least 5 ms. The
// threaded loop lets them overlap, up to max_threads.
int Loop(fuse_session* session, const fuse_cmdline_opts& command_line) {
  if (command_line.singlethread) return fuse_session_loop(session);
  const std::unique_ptr<fuse_loop_config, DestroyLoopConfig> config(fuse_loop_cfg_create());
  fuse_loop_cfg_set_clone_fd(config.get(), static_cast<unsigned int>(command_line.clone_fd));
  fuse_loop_cfg_set_max_threads(config.get(), command_line.max_threads);
  fuse_loop_cfg_set_idle_threads(config.get(), command_line.max_idle_threads);
  return fuse_session_loop_mt(session, config.get());
}

// Each guard is declared right after its step has succeeded, so an early return undoes just the
// steps taken. They run in reverse: unmount, remove the signal handlers, destroy the session, then
// release the inodes and arguments. The default for max_threads is inserted ahead of the user's
// options, so that a value given by the user is parsed later and wins.
int Run(int argc, char* argv[]) {
  fuse_args arguments = FUSE_ARGS_INIT(argc, argv);
  const std::unique_ptr<fuse_args, FreeArgs> free_arguments(&arguments);
  Options options;
  if (fuse_opt_parse(&arguments, &options, kOptions, TakeSource) != 0) return 1;
  // Every request in flight needs a thread of its own; libfuse's default is 10.
  fuse_opt_insert_arg(&arguments, 1, "-omax_threads=64");
  fuse_cmdline_opts command_line{};
  if (fuse_parse_cmdline(&arguments, &command_line) != 0) return 1;
  const std::unique_ptr<char, FreeText> mountpoint(command_line.mountpoint);
  if (command_line.show_help) {
    PrintUsage(argv[0]);
    return 0;
  }
  if (options.source == nullptr || !mountpoint) {
    PrintUsage(argv[0]);
    return 1;
  }

  // Opened before mounting, so the share may be mounted over its own source.
  UniqueFd root(::open(options.source, O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  // The status also supplies the device and inode number under which the table files the root.
  if (!root || ::fstat(root.get(), &status) != 0) {
    ::perror(options.source);
    return 1;
  }
  // The session keeps a pointer to this object for its handlers, so it is declared before the
  // session and outlives it. A delay_ms of 0.5 becomes 500000 ns.
  Share share{InodeTable(std::move(root), status),
              std::chrono::round<std::chrono::nanoseconds>(
                  std::chrono::duration<double, std::milli>(options.delay_ms)),
              options.attr_timeout, options.entry_timeout, options.negative_timeout};

  // Slots that no Add function sets stay null, and libfuse answers those requests itself.
  fuse_lowlevel_ops operations{};
  AddEntryOperations(operations);
  AddFileOperations(operations);
  AddFolderOperations(operations);
  AddXattrOperations(operations);
  const std::unique_ptr<fuse_session, DestroySession> session(
      fuse_session_new(&arguments, &operations, sizeof operations, &share));
  if (!session) return 1;
  if (fuse_set_signal_handlers(session.get()) != 0) return 1;
  const std::unique_ptr<fuse_session, RemoveSignalHandlers> signal_handlers(session.get());
  if (fuse_session_mount(session.get(), mountpoint.get()) != 0) return 1;
  const std::unique_ptr<fuse_session, Unmount> mounted(session.get());
  // Forks unless kept in the foreground, so it has to come before the loop starts its threads,
  // which a fork would not carry over. Coming after the mount, it leaves earlier errors visible on
  // the terminal. Threads started later inherit the timer slack set next.
  fuse_daemonize(command_line.foreground);
  // The default slack of 50 us would lengthen every short delay by a tenth.
  ::prctl(PR_SET_TIMERSLACK, 1UL);
  return Loop(session.get(), command_line) == 0 ? 0 : 1;
}

}  // namespace

}  // namespace stampwise::bench

int main(int argc, char* argv[]) { return stampwise::bench::Run(argc, argv); }

// A journalled write in a process of its own, ended the hard way at the point its second argument
// numbers (none when it is "none"): writes GrownContents over the file its first argument names.
// Exits 0 when the write succeeded.
#include <windows.h>

#include <string>
#include <vector>

#include "journal_writer_change.h"
#include "platform/file.h"
#include "platform/journal_test_hooks.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

int kill_at = -1;

void EndAtChosenPoint(stampwise::platform::test_hooks::JournalPoint point) {
  if (static_cast<int>(point) == kill_at) TerminateProcess(GetCurrentProcess(), 9);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace stampwise;
  const std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
  if (arguments.size() != 2) return 2;
  if (arguments[1] != "none") kill_at = std::stoi(arguments[1]);
  platform::test_hooks::at_journal_point = EndAtChosenPoint;
  auto file = platform::File::OpenPath(FromUtf8(arguments[0]), platform::FileAccess::ReadWrite);
  if (!file.ok()) return 1;
  const auto old = file->ReadPrefix(SIZE_MAX);
  if (!old.ok()) return 1;
  const std::string grown = testing::GrownContents(std::string(old->begin(), old->end()));
  const std::vector<std::uint8_t> after(grown.begin(), grown.end());
  return file->WriteJournalled(platform::ChangeBetween(*old, after)).ok() ? 0 : 1;
}

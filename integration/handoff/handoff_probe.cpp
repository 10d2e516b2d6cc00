// Stands in for stampwise on the program side of the hand-off: runs the real start-up sequence
// with a window that writes what it is asked to do into $STAMPWISE_PROBE_OUTPUT.
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "platform/text.h"
#include "shell/global_data.h"
#include "shell/memory_registry.h"
#include "shell/startup.h"

namespace {

using stampwise::ToUtf8;

// Turns each call on the window into a line of text, in call order, so the tests can check the
// sequence as well as the content. It keeps a reference to the stream, which has to outlive it.
class ProbeWindow : public stampwise::MainWindowPort {
 public:
  explicit ProbeWindow(std::ostream& out) : out_(out) {}
  void LoadAllControls() override { out_ << "filled\n"; }
  void ActivatePropertyTab(stampwise::PropertyTab tab, bool hide_folder_tab) override {
    out_ << "tab " << (tab == stampwise::PropertyTab::File ? "file" : "folder")
         << (hide_folder_tab ? " (folder tab hidden)" : "") << "\n";
  }
  void ShowInformation(const std::u16string& text) override {
    out_ << "information " << ToUtf8(text) << "\n";
  }
  void ShowError(const std::u16string& text) override { out_ << "error " << ToUtf8(text) << "\n"; }
  // Only noted here: main still writes its summary and adds "ended" near the end of the report.
  void EndProgram() override { ended = true; }

  bool ended = false;

 private:
  std::ostream& out_;
};

// The tests search for several of these lines as one string, so their order and wording are part
// of what they check.
void Summarise(std::ostream& out, const stampwise::TData& data) {
  const auto& shell = data.Shell;
  out << "verb " << shell.Verb() << "\nfiles " << shell.FileNum() << "\nfolders "
      << shell.FolderNum() << "\npicked " << ToUtf8(shell.Picked()) << "\nchanged "
      << data.Run.Changed << "\n";
  for (const auto& item : shell.Items()) out << "item " << ToUtf8(item) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const char* output_path = std::getenv("STAMPWISE_PROBE_OUTPUT");
  if (output_path == nullptr) {
    std::cerr << "handoff_probe: STAMPWISE_PROBE_OUTPUT is not set\n";
    return 2;
  }
  // Creates the file before anything else happens, which lets a test tell from its existence
  // whether the probe was started.
  std::ofstream out(output_path);
  std::vector<std::u16string> parameters;
  for (int i = 1; i < argc; ++i) parameters.push_back(stampwise::platform::PathFromNative(argv[i]));

  stampwise::TData& data = stampwise::GlobalData();
  stampwise::StartupSequence startup(data, parameters);
  ProbeWindow window(out);
  // With a hint there is nothing to hand over: no control is loaded and the report is just these
  // two lines.
  if (const auto hint = startup.CheckHandoff()) {
    out << "information " << ToUtf8(*hint) << "\ndone\n";
    return 0;
  }
  stampwise::testing::MemoryRegistry registry;  // never the user's own settings
  startup.CreationStep(window, registry);
  const auto deadline = std::chrono::steady_clock::now() + startup.kHandoffTextTimeout;
  // A negative descriptor leaves nothing to wait for, so the loop is skipped or left.
  while (!startup.HandoffOver() && startup.HandoffDescriptor() >= 0) {
    pollfd wanted{startup.HandoffDescriptor(), POLLIN, 0};
    ::poll(&wanted, 1, 100);
    // Called after data and after an empty 100 ms wait alike, so the deadline below is looked at
    // even when nothing arrives.
    startup.PollHandoff(window);
    if (std::chrono::steady_clock::now() > deadline) startup.HandoffTimedOut(window);
  }
  Summarise(out, data);
  // "done" has to stay last, because the reader takes it as the sign of a complete report.
  out << (window.ended ? "ended\n" : "") << "done\n";
  return 0;
}

#pragma once
// The program's start-up and its side of the hand-off, without any toolkit: the Qt main() and
// main window call these steps and keep only the windows' work.
//
//   main():        StartupSequence startup(GlobalData(), parameters);
//                  if (auto hint = startup.CheckHandoff()) { show *hint; return; }
//   main window:   startup.CreationStep(*this, registry);   (inside its construction)
//                  watch startup.HandoffDescriptor() (when >= 0) and call PollHandoff on input;
//                  after kHandoffTextTimeout without the text call HandoffTimedOut;
//                  on a copy-data window message call OnCopyData and reply with its result;
//                  on close store settings only when WindowFilled().
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handoff.h"
#include "shell/main_window_port.h"

namespace stampwise {

class TData;

namespace platform {
class Registry;
}

// The first step of every start, before anything else: finishes or undoes what an interrupted
// run left half done (a two-step rename, a temporary file, a photo written in place). The text
// that tells the user what was done; empty when there was nothing to do.
std::u16string RecoverInterruptedSteps();

class StartupSequence {
 public:
  // How long the program waits for the text once it has set the event.
  static constexpr std::chrono::seconds kHandoffTextTimeout{30};

  // parameters: the command-line parameters without the program name.
  StartupSequence(TData& data, std::vector<std::u16string> parameters);

  // Exactly one parameter: it is the selection text and no event is used.
  [[nodiscard]] bool SingleParameterStart() const { return single_parameter_start_; }

  // Start-up steps 2 to 4: the text of the information box to show before ending at once
  // (no window, no settings), or nothing when start-up goes on.
  [[nodiscard]] std::optional<std::u16string> CheckHandoff() const;

  // The main window's creation step: tells why the stored settings could not be loaded (the
  // defaults are used then), reads the settings, then takes the single parameter or sets the
  // event. Ends the program through the window when the event has gone.
  void CreationStep(MainWindowPort& window, platform::Registry& registry);

  // The connection the text arrives on, for the event loop to watch; -1 when there is none.
  [[nodiscard]] int HandoffDescriptor() const;
  // Takes what has arrived on that connection; the text, once whole, goes to OnCopyData.
  void PollHandoff(MainWindowPort& window);
  // The text did not come in time: tells the user and ends the program.
  void HandoffTimedOut(MainWindowPort& window);

  // The copy-data message: copies the text during the call, then presets and fills the
  // window. Returns the message result: 1 when the text was taken.
  std::int32_t OnCopyData(MainWindowPort& window, std::u16string_view text);

  // Whether the hand-off is over: the text arrived, or the program was told to end.
  [[nodiscard]] bool HandoffOver() const { return handoff_over_; }
  // Whether the window was filled from the records; only then may closing store settings.
  [[nodiscard]] bool WindowFilled() const { return window_filled_; }

 private:
  void TakeSelection(MainWindowPort& window);
  void EndWithoutData(MainWindowPort& window);

  TData& data_;
  std::vector<std::u16string> parameters_;
  bool single_parameter_start_;
  std::unique_ptr<platform::HandoffReceiver> receiver_;
  bool handoff_over_ = false;
  bool window_filled_ = false;
};

}  // namespace stampwise

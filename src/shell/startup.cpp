/*
 * Leads the program from launch to a filled window or an early end. The selection comes either
 * from the single command-line parameter or, after CreationStep has set the event, through
 * PollHandoff or OnCopyData. Both ways meet in TakeSelection, while a lost event, a failed
 * connection or a timeout leads to EndWithoutData. Either of these two sets handoff_over_, which
 * makes later texts and timeouts count for nothing.
 */
#include "shell/startup.h"

#include "lang/messages.h"
#include "model/settings_error.h"
#include "platform/intent.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "shell/preset.h"

namespace stampwise {

std::u16string RecoverInterruptedSteps() {
  const std::vector<std::u16string> done = platform::RecoverIntents();
  if (done.empty()) return {};
  std::u16string text = u"An interrupted run had left work half done; Stampwise";
  for (const std::u16string& line : done) text += u"\n  " + line;
  return text;
}

// The count is read from parameters_, not from the moved-from argument; this relies on parameters_
// being declared before single_parameter_start_.
StartupSequence::StartupSequence(TData& data, std::vector<std::u16string> parameters)
    : data_(data),
      parameters_(std::move(parameters)),
      single_parameter_start_(parameters_.size() == 1) {}

std::optional<std::u16string> StartupSequence::CheckHandoff() const {
  if (single_parameter_start_ || platform::HandoffEventExists(platform::kHandoffEventName)) {
    return std::nullopt;
  }
  return Messages().MSG_GLLaunchHint;
}

void StartupSequence::CreationStep(MainWindowPort& window, platform::Registry& registry) {
  // A store that could not be loaded stands in with the defaults; the user learns why first.
  if (const std::u16string problem = registry.LoadProblem(); !problem.empty()) {
    window.ShowError(problem);
  }
  try {
    data_.ReadAllConfig(registry);
  } catch (const SettingsError& error) {
    // The window stays in its initial state and the event is not set.
    window.ShowError(error.Message());
    return;
  }
  if (single_parameter_start_) {
    data_.Shell.WMCopyData = parameters_.front();
    TakeSelection(window);
    return;
  }
  receiver_ = platform::SignalHandoffEvent(platform::kHandoffEventName);
  // No receiver means the event has gone since CheckHandoff, so no text can be expected.
  if (!receiver_) EndWithoutData(window);
}

int StartupSequence::HandoffDescriptor() const {
  return receiver_ ? receiver_->PollDescriptor() : -1;
}

void StartupSequence::PollHandoff(MainWindowPort& window) {
  if (!receiver_) return;
  std::u16string text;
  const auto state = receiver_->Poll([&text](std::u16string_view arrived) {
    text = arrived;
    return 1;
  });
  if (state == platform::HandoffState::Waiting) return;
  // Dropped before the outcome is handled: from here HandoffDescriptor gives -1 and another
  // PollHandoff returns at once.
  receiver_.reset();
  if (state == platform::HandoffState::Received) {
    OnCopyData(window, text);
  } else {
    EndWithoutData(window);
  }
}

void StartupSequence::HandoffTimedOut(MainWindowPort& window) {
  // The timeout may fire after the text has been taken; it must not end a program in use.
  if (handoff_over_) return;
  receiver_.reset();
  EndWithoutData(window);
}

std::int32_t StartupSequence::OnCopyData(MainWindowPort& window, std::u16string_view text) {
  // One selection per start; a text beside the command-line parameter is not taken either.
  if (single_parameter_start_ || handoff_over_) return 0;
  data_.Shell.WMCopyData = text;
  TakeSelection(window);
  return 1;
}

void StartupSequence::TakeSelection(MainWindowPort& window) {
  // Set before the text is examined, so a rejected selection also uses up the one hand-off.
  handoff_over_ = true;
  try {
    PresetFromSelection(data_);
  } catch (const SelectionError& error) {
    window.ShowError(FromUtf8(error.what()));
    // window_filled_ stays false, which tells the closing window not to store settings.
    return;
  }
  window.LoadAllControls();
  window_filled_ = true;
  // One folder among many files is enough to open the Folder tab; File needs a folder count of 0.
  window.ActivatePropertyTab(data_.Shell.FolderNum() == 0 ? PropertyTab::File : PropertyTab::Folder,
                             data_.Shell.FolderNum() == 0);
}

void StartupSequence::EndWithoutData(MainWindowPort& window) {
  handoff_over_ = true;
  window.ShowInformation(Messages().MSG_GLShellNoData);
  window.EndProgram();
}

}  // namespace stampwise

/*
 * Implements MainWindowPort with public fields in place of real controls, which a test reads after
 * the calls. Nothing is ever reset, so a fresh count needs a new object.
 */
#pragma once
// A main window that only records what the start-up code asked of it.
#include <optional>
#include <string>
#include <vector>

#include "shell/main_window_port.h"

namespace stampwise::testing {

class RecordingWindow : public MainWindowPort {
 public:
  void LoadAllControls() override { ++loads; }
  void ActivatePropertyTab(PropertyTab tab, bool hide_folder_tab) override {
    active_tab = tab;
    folder_tab_hidden = hide_folder_tab;
  }
  void ShowInformation(const std::u16string& text) override { information.push_back(text); }
  void ShowError(const std::u16string& text) override { errors.push_back(text); }
  // Returns like any other call, so the code that asked for the end runs on.
  void EndProgram() override { ended = true; }

  int loads = 0;
  // Empty until a tab is activated; a later call overwrites the earlier tab.
  std::optional<PropertyTab> active_tab;
  bool folder_tab_hidden = false;
  std::vector<std::u16string> information;
  std::vector<std::u16string> errors;
  bool ended = false;
};

}  // namespace stampwise::testing

#pragma once
// What the start-up and hand-off code needs of the main window; the Qt window implements it,
// tests use their own.
#include <string>

namespace stampwise {

enum class PropertyTab { Folder, File };

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;
  // Fills every control from the records.
  virtual void LoadAllControls() = 0;
  // Makes a property tab the active page; hide_folder_tab hides the folder tab.
  virtual void ActivatePropertyTab(PropertyTab tab, bool hide_folder_tab) = 0;
  // A message box with the information icon and one OK button.
  virtual void ShowInformation(const std::u16string& text) = 0;
  // The application's general error display.
  virtual void ShowError(const std::u16string& text) { ShowInformation(text); }
  // Ends the program without storing settings.
  virtual void EndProgram() = 0;
};

}  // namespace stampwise

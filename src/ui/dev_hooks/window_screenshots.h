#pragma once
// For the screenshot script: when STAMPWISE_SCREENSHOT_DIR names a folder, the shown main window
// saves a picture of every tab and every shown sub-page there and the program ends.
class QWidget;

namespace stampwise::ui {

class TMN_Form;

// Does nothing unless the variable is set. File names: STAMPWISE_SCREENSHOT_PREFIX (may be
// empty) followed by the component name of the page, ".png".
void ScheduleScreenshots(TMN_Form& window);

}  // namespace stampwise::ui

// The main window's side of the hand-off: the creation step and the wait for the text.
#include <QSocketNotifier>
#include <QTimer>

#include "platform/registry.h"
#include "shell/startup.h"
#include "ui/main_window/main_window.h"

namespace stampwise::ui {

bool TMN_Form::RunCreationStep(StartupSequence& startup) {
  startup.CreationStep(*this, *platform::OpenUserRegistry());
  if (ending_) return false;
  const int descriptor = startup.HandoffDescriptor();
  if (descriptor < 0) return true;
  auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this, &startup, notifier] {
    startup.PollHandoff(*this);
    if (startup.HandoffOver()) notifier->setEnabled(false);
  });
  QTimer::singleShot(StartupSequence::kHandoffTextTimeout, this, [this, &startup] {
    if (!startup.HandoffOver()) startup.HandoffTimedOut(*this);
  });
  return true;
}

}  // namespace stampwise::ui

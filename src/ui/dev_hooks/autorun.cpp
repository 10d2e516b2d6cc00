/*
 * Runs the selection without a user when STAMPWISE_AUTORUN is set, then ends the program with an
 * exit code that tells the outcome. The work is queued with a zero delay, because
 * QCoreApplication::exit has no effect before the event loop runs.
 */
#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "model/set_stored_value.h"
#include "shell/global_data.h"
#include "ui/dev_hooks/dev_hooks.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/processing_controller.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {

void StartAutoRun(const DevHookTargets& targets) {
  const QByteArray mode = qgetenv("STAMPWISE_AUTORUN");
  if (mode.isEmpty()) return;
  QTimer::singleShot(0, &targets.processing, [targets, mode] {
    TData& data = targets.data;
    const QString overrides = QString::fromLocal8Bit(qgetenv("STAMPWISE_AUTORUN_SET"));
    // Overrides apply in order, and the first bad one ends the program before anything is run.
    for (const QString& line : overrides.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      std::u16string error;
      if (!SetStoredValue(ToU16(line), data.Settings, data.Folders, data.Files, error)) {
        std::fprintf(stderr, "STAMPWISE_AUTORUN_SET: %s\n",
                     ToQString(error).toLocal8Bit().constData());
        QCoreApplication::exit(2);
        return;
      }
    }
    // Any other non-empty mode makes a real run.
    data.Run.Simulate = mode == "simulate";
    data.Run.Changed = true;
    bool cancel_ok = false;
    const int cancel_ms = qEnvironmentVariableIntValue("STAMPWISE_AUTORUN_CANCEL_MS", &cancel_ok);
    QElapsedTimer clock;
    clock.start();
    if (cancel_ok) {
      // Queued before ExecuteRun, which returns only after the run; the click needs events to be
      // handled meanwhile.
      QTimer::singleShot(cancel_ms, &targets.main_window.Controls().cancel,
                         &QAbstractButton::click);
    }
    const bool ran = targets.processing.ExecuteRun();
    if (cancel_ok) {
      // With a cancel due at 200 ms and a run that ends at 260 ms, this prints 60.
      std::fprintf(stderr, "cancel took effect %lld ms after it was due%s\n",
                   clock.elapsed() - cancel_ms, data.Run.Canceled ? "" : " (the run ended before)");
    }
    const bool failures = data.Run.FIFailed > 0 || data.Run.FOFailed > 0;
    QCoreApplication::exit(!ran ? 3 : failures ? 1 : 0);
  });
}

}  // namespace stampwise::ui

// A hidden hook for benchmarks and scripted checks: with STAMPWISE_AUTORUN set ("run" or
// "simulate") the window, once its event loop runs, applies the overrides of
// STAMPWISE_AUTORUN_SET (assignments as stampwise-run --set takes them, one a line) to the
// records as read from the store, runs the selection through the window exactly as Apply does
// (without the confirmation), and ends the program: 0 without failures, 1 with failures, 2 for a
// bad override, 3 when an error ended the run. Nothing is written to the store.
// With STAMPWISE_AUTORUN_CANCEL_MS=N, Cancel is pressed N ms into the run and the time from then
// to the end of the run is printed on stderr.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "model/set_stored_value.h"
#include "shell/global_data.h"
#include "ui/main_window/processing_controller.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {

void ProcessingController::StartAutoRunIfAsked() {
  const QByteArray mode = qgetenv("STAMPWISE_AUTORUN");
  if (mode.isEmpty()) return;
  QTimer::singleShot(0, this, [this, mode] {
    const QString overrides = QString::fromLocal8Bit(qgetenv("STAMPWISE_AUTORUN_SET"));
    for (const QString& line : overrides.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      std::u16string error;
      if (!SetStoredValue(ToU16(line), data_.Settings, data_.Folders, data_.Files, error)) {
        std::fprintf(stderr, "STAMPWISE_AUTORUN_SET: %s\n",
                     ToQString(error).toLocal8Bit().constData());
        QCoreApplication::exit(2);
        return;
      }
    }
    data_.Run.Simulate = mode == "simulate";
    data_.Run.Changed = true;
    bool cancel_ok = false;
    const int cancel_ms = qEnvironmentVariableIntValue("STAMPWISE_AUTORUN_CANCEL_MS", &cancel_ok);
    QElapsedTimer clock;
    clock.start();
    if (cancel_ok) QTimer::singleShot(cancel_ms, &controls_.cancel, &QAbstractButton::click);
    const bool ran = ExecuteRun();
    if (cancel_ok) {
      std::fprintf(stderr, "cancel took effect %lld ms after it was due%s\n",
                   clock.elapsed() - cancel_ms,
                   data_.Run.Canceled ? "" : " (the run ended before)");
    }
    const bool failures = data_.Run.FIFailed > 0 || data_.Run.FOFailed > 0;
    QCoreApplication::exit(!ran ? 3 : failures ? 1 : 0);
  });
}

}  // namespace stampwise::ui

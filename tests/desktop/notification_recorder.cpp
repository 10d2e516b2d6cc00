// notification-recorder: a stand-in for the desktop's notification service. Takes the service's
// name on the session bus, writes the summary and the body of every Notify call as two lines to
// the file given, and answers as a server would. Writes "ready" into READY_FILE once it owns
// the name.
// Usage: notification-recorder RECORD_FILE READY_FILE
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

class Recorder : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit Recorder(QString record) : record_(std::move(record)) {}

 public slots:
  uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expire_timeout) {
    (void)app_name, (void)replaces_id, (void)app_icon, (void)actions, (void)hints;
    (void)expire_timeout;
    QFile file(record_);
    if (file.open(QIODevice::Append)) file.write((summary + u'\n' + body + u'\n').toUtf8());
    return ++last_id_;
  }

 private:
  QString record_;
  uint last_id_ = 0;
};

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: notification-recorder RECORD_FILE READY_FILE\n");
    return 2;
  }
  Recorder recorder(QString::fromLocal8Bit(argv[1]));
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
    std::fprintf(stderr, "notification-recorder: cannot take the service's name\n");
    return 1;
  }
  QFile ready(QString::fromLocal8Bit(argv[2]));
  if (!ready.open(QIODevice::WriteOnly) || ready.write("ready\n") < 0) return 1;
  ready.close();
  return QCoreApplication::exec();
}

#include "notification_recorder.moc"

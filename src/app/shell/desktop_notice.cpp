#include "app/shell/desktop_notice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace stampwise::shell_app {

namespace {

constexpr int kReplyTimeoutMs = 5000;
constexpr int kServerDefaultExpiry = -1;

}  // namespace

bool NotifyDesktop(const std::string& summary, const std::string& body) {
  // The bus connection expects the application object; the launcher has none otherwise.
  int argc = 1;
  char name[] = "stampwise-shell";
  char* argv[] = {name, nullptr};
  const QCoreApplication application(argc, argv);
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;

  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("stampwise"));
  // The body may be read as markup by the server: the message's own characters stay text.
  call << QStringLiteral("Stampwise") << 0U << QStringLiteral("stampwise")
       << QString::fromStdString(summary) << QString::fromStdString(body).toHtmlEscaped()
       << QStringList() << hints << kServerDefaultExpiry;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace stampwise::shell_app

// picture-pdf: turns a screenshot into a one-page PDF of the picture's own size at the given
// resolution, for the user guide (groff's PDF driver embeds PDF pictures only). The image is
// stored lossless, so that the text in the window stays sharp. Also writes a groff file that
// gives the page's size in whole points as the registers NAME-width and NAME-height.
// Usage: picture-pdf PICTURE.png DOTS_PER_INCH OUTPUT.pdf SIZES.ms NAME
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: picture-pdf PICTURE.png DOTS_PER_INCH OUTPUT.pdf SIZES.ms NAME\n");
    return 2;
  }
  // The PDF writer needs the application object; no window is shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int fake_argc = 1;
  QGuiApplication application(fake_argc, argv);

  const QImage picture(QString::fromLocal8Bit(argv[1]));
  bool number = false;
  const int resolution = QString::fromLocal8Bit(argv[2]).toInt(&number);
  if (picture.isNull() || !number || resolution <= 0) {
    std::fprintf(stderr, "picture-pdf: cannot read %s at %s dpi\n", argv[1], argv[2]);
    return 1;
  }
  constexpr double kPointsPerInch = 72.0;
  const QSizeF points(picture.width() * kPointsPerInch / resolution,
                      picture.height() * kPointsPerInch / resolution);

  QPdfWriter writer(QString::fromLocal8Bit(argv[3]));
  writer.setResolution(resolution);
  writer.setPageSize(QPageSize(points, QPageSize::Point));
  writer.setPageMargins(QMarginsF());
  writer.setCreator(QStringLiteral("Stampwise user guide"));
  {
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRect(QPoint(0, 0), picture.size()), picture);
  }

  QSaveFile sizes(QString::fromLocal8Bit(argv[4]));
  const QString name = QString::fromLocal8Bit(argv[5]);
  const QString text = QStringLiteral(".nr %1-width %2\n.nr %1-height %3\n")
                           .arg(name)
                           .arg(qRound(points.width()))
                           .arg(qRound(points.height()));
  if (!sizes.open(QIODevice::WriteOnly) || sizes.write(text.toLatin1()) < 0 || !sizes.commit()) {
    std::fprintf(stderr, "picture-pdf: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}

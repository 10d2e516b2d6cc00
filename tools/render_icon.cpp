// render-icon: draws the program's SVG icon as hicolor PNGs.
// Usage: render-icon ICON.svg OUTPUT_FOLDER NAME SIZE...
// writes OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png for each size.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

// Parses the SVG once, then handles the sizes in the order given, drawing each on its own fresh
// image and saving it before reading the next. The first failure ends the run, so PNGs already
// written stay on disk. Exit code 2 means bad arguments, 1 an unreadable SVG or a failed write.
int main(int argc, char** argv) {
  constexpr int kFirstSize = 4;
  if (argc <= kFirstSize) {
    std::fprintf(stderr, "usage: render-icon ICON.svg OUTPUT_FOLDER NAME SIZE...\n");
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render-icon: %s is not a valid SVG file\n", argv[1]);
    return 1;
  }
  const QDir output(QString::fromLocal8Bit(argv[2]));
  const QString name = QString::fromLocal8Bit(argv[3]);
  for (int i = kFirstSize; i < argc; ++i) {
    bool number = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&number);
    if (!number || size <= 0) {
      std::fprintf(stderr, "render-icon: %s is not a size in pixels\n", argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The inner scope ends the painter before the image is saved.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter);
    }
    // arg() replaces both %1 markers, so 48 gives "48x48/apps".
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    const QString file = output.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    // mkpath also succeeds when the folder already exists.
    if (!output.mkpath(folder) || !image.save(file)) {
      std::fprintf(stderr, "render-icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}

// The About tab of the main window.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "ui/main_window/main_window.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/link_label.h"
#include "ui/widgets/named.h"

namespace stampwise::ui {
namespace {

// QStringLiteral accepts only a string literal, so the build must define both macros as quoted
// text.
const QString kWebHost = QStringLiteral(STAMPWISE_WEB_HOST);
const QString kDonationAddress = QStringLiteral(STAMPWISE_DONATION_URL);

// Labels share the left edge and width of the picture, so their centred texts line up with it.
QLabel* CentredLabel(QLabel* label, const char* name, int top) {
  label->setAlignment(Qt::AlignCenter);
  return Named(label, QString::fromLatin1(name), QRect(8, top, 376, 18));
}

// A Linux installation keeps the guide with the program's data, which minimal systems keep when
// they strip the documentation; a build tree and Windows keep it beside the program. A guide
// found nowhere is left to the shell to report.
QString UserGuidePath(const QString& program_folder) {
  const QDir folder(program_folder);
  // cleanPath resolves the "..": for a program in /usr/bin this gives /usr/share/stampwise/sw.pdf.
  const QString installed =
      QDir::cleanPath(folder.filePath(QStringLiteral("../share/stampwise/sw.pdf")));
  return QFileInfo::exists(installed) ? installed : folder.filePath(QStringLiteral("sw.pdf"));
}

}  // namespace

void TMN_Form::BuildAboutTab(QWidget* tab) {
  AB_Image = Named(new QLabel(tab), QStringLiteral("AB_Image"), QRect(8, 16, 376, 136));
  AB_Image->setAlignment(Qt::AlignCenter);
  AB_Title = CentredLabel(new QLabel(QStringLiteral("Stampwise"), tab), "AB_Title", 164);
  // Starts from the label's own font, so only weight and size differ from the other labels.
  QFont bold = AB_Title->font();
  bold.setBold(true);
  bold.setPointSize(10);
  AB_Title->setFont(bold);
  AB_Build = CentredLabel(new QLabel(tab), "AB_Build", 186);
  CentredLabel(new QLabel(QStringLiteral("Support and Contact :"), tab), "AB_Contacts", 232);
  AB_WebValue = new LinkLabel(kWebHost, tab);
  CentredLabel(AB_WebValue, "AB_WebValue", 252);
  auto* donate = new LinkLabel(QStringLiteral("PayPal Donation"), tab);
  CentredLabel(donate, "AB_Donate", 272);
  // Centred under the labels: 158 + 75 / 2 is about 196, the same as 8 + 376 / 2.
  auto* guide = Named(new QPushButton(QStringLiteral("Help"), tab),
                      QStringLiteral("AB_ButUserGuide"), QRect(158, 316, 75, 25));

  // Opens whatever the label shows, so its text must remain a bare host without a scheme.
  connect(AB_WebValue, &LinkLabel::clicked, this, [this] {
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + AB_WebValue->text()));
  });
  connect(donate, &LinkLabel::clicked, this,
          [] { QDesktopServices::openUrl(QUrl(kDonationAddress)); });
  connect(guide, &QPushButton::clicked, this, [] {
    const QString folder = QCoreApplication::applicationDirPath();
    // An empty path would make QDir use the current directory, and a guide from there could be
    // opened instead.
    if (!folder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(UserGuidePath(folder)));
  });
}

// Sets the texts and the picture on labels made by BuildAboutTab, which must have run first.
void TMN_Form::LoadAboutControls() {
  // The picture depends on the window's scale and pixel ratio at the time of this call.
  AB_Image->setPixmap(AboutPicture(ResourceScaleOf(*this), devicePixelRatioF()));
  AB_Title->setText(QStringLiteral("Stampwise 9.0 BETA 4"));
  AB_Build->setText(QStringLiteral("( Build 2017.10.22 )"));
}

}  // namespace stampwise::ui

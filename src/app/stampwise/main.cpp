// stampwise: the desktop program. Started by the file manager's launcher, which hands over the
// selection, or with the selection text as its only parameter.
#include <QApplication>

#include <iostream>

#include "app/stampwise/qt_translations.h"
#include "lang/language_choice.h"
#include "lang/messages.h"
#include "model/choice_lists.h"
#include "model/constants.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "shell/startup.h"
#include "ui/mn_form.h"
#include "ui/processing.h"
#include "ui/screenshot_hook.h"
#include "ui/tcfm_form.h"
#include "ui/tfif_form.h"
#include "ui/tfof_form.h"
#include "ui/trep_form.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"

namespace {

// The module start-ups, in their order: start time, language file (and Qt's own texts in the
// same language), choice lists, texts.
void RunModuleStartups(QApplication& application) {
  stampwise::SetStartTime(stampwise::platform::LocalNow());
  const stampwise::LanguagePlaces places = stampwise::UserLanguagePlaces();
  stampwise::SetLanguageFile(stampwise::FindLanguageFile(places));
  stampwise::InstallQtTranslations(application, places.locale);
  stampwise::BuildChoiceLists();
  stampwise::KeepMessageTexts();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace stampwise;
  // The application object comes first: even the start-up hint is a message box.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Stampwise"));
  if (const std::u16string recovered = RecoverInterruptedSteps(); !recovered.empty()) {
    std::cerr << "stampwise: " << ToUtf8(recovered) << '\n';
    ui::ShowInformationBox(nullptr, ui::ToQString(recovered));
  }
  RunModuleStartups(application);

  std::vector<std::u16string> parameters;
  for (const std::string& argument : platform::CommandLineArguments(argc, argv)) {
    parameters.push_back(platform::PathFromNative(argument));
  }
  StartupSequence startup(GlobalData(), std::move(parameters));
  if (const auto hint = startup.CheckHandoff()) {
    ui::ShowInformationBox(nullptr, ui::ToQString(*hint));
    return 0;
  }

  TData& root = GlobalData();
  ui::TMN_Form main_window(root);
  const bool go_on = main_window.RunCreationStep(startup);
  ui::TFOF_Form folder_filter(root, &main_window);
  ui::TFIF_Form file_filter(root, &main_window);
  ui::TREP_Form report_window(root);
  ui::TCFM_Form confirmation(root, &main_window);
  ui::ProcessingController processing(root, main_window, report_window, confirmation);
  main_window.SetCompanionWindows(&report_window, &file_filter, &folder_filter);
  if (!go_on) return 0;
  main_window.show();
  ui::ScheduleScreenshots(main_window);
  return QApplication::exec();
}

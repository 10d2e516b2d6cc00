// stampwise: the desktop program. Started by the file manager's launcher, which hands over the
// selection, with the selection text as its only parameter, or on paths (see --help).
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/stampwise/path_chooser.h"
#include "app/stampwise/qt_translations.h"
#include "lang/language_choice.h"
#include "lang/messages.h"
#include "model/choice_lists.h"
#include "model/constants.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "shell/program_arguments.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "ui/filter_dialogs/file_filter_dialog.h"
#include "ui/filter_dialogs/folder_filter_dialog.h"
#include "ui/main_window/confirmation_dialog.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/processing_controller.h"
#include "ui/report_window/report_window.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"
#ifdef STAMPWISE_DEV_HOOKS
#include "ui/dev_hooks/dev_hooks.h"
#endif

namespace {

constexpr int kUsageError = 2;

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

std::vector<std::u16string> Parameters(int argc, char** argv) {
  std::vector<std::u16string> parameters;
  for (const std::string& argument : stampwise::platform::CommandLineArguments(argc, argv)) {
    parameters.push_back(stampwise::platform::PathFromNative(argument));
  }
  return parameters;
}

bool ItemExists(const std::u16string& path) {
  using namespace stampwise::platform;
  if (RootPart(path) == path) return true;
  const auto folder = Folder::Open(ContainingFolder(path));
  return folder.ok() && folder->Describe(NamePart(path)).ok();
}

// The desktop's name for the program: its desktop entry and its icon in the icon theme.
void PresentAsDesktopProgram() {
  QApplication::setApplicationName(QStringLiteral("Stampwise"));
  QApplication::setApplicationVersion(QStringLiteral(STAMPWISE_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("stampwise"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("stampwise"),
                                               QIcon(QStringLiteral(":/icons/stampwise.svg"))));
}

// What the command line asks the start-up sequence for, or the status to end with.
struct StartRequest {
  std::vector<std::u16string> parameters;
  std::optional<int> end_status;
};

StartRequest RequestedStart(int argc, char** argv) {
  using namespace stampwise;
  const std::u16string folder = platform::WorkingFolder();
  try {
    ProgramRequest request = ParseProgramArguments(Parameters(argc, argv), folder, ItemExists);
    if (request.action != ProgramAction::ChoosePaths) {
      return {std::move(request.startup_parameters), std::nullopt};
    }
    const QStringList chosen = app::ChoosePaths();
    if (chosen.isEmpty()) return {{}, 0};
    std::vector<std::u16string> paths;
    for (const QString& path : chosen) paths.push_back(ui::ToU16(path));
    return {{PlainSelectionText(paths, folder)}, std::nullopt};
  } catch (const ProgramUsageError& error) {
    std::fprintf(stderr, "stampwise: %s\n", error.what());
  } catch (const SelectionError& error) {
    ui::ShowErrorBox(nullptr, QString::fromUtf8(error.what()));
  }
  return {{}, kUsageError};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace stampwise;
  // Texts that need no display come before the windowing layer, which needs one.
  if (const auto text = TextOnlyRequest(Parameters(argc, argv))) {
    if (*text == ProgramAction::ShowVersion) {
      std::printf("stampwise (Stampwise) %s\n", STAMPWISE_VERSION);
    } else {
      std::fputs(kProgramUsage, stdout);
    }
    return 0;
  }
  // The application object comes first: even the start-up hint is a message box.
  QApplication application(argc, argv);
  PresentAsDesktopProgram();
  if (const std::u16string recovered = RecoverInterruptedSteps(); !recovered.empty()) {
    std::cerr << "stampwise: " << ToUtf8(recovered) << '\n';
    ui::ShowInformationBox(nullptr, ui::ToQString(recovered));
  }
  StartRequest start = RequestedStart(argc, argv);
  if (start.end_status) return *start.end_status;
  RunModuleStartups(application);

  StartupSequence startup(GlobalData(), std::move(start.parameters));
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
#ifdef STAMPWISE_DEV_HOOKS
  ui::StartDevHooks(
      {root, main_window, processing, report_window, confirmation, file_filter, folder_filter});
#endif
  return QApplication::exec();
}

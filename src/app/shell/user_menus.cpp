/*
 * Installs the menu entries for two file managers. InstallUserMenus first links the executable
 * scripts into the Nautilus folder, then merges the packaged actions into Thunar's file. That
 * second step parses what it reads before it writes, and ReplaceText swaps the result in by a
 * rename. Links already made stay in place when the Thunar step fails.
 */
#include "app/shell/user_menus.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/xml_document.h"

namespace stampwise::shell_app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kActionsEnd = "</actions>";
// Our file opens each action on a line of its own; its comment speaks of actions too.
constexpr std::string_view kActionStart = "\n<action>";
constexpr std::string_view kActionEnd = "</action>";
constexpr platform::XmlName kAction{"", "action"};
constexpr platform::XmlName kUniqueId{"", "unique-id"};

// Only an absolute value is used; a relative one is passed over as if unset, and the place below
// HOME is taken.
fs::path FromEnvironment(const char* variable, const char* below_home) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return value;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    throw MenuInstallError(std::string("neither ") + variable + " nor HOME is set");
  }
  return fs::path(home) / below_home;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw MenuInstallError("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// Written beside the old file and renamed over it, with the old file's permissions.
void ReplaceText(const fs::path& file, const std::string& text) {
  const fs::path temporary = file.string() + ".stampwise-new";
  {
    // The explicit flush brings write errors such as a full disk to light while the old file is
    // still untouched, and the block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw MenuInstallError("cannot write " + temporary.string());
  }
  std::error_code error;
  // For a file that is not there yet the status call sets the error, and the temporary keeps the
  // permissions it was created with.
  const fs::perms mode = fs::status(file, error).permissions();
  if (!error) fs::permissions(temporary, mode, error);
  fs::rename(temporary, file, error);
  if (error) {
    fs::remove(temporary, error);
    throw MenuInstallError("cannot replace " + file.string());
  }
}

std::set<std::string> UniqueIds(const platform::XmlDocument& document) {
  std::set<std::string> ids;
  for (const auto& id : document.FindElements(kUniqueId)) ids.insert(document.GetText(id));
  return ids;
}

// The closing tag is required besides well-formed XML because AddThunarActions inserts its text
// right before it.
std::unique_ptr<platform::XmlDocument> ParseActions(const std::string& text, const fs::path& file) {
  auto document = platform::XmlDocument::Parse(text);
  if (!document || text.rfind(kActionsEnd) == std::string::npos) {
    throw MenuInstallError(file.string() + " is not a Thunar actions file; it was left as it is");
  }
  return document;
}

std::string LinkNautilusScripts(const fs::path& scripts, const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw MenuInstallError("cannot create " + folder.string() + ": " + error.message());
  int linked = 0;
  for (const auto& entry : fs::directory_iterator(scripts, error)) {
    const bool runnable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (!entry.is_regular_file() || !runnable) continue;
    const fs::path link = folder / entry.path().filename();
    // create_symlink fails on a name that is taken, so the old entry is removed first; for remove,
    // a missing one is no error.
    fs::remove(link, error);
    fs::create_symlink(entry.path(), link, error);
    if (error) throw MenuInstallError("cannot link " + link.string() + ": " + error.message());
    ++linked;
  }
  if (linked == 0) throw MenuInstallError("no Nautilus scripts found in " + scripts.string());
  return "Nautilus: " + std::to_string(linked) + " scripts linked into " + folder.string() +
         " (under Scripts in the context menu)";
}

std::string AddThunarActions(const fs::path& ours_file, const fs::path& file) {
  const std::string ours = ReadText(ours_file);
  const auto ours_document = ParseActions(ours, ours_file);
  const std::size_t first = ours.find(kActionStart);
  const std::size_t last = ours.rfind(kActionEnd);
  if (first == std::string::npos || last == std::string::npos) {
    throw MenuInstallError(ours_file.string() + " holds no actions");
  }
  // Takes the text from the first action's opening tag to the end of the last closing tag, without
  // the newline that kActionStart begins with. With first 100 and last 300 it starts at 101 and
  // takes 300 + 9 - 100 - 1 = 208 characters, ending just before 309.
  const std::string our_actions =
      ours.substr(first + 1, last + kActionEnd.size() - first - 1) + "\n";

  std::error_code error;
  std::string merged;
  if (!fs::exists(file, error)) {
    fs::create_directories(file.parent_path(), error);
    merged = ours;
  } else {
    const auto document = ParseActions(ReadText(file), file);
    const std::set<std::string> our_ids = UniqueIds(*ours_document);
    // Earlier copies of our actions are removed by unique-id before the new ones go in, so a
    // repeated install does not double them. An action without an id is kept.
    for (const auto& action : document->FindElements(kAction)) {
      const auto id = document->FindChild(action, kUniqueId);
      if (id && our_ids.contains(document->GetText(id))) document->RemoveElement(action);
    }
    merged = document->Serialize();
    merged.insert(merged.rfind(kActionsEnd), our_actions);
    // The actions were inserted as plain text, so the result is parsed once more before it
    // replaces the user's file.
    if (!platform::XmlDocument::Parse(merged)) {
      throw MenuInstallError("the actions could not be added to " + file.string());
    }
  }
  ReplaceText(file, merged);
  return "Thunar: " + std::to_string(UniqueIds(*ours_document).size()) + " actions put into " +
         file.string() + " (Thunar reads them when it starts again: thunar -q)";
}

}  // namespace

UserMenuPlaces UserMenuPlacesFromEnvironment() {
  return {FromEnvironment("XDG_DATA_HOME", ".local/share") / "nautilus" / "scripts",
          FromEnvironment("XDG_CONFIG_HOME", ".config") / "Thunar" / "uca.xml"};
}

// The braces fix the order: the scripts are linked first, and if that throws, the Thunar file is
// not touched.
std::vector<std::string> InstallUserMenus(const fs::path& installed, const UserMenuPlaces& places) {
  return {LinkNautilusScripts(installed / "nautilus-scripts", places.nautilus_scripts),
          AddThunarActions(installed / "thunar" / "stampwise-uca.xml", places.thunar_actions)};
}

}  // namespace stampwise::shell_app

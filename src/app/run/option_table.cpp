/*
 * Holds the options of the command line as one constant table and looks them up by name. The table
 * drives parsing and help alike: FindOption hands out a pointer to an entry, whose kind decides
 * how the parser stores the option and whose argument text decides whether it takes a value, while
 * RunOptionTable exposes the entries in the order the help prints them. For named options the file
 * and folder texts later become stored assignments, so their spelling is data, not description.
 */
#include "app/run/option_table.h"

#include <array>

namespace stampwise::run {

namespace {

using enum OptionKind;

// Order counts: help prints the entries as they stand, and a section text starts a heading that
// also covers the entries after it, up to the next heading. An empty argument text makes the
// parser refuse --name=value and lets a short alias be joined with others, as in -nv. Some values
// run against the option's name: --not-indexed sets Index=1, and --include sets !NameInclude=0.
// Semicolons separate the pairs, so none may stand inside a value.
constexpr std::array kOptions = std::to_array<OptionSpec>({
    {"--modified", "", "VALUE", Stamp, u"Modified", u"Modified",
     "the modified stamp: a date and time (2021-07-04 09:15:00, or a date or a time alone "
     "for that part), 'photo' (the photo's date as the run finds it; folders are left "
     "alone), 'created' or 'accessed' (that stamp of the item), 'filename' (the date and time "
     "in the item's name, such as IMG_20210704_091500.jpg; a date alone keeps the stamp's "
     "time; the setting NameDatePattern adds a pattern such as 'Scan YYYY-MM-DD*'), or an "
     "offset such as +2h, -1d3h or +1y2mo (units y, mo, d, h, m, s)",
     "Named options start from the defaults (no filters, no sub-folders) and change only what "
     "they name:"},
    {"--created", "", "VALUE", Stamp, u"Created", u"Created", "the created stamp, as --modified"},
    {"--accessed", "", "VALUE", Stamp, u"Accessed", u"Accessed",
     "the accessed stamp, as --modified"},
    {"--photo-date", "", "VALUE", Stamp, u"Photo", u"",
     "the date a photo or video was taken (the files --list-settings names): a date and time, "
     "'created', 'modified', 'accessed', 'filename', "
     "or an offset"},
    {"--hidden", "", "", Setting, u"Hidden=1", u"Hidden=1", "set the hidden attribute"},
    {"--no-hidden", "", "", Setting, u"Hidden=0", u"Hidden=0", "clear it"},
    {"--read-only", "", "", Setting, u"ReadOnly=1", u"ReadOnly=1", "set read-only"},
    {"--no-read-only", "", "", Setting, u"ReadOnly=0", u"ReadOnly=0", "clear it"},
    {"--archive", "", "", Setting, u"Archive=1", u"Archive=1", "set archive"},
    {"--no-archive", "", "", Setting, u"Archive=0", u"Archive=0", "clear it"},
    {"--system", "", "", Setting, u"System=1", u"System=1", "set system"},
    {"--no-system", "", "", Setting, u"System=0", u"System=0", "clear it"},
    {"--compressed", "", "", Setting, u"Compress=1", u"Compress=1", "compress (NTFS volumes only)"},
    {"--no-compressed", "", "", Setting, u"Compress=0", u"Compress=0", "uncompress"},
    {"--not-indexed", "", "", Setting, u"Index=1", u"Index=1",
     "set not-content-indexed (NTFS volumes only)"},
    {"--indexed", "", "", Setting, u"Index=0", u"Index=0", "clear it"},
    {"--case", "", "CASE", NameCase, u"NameList", u"NameList",
     "the letter case of names: lower, upper, capitalize (name and extension), name-lower, "
     "name-upper, name-capitalize, ext-lower, ext-upper, ext-capitalize (folders: the whole "
     "name; ext-... leaves them alone)"},
    {"--include", "", "PATTERN", Include, u"!Name=1;!NameInclude=0", u"!Name=1;!NameInclude=0",
     "change only items whose path matches PATTERN (* and ?, e.g. '*.jpg'); may be repeated"},
    {"--exclude", "", "PATTERN", Exclude, u"!Name=1;!NameInclude=1", u"!Name=1;!NameInclude=1",
     "leave items whose path matches PATTERN alone; may be repeated"},
    {"--recursive", "-r", "", Setting, u"", u"SubDir=1", "walk sub-folders too"},
    {"--files-only", "", "", FilesOnly, u"", u"", "leave folders as they are"},
    {"--folders-only", "", "", FoldersOnly, u"", u"", "leave files as they are"},

    {"--simulate", "-n", "", Simulate, u"", u"",
     "compute and show every change (one line per changed item), write nothing", "Running:"},
    {"--verbose", "-v", "", Verbose, u"", u"", "one line per changed item on a real run too"},
    {"--report", "", "DIR", Report, u"", u"",
     "write the summary and the success and failure lists into DIR"},
    {"--selection", "", "TEXT", Selection, u"", u"",
     "a selection text as the file manager hands it over (verb digit, one separator "
     "character, each path followed by '|') instead of PATH..."},

    {"--undo", "", "[RUN]", Undo, u"", u"",
     "put back every item a real run changed, the last first (RUN as --list-runs names it; "
     "the last run when none is named); an item changed again since is left alone and fails; "
     "with --simulate, show what would be put back",
     "Undo (every real run is recorded in the state folder; the last 50 are kept):"},
    {"--list-runs", "", "", ListRuns, u"", u"",
     "list the recorded runs: when, what was selected, how many items were changed"},

    {"--settings", "", "FILE", SettingsFile, u"", u"",
     "run the settings of this .reg file instead of the user's stored ones (read, never "
     "written); not with named options",
     "Stored settings (without named options, the run takes the settings as stored):"},
    {"--set", "", "\"GROUP\\NAME=VALUE\"", Set, u"", u"",
     "override one stored value, e.g. --set \"File Settings\\Hidden=1\"; dates are written "
     "YYYY-MM-DD HH:MM:SS; may be repeated; applied after named options"},
    {"--list-settings", "", "", ListSettings, u"", u"",
     "show every stored setting with its value and the values it takes"},
    {"--help", "-h", "", Help, u"", u"", "show this text"},
    {"--version", "", "", Version, u"", u"", "show the version"},
});

}  // namespace

// The array has static storage, so the span and pointers into it stay valid for the whole run.
std::span<const OptionSpec> RunOptionTable() { return kOptions; }

// Searches for an exact match on the long name or the alias, dashes included. The first entry that
// fits wins, so names and aliases must be unique, and the caller has to strip any =value
// beforehand.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    // Without the test for an empty alias, an empty name would match the first entry that has no
    // short form.
    if (option.name == name || (!option.alias.empty() && option.alias == name)) return &option;
  }
  return nullptr;
}

// Tells options that stand for stored settings from those that control the run. Take in
// options.cpp draws the same line the other way round: it lists the run's kinds and treats the
// rest as named. A new kind has to be placed with both switches in mind, since one forgotten here
// counts as a run option and one forgotten there as a named option.
bool IsNamedOption(OptionKind kind) {
  switch (kind) {
    case Setting:
    case Stamp:
    case NameCase:
    case Include:
    case Exclude:
    case FilesOnly:
    case FoldersOnly: return true;
    default: return false;
  }
}

}  // namespace stampwise::run

/*
 * Streams report lines into as many as five files, each held in its slot of reports_ from first
 * use until Finish. The Add calls all go through Open, which creates the file and its header line
 * when the slot is empty, and then through Report::AddLine, which encodes the text and appends it.
 * A failed status at any of these steps leaves as std::runtime_error through Report::Check. Add
 * calls belong before Finish: it empties the slots, so a later one would begin a new file under
 * the same name.
 */
#include "engine/report_files.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace stampwise {

namespace {

// The trailing delimiter has to go before the split, or a folder's path would count as its own
// directory part: "/a/b/" becomes "/a/b", then "/a/", then "/a".
std::u16string ParentFolder(const std::u16string& path) {
  return platform::ExcludeTrailingDelimiter(
      platform::DirectoryPart(platform::ExcludeTrailingDelimiter(path)));
}

std::u16string ItemName(const std::u16string& path) {
  return platform::NamePart(platform::ExcludeTrailingDelimiter(path));
}

std::u16string JoinedByTabs(const std::vector<std::u16string>& columns) {
  std::u16string line;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // A tab goes before each column but the first, so an empty column still keeps its place and
    // later ones stay under their captions.
    if (i > 0) line += u'\t';
    line += columns[i];
  }
  return line;
}

}  // namespace

// One report file, lines ended by CR LF: the summary in the system's code page without a
// byte-order mark, the lists in UTF-8 with one. It is written under a temporary name in the
// report folder and takes its own name when closed: an entry already there (a link among them)
// is replaced, never written through.
class ReportFiles::Report {
 public:
  // path_ serves only the error messages; it is initialized before file_ and so is ready when
  // Check runs below.
  Report(const platform::Folder& folder, const std::u16string& name, bool is_list)
      : path_(folder.Path() + name), is_list_(is_list) {
    auto created = folder.CreateReplacement(name);
    // Checked before the result is dereferenced; a throw here means that no Report comes into
    // being.
    Check(created.status());
    file_.emplace(std::move(*created));
    // The mark has to be the first bytes of the file, ahead of the header line that Open adds
    // right after construction.
    if (is_list_) Write("\xEF\xBB\xBF");
  }
  void AddLine(const std::u16string& line) {
    Write((is_list_ ? ToUtf8(line) : platform::ToSystemCodePage(line)) + "\r\n");
  }
  void Close() { Check(file_->Commit()); }

 private:
  void Write(std::string_view text) {
    // The text is already encoded by the caller, so this only views its chars as bytes.
    Check(file_->Append({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
  }
  void Check(const platform::Status& status) const {
    if (!status.ok()) {
      throw std::runtime_error("Cannot write the report file " + ToUtf8(path_) + ": " +
                               status.error().message());
    }
  }
  std::u16string path_;
  bool is_list_;
  std::optional<platform::ReplacementFile> file_;
};

// The order has to match SuccessRow position by position, since nothing but the position ties a
// value to its caption. The photo pair comes last, so that the first eleven columns are the same
// for both kinds.
std::vector<std::u16string> SuccessCaptions(ItemKind kind) {
  std::vector<std::u16string> captions{u"Name - O",       u"Folder",         u"Name - N",
                                       u"Attributes - O", u"Attributes - N", u"Created - O",
                                       u"Created - N",    u"Modified - O",   u"Modified - N",
                                       u"Accessed - O",   u"Accessed - N"};
  if (kind == ItemKind::File) {
    captions.push_back(u"Photo - O");
    captions.push_back(u"Photo - N");
  }
  return captions;
}

std::vector<std::u16string> SuccessRow(ItemKind kind, const TLog& log) {
  // A folder's FullName may end in a delimiter and is trimmed before the split; a file's is split
  // as it stands. The folder "/a/b/" and the file "/a/b.jpg" both give "/a".
  const std::u16string folder =
      kind == ItemKind::Folder
          ? ParentFolder(log.FullName)
          : platform::ExcludeTrailingDelimiter(platform::DirectoryPart(log.FullName));
  std::vector<std::u16string> row{ItemName(log.FullName),
                                  folder,
                                  platform::NamePart(log.New.NameCase),
                                  log.Old.Attributes,
                                  log.New.Attributes,
                                  log.Old.CreatedDT,
                                  log.New.CreatedDT,
                                  log.Old.ModifiedDT,
                                  log.New.ModifiedDT,
                                  log.Old.AccessedDT,
                                  log.New.AccessedDT};
  if (kind == ItemKind::File) {
    row.push_back(log.Old.PhotoDT);
    row.push_back(log.New.PhotoDT);
  }
  return row;
}

// For "/a/b/" as a folder the columns are "b" and "/a/b"; for the file "/a/b.jpg" they are "b.jpg"
// and "/a".
std::array<std::u16string, 2> FailureColumns(ItemKind kind, const std::u16string& full_name) {
  if (kind == ItemKind::Folder) {
    return {ItemName(full_name), platform::ExcludeTrailingDelimiter(full_name)};
  }
  return {ItemName(full_name), ParentFolder(full_name)};
}

// texts is kept by reference, so it has to outlive this object; folder and base_name are copied or
// moved in.
ReportFiles::ReportFiles(const std::u16string& folder, std::u16string base_name,
                         const MessageTexts& texts)
    : folder_(platform::IncludeTrailingDelimiter(folder)),
      base_name_(std::move(base_name)),
      texts_(texts) {
  auto opened = platform::Folder::Open(folder_);
  if (!opened.ok()) {
    throw std::runtime_error("Cannot open the report folder " + ToUtf8(folder_) + ": " +
                             opened.error().message());
  }
  opened_folder_.emplace(std::move(*opened));
  // This comes last because Open needs the opened folder, and ReportName needs the base name and
  // the texts.
  Open(kSummary);
}

// Defined here because destroying the unique_ptrs needs the complete Report, which the header only
// declares.
ReportFiles::~ReportFiles() = default;

void ReportFiles::SetSuccessCaptions(ItemKind kind, std::vector<std::u16string> captions) {
  // The enum value is the index: File is 0 and Folder is 1, the order in which captions_ is
  // initialized.
  captions_[static_cast<std::size_t>(kind)] = std::move(captions);
}

void ReportFiles::AddSummaryLine(const std::u16string& text) { Open(kSummary).AddLine(text); }

void ReportFiles::AddSuccess(ItemKind kind, const std::vector<std::u16string>& row) {
  Open(kind == ItemKind::File ? kFISuccess : kFOSuccess).AddLine(JoinedByTabs(row));
}

void ReportFiles::AddFailure(ItemKind kind, const std::u16string& full_name) {
  const auto [name, folder] = FailureColumns(kind, full_name);
  Open(kind == ItemKind::File ? kFIFailure : kFOFailure).AddLine(name + u"\t" + folder);
}

ReportFiles::Report& ReportFiles::Open(Slot slot) {
  if (!reports_[slot]) {
    const bool is_list = slot != kSummary;
    // If the constructor throws, the slot stays empty and the next call for it tries to create the
    // file again.
    reports_[slot] = std::make_unique<Report>(*opened_folder_, ReportName(slot), is_list);
    // The header line is written before the report is handed out, so the caller's first row lands
    // below it. The captions are read at this moment, which is why setting them later has no
    // effect on a list already begun.
    if (slot == kFISuccess || slot == kFOSuccess) {
      const ItemKind kind = slot == kFISuccess ? ItemKind::File : ItemKind::Folder;
      reports_[slot]->AddLine(JoinedByTabs(captions_[static_cast<std::size_t>(kind)]));
    } else if (is_list) {
      reports_[slot]->AddLine(texts_.MSG_GLLogHeaderName + u"\t" + texts_.MSG_GLLogHeaderFolder);
    }
  }
  return *reports_[slot];
}

std::u16string ReportFiles::ReportName(Slot slot) const {
  // The order has to follow the Slot enum, whose value is the index.
  const std::u16string* names[kSlotCount] = {
      &texts_.MSG_GLLogNameSummary, &texts_.MSG_GLLogNameFISuccess, &texts_.MSG_GLLogNameFIFailure,
      &texts_.MSG_GLLogNameFOSuccess, &texts_.MSG_GLLogNameFOFailure};
  return *names[slot] + u" - " + base_name_;
}

std::vector<std::u16string> ReportFiles::Finish() {
  std::vector<std::u16string> written;
  // Going by slot number gives the order of the returned names, and a list that got no row is
  // skipped. When Close throws, the earlier reports are already committed, while this one and the
  // later ones stay in their slots.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!reports_[slot]) continue;
    reports_[slot]->Close();
    // Emptying the slot keeps a second Finish from committing the same report again.
    reports_[slot].reset();
    written.push_back(ReportName(static_cast<Slot>(slot)));
  }
  return written;
}

std::u16string ReportFiles::ClosingMessage(const std::vector<std::u16string>& written) const {
  // With the one name N the message is the info text, a blank line, N, a blank line and the folder
  // line; with no names, the return here and the two below leave two blank lines between the
  // texts.
  std::u16string message = texts_.MSG_GLLogInfo + u"\r";
  for (const std::u16string& name : written) message += u"\r" + name;
  message += u"\r\r" + texts_.MSG_GLLogInfoDir + u" " + platform::ExcludeTrailingDelimiter(folder_);
  return message;
}

}  // namespace stampwise

/*
 * Gives the program's own refusals a place in std::error_code: a category with a text for each
 * reason. make_error_code pairs a FileError with this category, and a Status or Result carries the
 * pair until its message is asked for. Equality of error codes compares the category's address as
 * well as the number, so the program has to share one category object.
 */
#include "platform/status.h"

#include <string>

namespace stampwise::platform {

namespace {

class FileErrorCategoryImpl final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "stampwise"; }
  [[nodiscard]] std::string message(int code) const override {
    // Without a default, a compiler that checks enum switches can point out a new reason that has
    // no text. Numbers outside the enum, 0 among them, fall through to the last return.
    switch (static_cast<FileError>(code)) {
      case FileError::ItemReplaced: return "the item was replaced by another one during the run";
      case FileError::NotRegularFile: return "not a regular file";
      case FileError::TooLarge: return "the file is larger than the 16 MiB read at the most";
      case FileError::NameNotRepresentable: return "the name cannot be given to the system";
      case FileError::AlwaysHidden: return "a name beginning with a period is always hidden";
      case FileError::NotSameApartFromCase: return "the new name differs in more than case";
      case FileError::NoStateFolder:
        return "the state folder, where steps to finish after a crash are noted, cannot be written";
      case FileError::PhotoNotWritable: return "the photo's metadata cannot be rewritten";
      case FileError::HiddenListUnusable:
        return "the folder's .hidden is not a regular file of at most 1 MiB";
      case FileError::HiddenListItem:
        return "the folder's .hidden lists the hidden names and is never changed as an item";
      case FileError::NameNotListable:
        return "a name with a line break cannot be listed in .hidden";
      case FileError::ChangedSinceRun: return "the item was changed again since the run";
      case FileError::ReplacedSinceRun: return "another item is there now";
      case FileError::RunRecordDamaged: return "the run's record cannot be read";
    }
    return "unknown failure";
  }
};

}  // namespace

const std::error_category& FileErrorCategory() {
  // Built once on first use, even with several threads, so the address in each error code is the
  // same.
  static const FileErrorCategoryImpl category;
  return category;
}

}  // namespace stampwise::platform

/*
 * Maps the kinds of format failure, and a damaged sidecar, to error codes with one category and
 * its messages. FormatFailureCode adds 1 to the kind and message subtracts it again, so the two
 * must change together.
 */
#include "photo/format_failure_code.h"

#include <string>

namespace stampwise {
namespace {

// After the codes of the failure kinds.
constexpr int kSidecarDamaged = 100;

class FormatFailureCategoryImpl final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "photo container"; }
  [[nodiscard]] std::string message(int value) const override {
    using enum TFormatFailureKind;
    // Tested before the cast, since this code stands for no failure kind.
    if (value == kSidecarDamaged) return "the photo's XMP sidecar is damaged";
    switch (static_cast<TFormatFailureKind>(value - 1)) {
      case NotThisFormat: return "the file's contents are not of the kind its extension names";
      case Damaged: return "the photo's metadata is damaged";
      case Unsupported: return "the photo's metadata is laid out in a way that is not written";
      case NoRoom: return "the new date does not fit where the old one lies";
      case DateOutOfRange: return "the file cannot hold the new date";
      case Unreadable: return "the file could not be read";
    }
    // Reached for a value that matches no case above, such as 0.
    return "the photo's metadata cannot be written";
  }
};

}  // namespace

const std::error_category& FormatFailureCategory() {
  // A single instance, because error categories are compared by address.
  static const FormatFailureCategoryImpl category;
  return category;
}

std::error_code FormatFailureCode(TFormatFailureKind kind) {
  // Kinds count from 0, codes from 1: a code of 0 would read as success.
  return {static_cast<int>(kind) + 1, FormatFailureCategory()};
}

std::error_code SidecarDamagedCode() { return {kSidecarDamaged, FormatFailureCategory()}; }

}  // namespace stampwise

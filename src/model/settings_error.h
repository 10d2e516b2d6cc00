#pragma once
// A stored setting that cannot be read or written; names the value when one is at fault.
#include <stdexcept>
#include <string>

namespace stampwise {

class SettingsError : public std::runtime_error {
 public:
  SettingsError(std::u16string value_name, std::u16string message);

  [[nodiscard]] const std::u16string& ValueName() const { return value_name_; }
  [[nodiscard]] const std::u16string& Message() const { return message_; }

 private:
  std::u16string value_name_;
  std::u16string message_;
};

}  // namespace stampwise

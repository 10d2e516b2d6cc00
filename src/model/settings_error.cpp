/*
 * Builds the exception; the base class gets its UTF-8 text before message is moved from.
 */
#include "model/settings_error.h"

#include "platform/text.h"

namespace stampwise {

SettingsError::SettingsError(std::u16string value_name, std::u16string message)
    : std::runtime_error(ToUtf8(message)),
      value_name_(std::move(value_name)),
      message_(std::move(message)) {}

}  // namespace stampwise

#pragma once
// --list-settings: every stored setting with its value and the values it takes.
#include <ostream>

namespace stampwise {
class TData;
}

namespace stampwise::run {

// Lines "GROUP\NAME=VALUE", as --set takes them, each followed by what the value may be; the
// codes of a choice list with their texts in the language in use.
void PrintSettings(std::ostream& out, const TData& data);

}  // namespace stampwise::run

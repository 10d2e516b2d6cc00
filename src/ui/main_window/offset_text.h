#pragma once
// The texts of the offset fields: a signed 32-bit integer, decimal or hexadecimal.
#include <QStringView>
#include <cstdint>
#include <optional>

namespace stampwise::ui {

// Optional leading blanks, an optional sign, then decimal digits or a hexadecimal number
// introduced by "$", "x", "X", "0x" or "0X"; nothing may follow and the value must fit.
std::optional<std::int32_t> ConvertOffsetText(QStringView text);

// What the model stores: the converted value, 0 for a text that does not convert.
std::int32_t StoredOffset(QStringView text);

// The check when the user leaves a field: as the conversion, but a text holding an "x" in
// either case is refused, so only "$" introduces a hexadecimal number.
bool PassesNumericCheck(QStringView text);

}  // namespace stampwise::ui

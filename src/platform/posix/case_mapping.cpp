#include "platform/case_mapping.h"

#include <locale.h>
#include <wctype.h>

#include "platform/utf8_codec.h"

namespace stampwise::platform {

namespace {

// The C.UTF-8 locale maps the whole Unicode range one code point to one code point, whatever
// locale the user runs under; without it only ASCII letters change.
class CaseLocale {
 public:
  CaseLocale() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (locale_ == static_cast<locale_t>(0)) {
      locale_ = ::newlocale(LC_CTYPE_MASK, "POSIX", static_cast<locale_t>(0));
    }
  }
  ~CaseLocale() {
    if (locale_ != static_cast<locale_t>(0)) ::freelocale(locale_);
  }
  CaseLocale(const CaseLocale&) = delete;
  CaseLocale& operator=(const CaseLocale&) = delete;

  [[nodiscard]] locale_t get() const { return locale_; }

 private:
  locale_t locale_;
};

locale_t MappingLocale() {
  static const CaseLocale locale;
  return locale.get();
}

template <typename Map>
std::u16string MapCodePoints(std::u16string_view text, Map map) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const utf::Utf16Step step = utf::DecodeUtf16(text, at);
    if (step.valid) {
      utf::AppendUtf16(out, map(step.code_point));
    } else {
      out.push_back(text[at]);
    }
    at += step.length;
  }
  return out;
}

char32_t MappedOrSelf(char32_t code_point, wint_t mapped) {
  const auto result = static_cast<char32_t>(mapped);
  // A mapping into the surrogate range or past U+10FFFF cannot be stored; keep the original.
  if (result > 0x10FFFF || (result >= 0xD800 && result <= 0xDFFF)) return code_point;
  return result;
}

}  // namespace

std::u16string ToUpperCase(std::u16string_view text) {
  const locale_t locale = MappingLocale();
  return MapCodePoints(text, [locale](char32_t c) {
    return MappedOrSelf(c, ::towupper_l(static_cast<wint_t>(c), locale));
  });
}

std::u16string ToLowerCase(std::u16string_view text) {
  const locale_t locale = MappingLocale();
  return MapCodePoints(text, [locale](char32_t c) {
    return MappedOrSelf(c, ::towlower_l(static_cast<wint_t>(c), locale));
  });
}

}  // namespace stampwise::platform

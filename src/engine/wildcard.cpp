#include "engine/wildcard.h"

#include "platform/text.h"

namespace stampwise {

namespace {

constexpr std::size_t kMaxStars = 30;
constexpr std::size_t kNone = std::u16string_view::npos;

char16_t SwapAsciiCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  return c;
}

bool SameLetter(char16_t pattern_char, char16_t text_char) {
  return pattern_char == text_char || SwapAsciiCase(pattern_char) == text_char;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code units of the character at position: a surrogate pair counts as one character.
std::size_t CharLength(std::u16string_view text, std::size_t position) {
  return IsHighSurrogate(text[position]) && position + 1 < text.size() &&
                 IsLowSurrogate(text[position + 1])
             ? 2
             : 1;
}

// The members of a set run from after "[" (and its "!") up to the closing "]".
struct SetBounds {
  std::size_t first = 0;
  std::size_t end = 0;  // position of the closing "]"
  bool negated = false;
};

SetBounds FindSet(std::u16string_view pattern, std::size_t open) {
  SetBounds set;
  set.first = open + 1;
  if (set.first < pattern.size() && pattern[set.first] == u'!') {
    set.negated = true;
    ++set.first;
  }
  set.end = pattern.find(u']', set.first);
  return set;
}

void Validate(std::u16string_view pattern) {
  std::size_t stars = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'*') {
      if (i == 0 || pattern[i - 1] != u'*') ++stars;
    } else if (pattern[i] == u'[') {
      const SetBounds set = FindSet(pattern, i);
      if (set.end == kNone || set.end == set.first) throw EInvalidPattern(pattern);
      i = set.end;
    }
  }
  if (stars > kMaxStars) throw EInvalidPattern(pattern);
}

bool InSet(std::u16string_view pattern, const SetBounds& set, char16_t c) {
  if (c > 0xFF) return false;
  const char16_t other = SwapAsciiCase(c);
  for (std::size_t i = set.first; i < set.end;) {
    const char16_t low = pattern[i];
    if (i + 2 < set.end && pattern[i + 1] == u'-') {
      const char16_t high = pattern[i + 2];
      if ((low <= c && c <= high) || (low <= other && other <= high)) return true;
      i += 3;
    } else {
      if (low == c || low == other) return true;
      ++i;
    }
  }
  return false;
}

// Matches the single-character element at pattern[p] against the character at text[t]. On a match
// sets the element's length in the pattern and the character's length in the text.
bool MatchOne(std::u16string_view pattern, std::size_t p, std::u16string_view text, std::size_t t,
              std::size_t& pattern_length, std::size_t& text_length) {
  switch (pattern[p]) {
    case u'?':
      pattern_length = 1;
      text_length = CharLength(text, t);
      return true;
    case u'[': {
      const SetBounds set = FindSet(pattern, p);
      pattern_length = set.end + 1 - p;
      text_length = CharLength(text, t);
      return InSet(pattern, set, text[t]) != set.negated;
    }
    default:
      pattern_length = 1;
      text_length = 1;
      return SameLetter(pattern[p], text[t]);
  }
}

// Past a run of "*"; a "?" right after a "*" adds nothing to it.
std::size_t SkipWildcardRun(std::u16string_view pattern, std::size_t p) {
  while (p < pattern.size() && pattern[p] == u'*') {
    ++p;
    if (p < pattern.size() && pattern[p] == u'?') ++p;
  }
  return p;
}

}  // namespace

EInvalidPattern::EInvalidPattern(std::u16string_view pattern)
    : std::runtime_error("'" + ToUtf8(pattern) + "' is not a valid name pattern"),
      pattern_(pattern) {}

bool MatchesMask(std::u16string_view text, std::u16string_view pattern) {
  Validate(pattern);
  // Every element but "*" takes exactly one character, so on a mismatch it is enough to let the
  // last "*" take one more character and try again: linear work per restart, never exponential.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star_resume = kNone;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      p = SkipWildcardRun(pattern, p);
      star_resume = p;
      star_text = t;
      continue;
    }
    std::size_t pattern_length = 0;
    std::size_t text_length = 0;
    if (p < pattern.size() && MatchOne(pattern, p, text, t, pattern_length, text_length)) {
      p += pattern_length;
      t += text_length;
      continue;
    }
    if (star_resume == kNone) return false;
    star_text += CharLength(text, star_text);
    t = star_text;
    p = star_resume;
  }
  return SkipWildcardRun(pattern, p) == pattern.size();
}

}  // namespace stampwise

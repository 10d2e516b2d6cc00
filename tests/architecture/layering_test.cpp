// The layers of src/ and what each may include: dependencies point downwards only
// (ui -> shell -> engine -> photo, model, lang -> platform, app above them all), Qt only in ui
// and app, operating-system and third-party headers only in the platform backends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads the sources below src/ line by line, cuts the header name out of include lines and asks
// whether the including file may name it. Violation does the cutting; quoted names go on to
// QuotedViolation, which compares ranks and backends, and angled names to AngledViolation, which
// tells standard, Qt and other headers apart. An empty optional means that the line is allowed,
// and a string is the reason that the tree test appends to its report. The second test feeds the
// same function made-up pairs, so a rule that stops catching anything shows even while the tree
// breaks none. Only text is judged: no included header is looked up.
struct Layer {
  std::string_view name;
  int rank;
};
// Layers of one rank may include each other.
constexpr std::array<Layer, 8> kLayers{{{"platform", 0},
                                        {"lang", 1},
                                        {"model", 1},
                                        {"photo", 1},
                                        {"engine", 2},
                                        {"shell", 3},
                                        {"ui", 4},
                                        {"app", 5}}};

// The closing slash limits a prefix match to the whole folder name. Files directly in platform/,
// such as platform/text.cpp, belong to no backend.
constexpr std::array<std::string_view, 2> kBackends{"platform/posix/", "platform/win32/"};

// The C++ library and the C library in its ".h" form; anything else is a system or
// third-party header.
constexpr std::string_view kStandardHeaders =
    "algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv "
    "chrono cinttypes climits clocale cmath codecvt compare complex concepts "
    "condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib "
    "cstring ctime cuchar cwchar cwctype deque exception execution filesystem format "
    "forward_list fstream functional future initializer_list iomanip ios iosfwd iostream "
    "istream iterator latch limits list locale map memory memory_resource mutex new numbers "
    "numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set "
    "shared_mutex source_location span sstream stack stdexcept stop_token streambuf string "
    "string_view syncstream system_error thread tuple type_traits typeindex typeinfo "
    "unordered_map unordered_set utility valarray variant vector version assert.h ctype.h "
    "errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h setjmp.h signal.h "
    "stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h ";

// substr shortens the length to what is there, so a text shorter than the prefix compares unequal
// instead of being read past its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Compares the part before the first slash: "engine/filter.cpp" gives engine, rank 2. Without a
// slash the whole name is compared, so a bare "records.h" has no layer.
std::optional<Layer> LayerOf(std::string_view path) {
  const std::string_view top = path.substr(0, path.find('/'));
  for (const Layer& layer : kLayers) {
    if (layer.name == top) return layer;
  }
  return std::nullopt;
}

std::optional<std::string_view> BackendOf(std::string_view path) {
  for (std::string_view backend : kBackends) {
    if (StartsWith(path, backend)) return backend;
  }
  return std::nullopt;
}

// A Q and then a letter, as in QPainter. The size is tested first because header[1] must exist,
// and the cast is needed because isalpha is undefined for negative char values.
bool IsQtHeader(std::string_view header) {
  return header.size() > 1 && header[0] == 'Q' &&
         std::isalpha(static_cast<unsigned char>(header[1]));
}

bool IsStandardHeader(std::string_view header) {
  // Walks the list word by word and compares whole words, so "str" is not taken for "string". Both
  // calls of min keep the cut within the view when no space follows the last word, as
  // remove_prefix beyond the end is undefined.
  for (std::string_view rest = kStandardHeaders; !rest.empty();) {
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (rest.substr(0, end) == header) return true;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return false;
}

std::optional<std::string> QuotedViolation(std::string_view file, std::string_view header) {
  const std::optional<Layer> from = LayerOf(file);
  const std::optional<Layer> to = LayerOf(header);
  // A quoted name has to start with a layer's folder, so "support/temp_dir.h" ends here. The next
  // line relies on this when it reads to->rank.
  if (!to) return "names no layer";
  // Shell (3) named from engine (2) is refused; lang (1) named from model (1) passes.
  if (from && to->rank > from->rank) return "points upward";
  // Ranks cannot catch this, since both sides are in platform. Optionals compare by content and an
  // empty one differs from a filled one, so platform/text.cpp and a win32 file are both refused a
  // posix header, while a posix file may name it.
  if (BackendOf(header) && BackendOf(header) != BackendOf(file)) {
    return "reaches into a backend from outside it";
  }
  // The toolkit layer of the windows stands below them.
  if (StartsWith(file, "ui/widgets/") && StartsWith(header, "ui/") &&
      !StartsWith(header, "ui/widgets/")) {
    // Both sides have rank 4 here, so the rank check let them through. The other direction, a
    // window naming a widget, stays allowed.
    return "points from the toolkit layer up into the windows";
  }
  return std::nullopt;
}

std::optional<std::string> AngledViolation(std::string_view file, std::string_view header) {
  if (IsStandardHeader(header)) return std::nullopt;
  // Qt headers are decided completely in this block. Were they to fall through, the backend rule
  // below would let platform/posix/ and platform/win32/ include them.
  if (IsQtHeader(header)) {
    if (StartsWith(file, "ui/") || StartsWith(file, "app/")) return std::nullopt;
    return "is Qt outside ui and app";
  }
  if (BackendOf(file)) return std::nullopt;
  return "is a system or third-party header outside the platform backends";
}

// What is wrong with one line of the file at path (below src/); nothing for other lines.
std::string_view TrimLeft(std::string_view text) {
  // For an empty text or one of blanks only, the search gives npos; min turns that into the full
  // length, which leaves an empty view.
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  return text;
}

std::optional<std::string> Violation(std::string_view file, std::string_view line) {
  // The preprocessor accepts blanks before and after the #, so both places are trimmed. A
  // commented-out include starts with a slash and leaves at the next check.
  std::string_view rest = TrimLeft(line);
  if (!StartsWith(rest, "#")) return std::nullopt;
  rest = TrimLeft(rest.substr(1));
  if (!StartsWith(rest, "include")) return std::nullopt;
  rest = TrimLeft(rest.substr(std::string_view("include").size()));
  if (rest.empty()) return "cannot be read";
  // Anything but an opening < is treated as quoted. An include through a macro therefore finds no
  // closing quote and is reported as unreadable instead of passing unnoticed.
  const char close = rest.front() == '<' ? '>' : '"';
  // The search starts at 1, or the opening quote would be found as the closing one. For
  // "model/records.h" in its quotes, end is 16 and the 15 characters from 1 on are the name.
  const std::size_t end = rest.find(close, 1);
  if (end == std::string_view::npos) return "cannot be read";
  const std::string_view header = rest.substr(1, end - 1);
  return close == '>' ? AngledViolation(file, header) : QuotedViolation(file, header);
}

TEST(Layering, NoIncludeOfTheSourceTreeBreaksTheRules) {
  const std::filesystem::path src = std::filesystem::path(STAMPWISE_SOURCE_DIR) / "src";
  std::vector<std::string> violations;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    ++files;
    // The rules compare prefixes such as "ui/widgets/", so the path must be relative to src and
    // use forward slashes on every platform.
    const std::string file = entry.path().lexically_relative(src).generic_string();
    std::ifstream stream(entry.path());
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number) {
      if (const std::optional<std::string> problem = Violation(file, line)) {
        std::string violation = file;
        violation.append(":").append(std::to_string(number)).append(": ").append(line);
        violations.push_back(violation.append(" ").append(*problem));
      }
    }
  }
  // A walk that met no sources would have no violations either and pass; the count rules that out.
  EXPECT_GT(files, 100) << "the source tree was not found at " << src;
  // Comparing the lists rather than testing for emptiness makes a failure print the violations
  // themselves.
  EXPECT_EQ(violations, std::vector<std::string>{});
}

// Refusals stand beside near forms that must pass: platform/posix/xattr.cpp may name a posix
// header but not a win32 one. The files named need not exist.
TEST(Layering, TheRulesCatchWhatTheyAreFor) {
  struct Case {
    std::string_view file;
    std::string_view line;
    bool allowed;
  };
  const Case cases[] = {
      {"engine/filter.cpp", "#include \"model/records.h\"", true},
      {"engine/filter.cpp", "#include \"ui/main_window/main_window.h\"", false},
      {"engine/filter.cpp", "#include \"shell/shell.h\"", false},
      {"model/choice_lists.cpp", "#include \"lang/messages.h\"", true},
      {"photo/exif_data.cpp", "#include \"engine/current.h\"", false},
      {"platform/text.cpp", "#include \"model/records.h\"", false},
      {"platform/text.cpp", "#include \"platform/posix/native_path.h\"", false},
      {"platform/posix/xattr.cpp", "#include \"platform/posix/unique_fd.h\"", true},
      {"platform/posix/xattr.cpp", "#include \"platform/win32/wide.h\"", false},
      {"shell/startup.cpp", "  #  include \"ui/main_window/main_window.h\"", false},
      {"shell/startup.cpp", "// #include \"ui/main_window/main_window.h\"", true},
      {"shell/startup.cpp", "#include \"support/temp_dir.h\"", false},
      {"ui/widgets/glyphs.cpp", "#include \"ui/main_window/main_window.h\"", false},
      {"ui/main_window/main_window.cpp", "#include \"ui/widgets/glyphs.h\"", true},
      {"app/run/main.cpp", "#include \"ui/widgets/qt_text.h\"", true},
      {"ui/widgets/glyphs.cpp", "#include <QPainter>", true},
      {"engine/filter.cpp", "#include <QString>", false},
      {"model/records.h", "#include <vector>", true},
      {"model/records.h", "#include <stdint.h>", true},
      {"engine/writer.cpp", "#include <unistd.h>", false},
      {"shell/shell.cpp", "#include <windows.h>", false},
      {"photo/xmp_packet.cpp", "#include <pugixml.hpp>", false},
      {"platform/posix/xml_pugixml.cpp", "#include <pugixml.hpp>", true},
      {"platform/win32/handle.h", "#include <windows.h>", true},
      {"platform/clock.cpp", "#include <sys/time.h>", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!Violation(c.file, c.line).has_value(), c.allowed) << c.file << ": " << c.line;
  }
}

}  // namespace

#pragma once
// The path rules of the platform: one meaning each, used wherever the core splits a path.
#include <string>
#include <string_view>

namespace stampwise::platform {

char16_t PathDelimiter();
bool IsPathDelimiter(char16_t c);

// Everything up to and including the last delimiter ("" when there is none).
std::u16string DirectoryPart(std::u16string_view path);
// The folder the last component lies in: the directory part, or "." (the working folder) when
// the path has none.
std::u16string ContainingFolder(std::u16string_view path);
// The last component.
std::u16string NamePart(std::u16string_view path);
// From the last period of the last component, period included ("" when there is none).
std::u16string ExtensionPart(std::u16string_view path);
// Windows: "C:" or "\\server\share". POSIX: the mount point of the volume holding the path.
std::u16string DrivePart(std::u16string_view path);
// A path whose directory part equals the path itself ("C:\" on Windows, "/" on POSIX).
bool IsDriveRoot(std::u16string_view path);

// The root an absolute path begins with, delimiter included ("C:\" for "C:\x" and for the
// bare drive "C:", "\\server\share\" on Windows, "/" on POSIX); empty for a path that needs a
// working folder.
std::u16string RootPart(std::u16string_view path);

std::u16string IncludeTrailingDelimiter(std::u16string_view path);
std::u16string ExcludeTrailingDelimiter(std::u16string_view path);

}  // namespace stampwise::platform

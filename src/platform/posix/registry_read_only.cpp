/*
 * Opens a registry kept in a file for reading only; the user's own goes through the by-path
 * opener, so both share one access mode.
 */
#include "platform/posix/registry_file.h"
#include "platform/registry.h"

namespace stampwise::platform {

std::unique_ptr<Registry> OpenUserRegistryReadOnly() {
  return OpenRegistryFileReadOnly(posix::UserRegistryPath());
}

std::unique_ptr<Registry> OpenRegistryFileReadOnly(const std::u16string& path) {
  return posix::OpenRegistryFile(path, posix::RegistryAccess::ReadOnly);
}

}  // namespace stampwise::platform

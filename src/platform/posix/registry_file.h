#pragma once
// The settings store of the POSIX backend: one .reg file, loaded when opened and replaced
// atomically by each flush.
#include <memory>
#include <string>

#include "platform/registry.h"

namespace stampwise::platform::posix {

enum class RegistryAccess { ReadWrite, ReadOnly };

// Keys opened from the store are valid while the store lives. ReadOnly refuses every change
// and never touches the file, not even to keep an unreadable one aside.
std::unique_ptr<Registry> OpenRegistryFile(const std::u16string& path, RegistryAccess access);

// The file of the user's store: STAMPWISE_REGISTRY when set, else settings.reg under
// $XDG_CONFIG_HOME/Stampwise (or ~/.config/Stampwise).
std::u16string UserRegistryPath();

}  // namespace stampwise::platform::posix

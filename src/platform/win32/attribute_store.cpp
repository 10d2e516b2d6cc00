#include "platform/folder.h"

namespace stampwise::platform {

// Windows keeps the attributes in the bits alone: there is nothing beside them to put back.
Result<AttributeStore> Folder::ReadAttributeStore(const DirectoryEntry&) const {
  return AttributeStore{};
}

Status Folder::RestoreAttributeStore(const DirectoryEntry&, const AttributeStore&) const {
  return {};
}

}  // namespace stampwise::platform

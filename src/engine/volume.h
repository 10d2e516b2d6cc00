#pragma once
// Whether a volume's file system is NTFS; asked anew on every call.
#include <string>

namespace stampwise {

// drive: the drive part of a path (platform::DrivePart).
bool IsNTFSVolume(const std::u16string& drive);

}  // namespace stampwise

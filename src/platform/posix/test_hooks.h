#pragma once
// Points where a test stops the program the hard way, to see what the next start makes of it.
// Only code can set them (tests do, in a child process): no input of a user reaches them.
namespace stampwise::platform::posix::test_hooks {

// Between the two steps of a rename through a temporary name.
inline void (*between_rename_steps)() = nullptr;

}  // namespace stampwise::platform::posix::test_hooks

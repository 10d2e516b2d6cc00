#pragma once
// Facts about the running program.
#include <string>
#include <vector>

namespace stampwise::platform {

// The folder that holds the program's executable, without a trailing delimiter; empty when the
// system cannot tell.
std::u16string ExecutableFolder();

// The current working folder, without a trailing delimiter unless it is a root; empty when the
// system cannot tell.
std::u16string WorkingFolder();

// The program's arguments after its name, in the form PathFromNative takes: POSIX gives argv as
// it stands; Windows reads the UTF-16 command line, so no name is lost to the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Raises the number of files the process may hold open to the most it is allowed: a walk holds
// one folder open per level of the tree.
void RaiseOpenFileLimit();

// How many processors the process may keep busy at once: those it may run on, and no more than
// its share of processor time allows (POSIX: its affinity and its control group's cpu.max);
// at least 1. A container or a task set may give it far fewer than the machine has.
[[nodiscard]] unsigned UsableProcessors();

}  // namespace stampwise::platform

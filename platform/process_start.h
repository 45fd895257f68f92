#pragma once
#include <string>
#include <vector>

// Starting other programs: fork and exec with an argument vector, never through a shell, so
// no character of an argument is ever read as syntax. The program runs detached: it is not
// waited for, leaves no zombie behind, and reads nothing from our standard input nor writes to
// our standard output (both go to /dev/null; standard error is shared).
namespace topo::platform {

// The file a program name names: the name itself when it holds a "/" (and is an executable
// file), else the first executable file of that name in the folders of PATH. "" when none.
std::string findProgram(const std::string& name);

// Starts arguments[0] with the whole vector as its argv. True once the program is running (its
// exec succeeded); false with `error` set when it is not found or cannot be started.
bool startProgram(const std::vector<std::string>& arguments, std::string* error = nullptr);

}  // namespace topo::platform

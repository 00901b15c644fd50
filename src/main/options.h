// The command line: options before the name, the name to list, and what is left over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services.h"

struct CommandLine {
  enum class Action { list, help, version, refuse } action = Action::list;
  std::string argument;  // what to list; empty for the current directory
  size_t ignored = 0;    // arguments after it, which play no part
  std::string refused;   // the unknown option, for Action::refuse
};

// Reads the arguments (host text). Options come first: -h and --help, --version, and -- which ends
// them, so that a name may start with "-". Any other argument starting with "-" in that place is
// an unknown option, a short one (-l) as a long one; "-" alone is a name. The first name is
// listed and every argument after it is ignored, whatever it looks like (a shell's expansion of
// an unquoted pattern is many names). Where the user's shell is cmd or PowerShell, /? and -?
// alone, as the only argument, ask for help as Windows programs are asked (no Windows name holds
// '?').
CommandLine read_command_line(const std::vector<std::string>& arguments,
                              ShellConvention shell = shell_convention());

// The text --help writes, its examples in the ways of the user's shell, and the one --version
// writes.
std::string usage_text(ShellConvention shell);
std::string_view version_text();

// How to keep an argument whole in the user's shell, for the line that mentions arguments
// ignored.
std::string_view ignored_arguments_hint(ShellConvention shell);

// The command line: options before the name, the name to list, and what is left over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services.h"

struct CommandLine {
  enum class Action { list, help, version, refuse, refuse_switch } action = Action::list;
  std::string argument;         // what to list; empty for the current directory
  size_t ignored = 0;           // arguments after it, which play no part
  bool ignored_switch = false;  // whether one of them is a switch (Windows)
  std::string refused;          // the unknown option or switch, for the refusals
};

// Reads the arguments (host text). Options come first: -h and --help, --version, and -- which ends
// them, so that a name may start with "-". Any other argument starting with "-" in that place is
// an unknown option, a short one (-l) as a long one; "-" alone is a name. The first name is
// listed and every argument after it is ignored, whatever it looks like (a shell's expansion of
// an unquoted pattern is many names). Where the user's shell is cmd or PowerShell, /? and -?
// alone, as the only argument, ask for help as Windows programs are asked (no Windows name holds
// '?'). There, too, a first name of a slash and one or two letters (/p, /w, /s, /ad) is a switch
// of another program's, which corvane does not take (a folder of that name is \p); after --
// it is a name.
CommandLine read_command_line(const std::vector<std::string>& arguments,
                              ShellConvention shell = shell_convention());

// The text --help writes, its examples in the ways of the user's shell, and the one --version
// writes.
std::string usage_text(ShellConvention shell);
std::string_view version_text();

// For the line that mentions arguments ignored: that corvane takes no switches, where one of
// them is one; otherwise how to keep an argument whole in the user's shell.
std::string_view ignored_arguments_hint(ShellConvention shell, bool switches);

// Why a switch (read_command_line) is refused, and how to name a folder of that name.
std::string switch_refusal(std::string_view refused);

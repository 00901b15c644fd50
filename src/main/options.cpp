#include "options.h"

#include <algorithm>

namespace {

// A slash and one or two letters: a switch as cmd's commands take them (dir /p, dir /ad).
bool is_switch(std::string_view argument) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return argument.size() >= 2 && argument.size() <= 3 && argument[0] == '/' &&
         std::all_of(argument.begin() + 1, argument.end(), letter);
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments, ShellConvention shell) {
  CommandLine line;
  size_t first = 0;
  if (!arguments.empty()) {
    const std::string& option = arguments[0];
    const bool windows_help = shell == ShellConvention::windows && arguments.size() == 1 &&
                              (option == "/?" || option == "-?");
    if (option == "-h" || option == "--help" || windows_help) {
      line.action = CommandLine::Action::help;
      return line;
    }
    if (option == "--version") {
      line.action = CommandLine::Action::version;
      return line;
    }
    if (option == "--") {
      first = 1;
    } else if (option.starts_with("-") && option != "-") {
      line.action = CommandLine::Action::refuse;
      line.refused = option;
      return line;
    }
  }
  const bool windows = shell == ShellConvention::windows;
  if (windows && first == 0 && !arguments.empty() && is_switch(arguments[0])) {
    line.action = CommandLine::Action::refuse_switch;
    line.refused = arguments[0];
    return line;
  }
  if (first < arguments.size()) {
    line.argument = arguments[first];
    line.ignored = arguments.size() - first - 1;
    line.ignored_switch =
        windows && std::any_of(arguments.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                               arguments.end(), is_switch);
  }
  return line;
}

namespace {

// The examples of ARGUMENT, in the paths and the quoting of the user's shell.
std::string_view argument_examples(ShellConvention shell) {
  // Both texts must end with a line break, because usage_text puts a blank line and the options
  // heading straight after them.
  if (shell == ShellConvention::windows)
    return "  corvane                     the current directory\n"
           "  corvane C:\\Windows          a directory: a last name without a dot is one\n"
           "  corvane \"My Documents\"      a long name with spaces, in double quotes\n"
           "  corvane D:                  the current directory of drive D:\n"
           "  corvane notes.d\\            a directory whose name has a dot: end it with \\\n"
           "  corvane CMakeLists.txt      one file, by its long name\n"
           "  corvane C:\\Windows\\*.EXE    a pattern on the 8 and 3 places of short names;\n"
           "                              cmd and PowerShell pass it on as typed: no quotes\n";
  return "  corvane                     the current directory\n"
         "  corvane /usr/lib            a directory: a last name without a dot is one\n"
         "  corvane 'My Projects'       a host name with spaces, quoted\n"
         "  corvane notes.d/            a directory whose name has a dot: end it with /\n"
         "  corvane CMakeLists.txt      one file, by its host name\n"
         "  corvane '*.TXT'             a pattern on the 8 and 3 places of short names;\n"
         "                              quote it, so the shell passes it whole\n";
}

// The options; for cmd and PowerShell, /? and -? among them, as Windows users ask for help.
std::string_view option_lines(ShellConvention shell) {
  if (shell == ShellConvention::windows)
    return "  /?, -?, -h, --help  show this text and exit\n"
           "          --version   show the version and exit\n"
           "  --                  end of options: corvane -- --notes lists --notes\n";
  return "  -h, --help     show this text and exit\n"
         "      --version  show the version and exit\n"
         "  --             end of options: corvane -- --notes lists --notes\n";
}

// Where the listing goes besides the screen, and how the program ends: a console has no TERM,
// and its pipes end a listing whose reader stopped reading as Escape does.
std::string_view output_and_status(ShellConvention shell) {
  if (shell == ShellConvention::windows)
    return "In a pipe or a file (corvane | more, corvane > list.txt) the listing is\n"
           "written as plain text, lines ended with CR LF, in the code page of the console;\n"
           "nothing waits for a key.\n"
           "\n"
           "Exit status: 0 after a complete listing, 1 after Escape or when the program\n"
           "reading the output stops reading (more quit with q), 2 when the argument, the\n"
           "directory or the console is refused or could not be reached or read, or the\n"
           "output could not be written (a full disk).\n";
  return "In a pipe or a file the listing is written as plain text. On a terminal it\n"
         "waits for a key at each full page, even with TERM dumb or unset; when standard\n"
         "output is a pipe or a file, nothing waits.\n"
         "\n"
         "Exit status: 0 after a complete listing, 1 after Escape, 2 when the argument,\n"
         "the directory or the screen is refused or could not be reached or read, or the\n"
         "output could not be written (a full disk).\n";
}

// The end of the keys' paragraph, the keys that end the program at once: on Windows Ctrl+Break
// does what Ctrl+C does.
std::string_view ending_keys(ShellConvention shell) {
  if (shell == ShellConvention::windows)
    return "after); Escape ends the listing with \"Aborted\"; Ctrl+C or Ctrl+Break ends\n"
           "the program.\n";
  return "after); Escape ends the listing with \"Aborted\"; Ctrl+C ends the program.\n";
}

// Where users report bugs, as the build was given it; a build given no address names none.
std::string bug_reports_line() {
  constexpr std::string_view address = CORVANE_BUG_REPORTS;
  if (address.empty()) return "";
  return "\nReport bugs to: " + std::string(address) + "\n";
}

}  // namespace

std::string usage_text(ShellConvention shell) {
  // Every line fits in 79 columns, so none wraps on a console 80 columns wide.
  return "Usage: corvane [OPTION] [ARGUMENT]\n"
         "Lists one directory on the whole screen, in two coloured columns of 8.3 names,\n"
         "page by page, with a header bar and a summary line.\n"
         "\n"
         "ARGUMENT names a drive (C:), a directory, a file or a pattern, by host names\n"
         "of any length or by 8.3 short names, in any case, with / or \\ between them:\n" +
         std::string(argument_examples(shell)) +
         "\n"
         "Options:\n" +
         std::string(option_lines(shell)) +
         "\n"
         "Keys, when the bottom row says \"Press any key to continue\": a key shows the\n"
         "next page (a cursor or function key counts twice: it also answers the pause\n" +
         std::string(ending_keys(shell)) + "\n" + std::string(output_and_status(shell)) +
         bug_reports_line();
}

std::string_view version_text() {
  // CORVANE_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time.
  return "corvane " CORVANE_VERSION
         "\n"
         "Copyright (c) 2026 The Corvane developers\n"
         "Licence: MIT <https://spdx.org/licenses/MIT.html>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string_view ignored_arguments_hint(ShellConvention shell, bool switches) {
  if (switches) return "corvane takes no switches; /? gives its help";
  // What makes further arguments: in a POSIX shell a pattern it expanded; in cmd and PowerShell,
  // which pass patterns on as typed, a name with spaces left unquoted, or more than one name.
  return shell == ShellConvention::windows
             ? "corvane lists one name or pattern; quote a name with spaces: corvane \"My "
               "Documents\""
             : "quote a pattern to pass it whole: corvane '*.H'";
}

std::string switch_refusal(std::string_view refused) {
  return "unknown switch '" + std::string(refused) +
         "' (corvane takes no switches; /? gives its help; \\" + std::string(refused.substr(1)) +
         " names a folder)";
}

// The host the program runs on: its backends, installed for one run.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Host {
 public:
  virtual ~Host() = default;
  // The command-line arguments after the program's name, in host text: as the host gave them
  // (on POSIX the bytes themselves, on Windows UTF-8).
  virtual const std::vector<std::string>& arguments() const = 0;
  // Shows the screen a last time, gives the terminal back and writes the messages held back.
  // false when the screen could not be written (a full disk), which it then says on standard
  // error.
  virtual bool finish() = 0;
};

// Reads the host's facts, takes the terminal and installs the host's backends. The host is
// chosen when the program is built; there is one per build.
std::unique_ptr<Host> start_host(int argc, char** argv);

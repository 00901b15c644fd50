// corvane: lists one directory in two coloured columns, page by page.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host_platform.h"
#include "run_sequence.h"

int main(int argc, char** argv) {
  HostPlatform host;
  std::vector<std::string> arguments;
  if (argc > 1) arguments.push_back(host.argument_text(argv[1]));
  ExitStatus status = run_sequence(arguments);
  if (std::optional<int> error = host.finish()) {
    std::fprintf(stderr, "corvane: cannot write to standard output: %s\n", std::strerror(*error));
    status = EXIT_OUTPUT_FAILED;
  }
  return status;
}

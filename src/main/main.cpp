// corvane: lists one directory in two coloured columns, page by page.
#include <string>
#include <vector>

#include "host_platform.h"
#include "run_sequence.h"

int main(int argc, char** argv) {
  HostPlatform host;
  std::vector<std::string> arguments;
  if (argc > 1) arguments.push_back(host.argument_text(argv[1]));
  int status = run_sequence(arguments);
  host.finish();
  return status;
}

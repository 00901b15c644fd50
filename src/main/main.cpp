// corvane: lists one directory in two coloured columns, page by page.
#include "host.h"
#include "run_sequence.h"

int main(int argc, char** argv) {
  std::unique_ptr<Host> host = start_host(argc, argv);
  ExitStatus status = run_program(host->arguments());
  if (!host->finish()) status = EXIT_OUTPUT_FAILED;
  return status;
}

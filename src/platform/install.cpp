// The installation of the backends behind the services.
#include <algorithm>

#include "backends.h"
#include "installed.h"
#include "services.h"

namespace {

Backends installed;

}  // namespace

const Backends& installed_backends() { return installed; }

void install_backends(const Backends& backends) {
  forget_searches();
  installed = backends;
  uint16_t rows = 25;
  uint16_t cols = 80;
  installed.display->initial_size(&rows, &cols);
  start_screen(std::clamp<uint16_t>(rows, 1, 255), std::clamp<uint16_t>(cols, 1, 255));
  reset_read_key();
}

void finish_screen() { show_screen(ShowReason::end); }

// The installation of the backends behind the services.
#include <algorithm>

#include "backends.h"
#include "installed.h"
#include "services.h"

void install_backends(const Backends& backends) {
  // Comes before the swap, while the backends that began those searches are still the installed
  // ones.
  forget_searches();
  set_installed_backends(backends);
  uint16_t rows = 25;
  uint16_t cols = 80;
  backends.display->initial_size(&rows, &cols);
  // Brings each size into range: 0 rows become 1, 300 columns become 255.
  start_screen(std::clamp<uint16_t>(rows, 1, 255), std::clamp<uint16_t>(cols, 1, 255));
  reset_read_key();
}

void finish_screen() { show_screen(ShowReason::end); }

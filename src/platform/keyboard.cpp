// The keyboard services.
#include "installed.h"
#include "services.h"

namespace {

// The scan code of the last extended key, owed to the next read_key call.
int pending_scan = -1;

}  // namespace

void reset_read_key() { pending_scan = -1; }

uint16_t KbdCharIn(KBDKEYINFO* key, uint16_t /*wait*/) {
  show_screen(ShowReason::key_wait);
  return installed_backends().keyboard->char_in(key);
}

uint16_t read_key() {
  if (pending_scan >= 0) {
    uint16_t scan = static_cast<uint16_t>(pending_scan);
    pending_scan = -1;
    return scan;
  }
  KBDKEYINFO key;
  if (KbdCharIn(&key, IO_WAIT) != NO_ERROR) return 0xFFFF;
  if (key.chChar == 0 || key.chChar == 0xE0) pending_scan = key.chScan;
  return key.chChar;
}

/*
 * Holds one shared set of backends; references handed out earlier see a later installation.
 */
#include "installed.h"

namespace {

Backends installed;

}  // namespace

const Backends& installed_backends() { return installed; }

void set_installed_backends(const Backends& backends) { installed = backends; }

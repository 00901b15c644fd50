// The directories the README and the manual page speak of, as a user has them, under a
// temporary root: /home/alice with "My Projects" (its src and docs.old, a few files of long and
// short names) and a "--notes" directory; /usr/lib with a library of its own and a directory of
// a long name holding another; /etc with two files.
#pragma once

#include <string>

#include "temp_dir.h"

struct ReadmeHome {
  TempDir tmp;
  ReadmeHome();
  // A path under the root ("home/alice/My Projects").
  std::string path(const std::string& rest) const { return tmp.path() + "/" + rest; }
};

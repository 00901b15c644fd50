// Host files told apart by their device and inode.
#pragma once

#include <sys/stat.h>

inline bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether an open directory is the host's root.
inline bool is_root_directory(int dir) {
  struct stat here, root;
  return fstat(dir, &here) == 0 && stat("/", &root) == 0 && same_file(here, root);
}

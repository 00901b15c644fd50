// The limit a lister of one directory can reach: read the directory and read each entry's
// type, size and modification time once, nothing else. Prints the entry count and byte total.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : ".";
  DIR* dir = opendir(path);
  if (!dir) return 1;
  int fd = dirfd(dir);
  uint64_t count = 0, bytes = 0;
  while (struct dirent* entry = readdir(dir)) {
    struct statx st;
    if (statx(fd, entry->d_name, AT_STATX_DONT_SYNC, STATX_TYPE | STATX_SIZE | STATX_MTIME, &st) ==
        0) {
      ++count;
      bytes += st.stx_size;
    }
  }
  closedir(dir);
  std::printf("%llu entries, %llu bytes\n", static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(bytes));
  return 0;
}

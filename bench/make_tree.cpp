// Makes a benchmark directory: make_tree DIR COUNT. A third of the entries have 8.3 names, the
// rest long names that need aliases, and a few hundred are subdirectories.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_tree DIR COUNT\n");
    return 2;
  }
  std::string dir = argv[1];
  long count = std::atol(argv[2]);
  mkdir(dir.c_str(), 0755);
  long directories = count < 1000 ? count / 10 : 300;
  for (long i = 0; i < count; ++i) {
    char name[64];
    if (i < directories)
      std::snprintf(name, sizeof name, "dir%05ld", i);
    else if (i % 3 == 0)
      std::snprintf(name, sizeof name, "f%07ld.dat", i);
    else
      std::snprintf(name, sizeof name, "A Long File Name %ld.text", i);
    std::string path = dir + "/" + name;
    if (i < directories) {
      mkdir(path.c_str(), 0755);
    } else {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) return 1;
      if (i % 7 == 0 && ftruncate(fd, i * 13) != 0) return 1;
      close(fd);
    }
  }
  return 0;
}

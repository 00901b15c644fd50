// Makes a benchmark directory: make_tree DIR COUNT [STYLE]. Styles:
//   project  a third 8.3 names, the rest long names that need aliases, a few hundred
//            subdirectories (the default);
//   counter  300 subdirectories, then half FILE%04d.TXT (8.3 up to FILE9999, aliases from
//            FILE10000 on) and half "some long name %06d.markdown";
//   camera   IMG_%06d.JPG, as a camera names its photos.
// Every seventh file has a size; the rest are empty.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const char* style = argc == 4 ? argv[3] : "project";
  bool project = std::strcmp(style, "project") == 0, counter = std::strcmp(style, "counter") == 0,
       camera = std::strcmp(style, "camera") == 0;
  if ((argc != 3 && argc != 4) || !(project || counter || camera)) {
    std::fprintf(stderr, "usage: make_tree DIR COUNT [project|counter|camera]\n");
    return 2;
  }
  std::string dir = argv[1];
  long count = std::atol(argv[2]);
  mkdir(dir.c_str(), 0755);
  long directories = camera ? 0 : count < 1000 ? count / 10 : 300;
  for (long i = 0; i < count; ++i) {
    char name[64];
    long j = i - directories;
    if (i < directories)
      std::snprintf(name, sizeof name, "dir%05ld", i);
    else if (camera)
      std::snprintf(name, sizeof name, "IMG_%06ld.JPG", i);
    else if (counter && j % 2 == 0)
      std::snprintf(name, sizeof name, "FILE%04ld.TXT", j / 2);
    else if (counter)
      std::snprintf(name, sizeof name, "some long name %06ld.markdown", j / 2);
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

/*
 * Lays out a small sample tree under the temporary root, making directories before the files that
 * go in them; home/alice, My Projects and usr/lib have no call of their own and appear as parents
 * of deeper paths.
 */
#include "readme_home.h"

ReadmeHome::ReadmeHome() {
  tmp.dir("home/alice/My Projects/src");
  tmp.file("home/alice/My Projects/src/main.c", 10);
  tmp.file("home/alice/My Projects/CMakeLists.txt", 300);
  tmp.file("home/alice/My Projects/notes for later.markdown", 42);
  tmp.file("home/alice/My Projects/README.TXT", 7);
  tmp.file("home/alice/My Projects/VERYLONG.TEX", 1);
  tmp.dir("home/alice/My Projects/docs.old");
  tmp.file("home/alice/My Projects/docs.old/a.txt", 3);
  tmp.dir("home/alice/--notes");
  tmp.dir("usr/lib/x86_64-linux-gnu");
  tmp.file("usr/lib/x86_64-linux-gnu/libz.so.1", 100);
  tmp.file("usr/lib/libz.so.1", 100);
  tmp.dir("etc");
  tmp.file("etc/adduser.conf", 20);
  tmp.file("etc/hostname", 5);
}

/* Preloaded into the program by a test: an entry whose name starts with "vanish" is removed just
   before its metadata is read, as if another process had removed it since the directory was
   read. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void* next_symbol(const char* name, int dir, const char* entry) {
  if (strncmp(entry, "vanish", 6) == 0) unlinkat(dir, entry, 0);
  return dlsym(RTLD_NEXT, name);
}

int fstatat(int dir, const char* name, struct stat* st, int flags) {
  int (*real)(int, const char*, struct stat*, int);
  void* symbol = next_symbol("fstatat", dir, name);
  memcpy(&real, &symbol, sizeof symbol);
  return real(dir, name, st, flags);
}

int fstatat64(int dir, const char* name, struct stat64* st, int flags) {
  int (*real)(int, const char*, struct stat64*, int);
  void* symbol = next_symbol("fstatat64", dir, name);
  memcpy(&real, &symbol, sizeof symbol);
  return real(dir, name, st, flags);
}

/* Preloaded by bench/run to stand in for a slow file system (NFS, SSHFS): every stat, lstat,
   fstatat and statx call of the program waits 200 microseconds before it is made, or as many as
   SLOW_STAT_US says. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>

static long wait_ns = 200 * 1000;

/* The timer's default slack would add about 50 microseconds to every wait. */
__attribute__((constructor)) static void precise_waits(void) {
  prctl(PR_SET_TIMERSLACK, 1UL);
  const char* us = getenv("SLOW_STAT_US");
  if (us && *us) wait_ns = atol(us) * 1000;
}

static void* slow(const char* name) {
  struct timespec wait = {0, wait_ns};
  while (nanosleep(&wait, &wait) != 0) {
  }
  return dlsym(RTLD_NEXT, name);
}

/* Forwards the call to the library's function of the same name, once the wait is over. */
#define FORWARD(name, ...)               \
  __typeof__(name)* real;                \
  void* symbol = slow(#name);            \
  memcpy(&real, &symbol, sizeof symbol); \
  return real(__VA_ARGS__)

int stat(const char* path, struct stat* st) { FORWARD(stat, path, st); }

int lstat(const char* path, struct stat* st) { FORWARD(lstat, path, st); }

int fstatat(int dir, const char* path, struct stat* st, int flags) {
  FORWARD(fstatat, dir, path, st, flags);
}

int stat64(const char* path, struct stat64* st) { FORWARD(stat64, path, st); }

int lstat64(const char* path, struct stat64* st) { FORWARD(lstat64, path, st); }

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
  FORWARD(fstatat64, dir, path, st, flags);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* st) {
  FORWARD(statx, dir, path, flags, mask, st);
}

// A temporary host directory for a test, removed with everything in it afterwards.
#pragma once

#include <string>

class TempDir {
 public:
  // Under the temporary directory (TMPDIR, else the system's), or under parent.
  TempDir();
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Creates a file of a size (sparse) under the directory; relative paths only.
  void file(const std::string& name, long long size = 0) const;
  void dir(const std::string& name) const;
  // Sets a file's modification time (seconds since the epoch).
  void touch(const std::string& name, long long seconds) const;

 private:
  std::string path_;
};

// Runs a function with the working directory changed, then changes it back.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path);
  ~WorkingDirectory();

 private:
  int saved_;
};

// Runs as an unprivileged user while it lives, where the tests run as root (the effective user
// only, so root comes back after); does nothing otherwise.
class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser();
  ~AsUnprivilegedUser();

 private:
  bool switched_ = false;
};

// A directory under which an unprivileged user reaches what a test makes: the temporary
// directory when that user can pass through it and every directory above it, else the system's
// own; empty when it reaches neither (a test that runs as that user then skips).
std::string unprivileged_parent();

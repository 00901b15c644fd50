// A temporary directory for a test on Windows, removed with everything in it afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "win32.h"

class WindowsTempDir {
 public:
  WindowsTempDir();
  ~WindowsTempDir();
  WindowsTempDir(const WindowsTempDir&) = delete;
  WindowsTempDir& operator=(const WindowsTempDir&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring at(const std::wstring& name) const { return path_ + L"\\" + name; }
  // Creates a file of a size under the directory; relative paths only.
  void file(const std::wstring& name, uint64_t size = 0) const;
  void dir(const std::wstring& name) const;
  // Sets an entry's last write time (seconds since 1970, UTC).
  void touch(const std::wstring& name, int64_t seconds) const;
  void set_attributes(const std::wstring& name, DWORD attributes) const;

 private:
  std::wstring path_;
};

// Where a Windows path is on the host, under Wine; empty elsewhere.
std::string unix_path(const std::wstring& path);

// A host path as Windows names it, under Wine (its drive for the host's root); the path itself
// elsewhere.
std::wstring windows_path(const std::string& path);

// Runs a shell script on the host, under Wine, and waits for it; its exit status, or -1 when
// there is no host to run it on (not under Wine) or it could not be started.
int run_host_shell(const std::string& script);

// A file's text; empty when it cannot be read.
std::string read_text(const std::wstring& path);

/*
 * Builds a temporary directory with Win32 calls and, under Wine, reaches the host system beneath
 * it. unix_path and windows_path look up Wine's own conversion functions at run time, so the code
 * also loads where they do not exist. run_host_shell combines the pieces: it writes a script into
 * a WindowsTempDir, starts it by its host path, and polls with read_text for the file in which the
 * script leaves its status. The directory is removed when that function returns.
 */
#include "windows_fixture.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "eventually.h"
#include "long_paths.h"

namespace {

// Removes a directory and everything in it; path is in the extended form, so any depth goes.
void remove_tree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      // DeleteFileW refuses a read-only file, so the attributes are cleared first. The tests below
      // use those in data, read before this change.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      // A link to a directory is removed itself; descending into it would delete the contents of
      // its target.
      bool link = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link)
        remove_tree(child);
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryW(child.c_str());
      else
        DeleteFileW(child.c_str());
    } while (FindNextFileW(find, &data));
    // The search handle keeps the directory in use, so it is closed before the directory is
    // removed.
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

WindowsTempDir::WindowsTempDir() {
  std::vector<wchar_t> temp(MAX_PATH + 1);
  GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
  // The process id separates test processes and the attempt number separates directories within
  // one, as in CV1234.0 and CV1234.1. Only a name already taken leads to another attempt; any
  // other error would repeat for ever.
  for (unsigned attempt = 0;; ++attempt) {
    path_ = std::wstring(temp.data()) + L"CV" + std::to_wstring(GetCurrentProcessId()) + L"." +
            std::to_wstring(attempt);
    if (CreateDirectoryW(path_.c_str(), nullptr)) return;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no temporary directory");
  }
}

// Tests may nest entries deeper than MAX_PATH allows, hence the extended form of the path.
WindowsTempDir::~WindowsTempDir() { remove_tree(extended_path(path_)); }

void WindowsTempDir::file(const std::wstring& name, uint64_t size) const {
  HANDLE file = CreateFileW(at(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a fixture file");
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // Moving the pointer to the wanted size and ending the file there sets its length without
  // writing any data.
  SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  CloseHandle(file);
}

void WindowsTempDir::dir(const std::wstring& name) const {
  if (!CreateDirectoryW(at(name).c_str(), nullptr))
    throw std::runtime_error("cannot create a fixture directory");
}

void WindowsTempDir::touch(const std::wstring& name, int64_t seconds) const {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, so this works for
  // directories as well as files.
  HANDLE file = CreateFileW(at(name).c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a fixture entry");
  // FILETIME counts 100-nanosecond ticks from 1601, which is 11644473600 seconds before 1970. So 0
  // seconds becomes 116444736000000000 ticks, and -1 wraps round to one second less.
  uint64_t ticks = (static_cast<uint64_t>(seconds) + 11644473600ULL) * 10000000ULL;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}

void WindowsTempDir::set_attributes(const std::wstring& name, DWORD attributes) const {
  if (!SetFileAttributesW(at(name).c_str(), attributes))
    throw std::runtime_error("cannot set a fixture's attributes");
}

std::string unix_path(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!to_unix) return {};
  char* name = to_unix(path.c_str());
  if (!name) return {};
  std::string text = name;
  // Wine allocates the name on the process heap, so it is copied and then freed there.
  HeapFree(GetProcessHeap(), 0, name);
  return text;
}

std::wstring windows_path(const std::string& path) {
  using ToDos = wchar_t*(CDECL*)(const char*);
  auto to_dos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  wchar_t* name = to_dos ? to_dos(path.c_str()) : nullptr;
  // Without a conversion, each byte becomes one wide character, which leaves ASCII paths
  // unchanged.
  if (!name) return std::wstring(path.begin(), path.end());
  std::wstring text = name;
  HeapFree(GetProcessHeap(), 0, name);
  return text;
}

int run_host_shell(const std::string& script) {
  WindowsTempDir place;
  std::wstring file = place.at(L"script.sh");
  std::string host = unix_path(file);
  // The status is written to done.new and then renamed, so the poll below cannot see a
  // half-written file. The script runs in parentheses, so an "exit 3" in it ends only the subshell
  // and the 3 is still recorded.
  std::string done = unix_path(place.at(L"done"));
  if (host.empty()) return -1;
  // The environment Wine hands on is the Windows one: the host's search path comes first.
  // Wine does not wait for a host process to end, so the script notes its status in a file.
  const std::string text = "PATH=/usr/bin:/bin\n(" + script + "\n)\necho $? > '" + done +
                           ".new'\nmv '" + done + ".new' '" + done + "'\n";
  HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return -1;
  DWORD written = 0;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(out);
  // CreateProcessW may write to its command line, so it gets a string of its own to modify.
  std::wstring command = L"/bin/sh " + std::wstring(host.begin(), host.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"/bin/sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return -1;
  // The handles are not needed for waiting, as the end of the script is learnt from the file.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::string status;
  bool ended = eventually(
      [&] {
        status = read_text(place.at(L"done"));
        return !status.empty();
      },
      120);
  // The text "3\n" gives 3; a script whose status never appears in time gives -1, like one that
  // could not start.
  return ended ? std::atoi(status.c_str()) : -1;
}

std::string read_text(const std::wstring& path) {
  // Sharing for writing lets the file be read while another handle is still writing to it.
  HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(in);
  return text;
}

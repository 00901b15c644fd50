/*
 * Builds and takes apart absolute Windows paths purely as text, without asking the system whether
 * anything exists.
 */
#include "long_paths.h"

#include <algorithm>

std::wstring extended_path(const std::wstring& absolute) {
  if (absolute.rfind(L"\\\\?\\", 0) == 0) return absolute;
  // "\\server\share" becomes "\\?\UNC\server\share"; the two leading backslashes are replaced, not
  // kept.
  if (absolute.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

std::wstring space_query_path(const std::wstring& directory) {
  // Joining an empty name adds just the final backslash, and none if there is one already.
  return join(extended_path(directory), L"");
}

uint16_t drive_of(std::wstring_view path) {
  if (path.size() < 2 || path[1] != L':') return 0;
  wchar_t letter =
      path[0] >= L'a' && path[0] <= L'z' ? static_cast<wchar_t>(path[0] - 32) : path[0];
  return letter >= L'A' && letter <= L'Z' ? static_cast<uint16_t>(letter - L'A' + 1) : 0;
}

std::wstring drive_text(uint16_t drive) {
  return std::wstring{static_cast<wchar_t>(L'A' + drive - 1), L':'};
}

bool is_root(std::wstring_view path) {
  return path.size() == 3 && path[1] == L':' && path[2] == L'\\';
}

std::wstring join(const std::wstring& dir, std::wstring_view name) {
  std::wstring path = dir;
  if (path.empty() || path.back() != L'\\') path += L'\\';
  path += name;
  return path;
}

std::wstring parent_of(const std::wstring& path) {
  if (is_root(path)) return path;
  // For "C:\a" the last backslash is at 2, and the minimum of 3 keeps "C:\" whole; for "C:\a\b" it
  // is at 4, which gives "C:\a".
  return path.substr(0, std::max<size_t>(path.rfind(L'\\'), 3));
}

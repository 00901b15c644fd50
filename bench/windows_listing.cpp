// Windows: how long corvane.exe takes to list a directory of long names, next to a plain
// FindFirstFileExW loop over the same directory that does nothing else, in the same run.
//
//   windows_listing CORVANE.EXE [ENTRIES [ROUNDS [DIRECTORY]]]
//
// Makes the directory under the temporary directory (or lists DIRECTORY, made beforehand, as
// under Wine, where the host makes 20,000 files far faster than the Windows calls do), times
// each way ROUNDS times interleaved and prints the medians; corvane writes its text-mode
// listing to NUL.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

double seconds_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

size_t find_loop(const std::wstring& dir, FINDEX_INFO_LEVELS level) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW((dir + L"\\*").c_str(), level, &data, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
  size_t count = 0;
  if (find == INVALID_HANDLE_VALUE) return 0;
  do ++count;
  while (FindNextFileW(find, &data));
  FindClose(find);
  return count;
}

void run_corvane(const std::wstring& program, const std::wstring& dir) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      dir.c_str(), &startup, &process)) {
    std::fprintf(stderr, "cannot start corvane.exe (%lu)\n", GetLastError());
    std::exit(1);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(nul);
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: windows_listing CORVANE.EXE [ENTRIES [ROUNDS [DIRECTORY]]]\n");
    return 2;
  }
  std::wstring program(argv[1], argv[1] + std::strlen(argv[1]));
  const int entries = argc > 2 ? std::atoi(argv[2]) : 20000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;

  const bool made_before = argc > 4;
  std::wstring dir;
  if (made_before) {
    dir.assign(argv[4], argv[4] + std::strlen(argv[4]));
  } else {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    dir = std::wstring(temp) + L"corvane-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    double made = seconds_of([&] {
      for (int i = 0; i < entries; ++i) {
        std::wstring name =
            dir + L"\\a long file name of the benchmark " + std::to_wstring(i) + L".text";
        CloseHandle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
      }
    });
    std::printf("%d long names made in %.2f s\n", entries, made);
  }

  std::vector<double> basic, standard, corvane;
  for (int round = 0; round < rounds; ++round) {
    basic.push_back(seconds_of([&] { find_loop(dir, FindExInfoBasic); }));
    standard.push_back(seconds_of([&] { find_loop(dir, FindExInfoStandard); }));
    corvane.push_back(seconds_of([&] { run_corvane(program, dir); }));
  }
  std::printf("median of %d rounds, %zu entries listed:\n", rounds,
              find_loop(dir, FindExInfoBasic));
  std::printf("  FindFirstFileExW loop, FindExInfoBasic     %8.3f s\n", median(basic));
  std::printf("  FindFirstFileExW loop, FindExInfoStandard  %8.3f s\n", median(standard));
  std::printf("  corvane.exe, text mode to NUL              %8.3f s\n", median(corvane));

  if (made_before) return 0;
  for (int i = 0; i < entries; ++i)
    DeleteFileW(
        (dir + L"\\a long file name of the benchmark " + std::to_wstring(i) + L".text").c_str());
  RemoveDirectoryW(dir.c_str());
  return 0;
}

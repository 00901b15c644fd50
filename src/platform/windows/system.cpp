/*
 * Fills the program's clock and memory requests from Win32 calls and turns host names into CP437.
 * Messages are not printed as they arrive: put_message queues them and write_messages later sends
 * them through write_error_line, which picks console or byte output for each line.
 */
#include "system.h"

#include "code_page.h"
#include "cp437.h"
#include "host_text.h"

uint16_t WindowsSystem::date_time(DATETIME* now) {
  SYSTEMTIME local;
  GetLocalTime(&local);
  TIME_ZONE_INFORMATION zone;
  DWORD kind = GetTimeZoneInformation(&zone);
  // The bias is in minutes to add to local time to get UTC, and the seasonal part comes on top: a
  // zone with Bias 300 and DaylightBias -60 gives 240 in summer.
  LONG bias = zone.Bias;
  if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  now->hours = static_cast<uint8_t>(local.wHour);
  now->minutes = static_cast<uint8_t>(local.wMinute);
  now->seconds = static_cast<uint8_t>(local.wSecond);
  now->hundredths = static_cast<uint8_t>(local.wMilliseconds / 10);
  now->day = static_cast<uint8_t>(local.wDay);
  now->month = static_cast<uint8_t>(local.wMonth);
  now->year = local.wYear;
  now->timezone = static_cast<int16_t>(kind == TIME_ZONE_ID_INVALID ? 0 : bias);
  now->weekday = static_cast<uint8_t>(local.wDayOfWeek);
  return NO_ERROR;
}

uint16_t WindowsSystem::memory_available(uint64_t* bytes) {
  MEMORYSTATUSEX status{};
  // The call fails unless the structure's size is filled in first.
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return ERROR_GEN_FAILURE;
  *bytes = status.ullAvailPhys;
  return NO_ERROR;
}

uint16_t WindowsSystem::put_message(std::string_view line) {
  messages_.emplace_back(line);
  return NO_ERROR;
}

std::string WindowsSystem::cp437_from_host(std::string_view text) const {
  // An unpaired surrogate is one character of the name it stands in, however many bytes it takes.
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    char32_t c = decode_host_text(text, pos);
    // A code of 0 means no CP437 character stands for c, and the next line writes an underscore
    // for it.
    uint8_t code = c == INVALID_UTF8 || (c >= 0xD800 && c < 0xE000) ? 0 : cp437_from_unicode(c);
    out += code != 0 ? static_cast<char>(code) : '_';
  }
  return out;
}

void write_error_line(std::string_view line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  DWORD written = 0;
  // GetConsoleMode succeeds only on a console handle, so a redirected standard error takes the
  // byte branch.
  if (error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode)) {
    std::wstring wide;
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    for (char c : line) wide += static_cast<wchar_t>(CP437_GLYPHS[static_cast<uint8_t>(c)]);
    wide += L"\r\n";
    WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    std::string text = in_text_code_page(line) + "\r\n";
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

void WindowsSystem::write_messages() {
  for (const std::string& message : messages_) write_error_line(message);
  messages_.clear();
}

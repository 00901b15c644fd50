/*
 * Answers the clock and memory queries, converts text between the host's encoding and CP437, and
 * holds messages back. put_message only queues a line in messages_; write_messages later sends the
 * queue to standard error and empties it. memory_available keeps its last figure with the
 * monotonic time of that reading, so calls close together share one.
 */
#include "system.h"

#include <iconv.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cp437.h"
#include "fd.h"
#include "local_zone.h"
#include "screen_text.h"

PosixSystem::~PosixSystem() = default;

uint16_t PosixSystem::date_time(DATETIME* now) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // In the zone the entries' times are shown in, read once for both.
  std::optional<ZoneTime> local = local_time_zone()->local(ts.tv_sec);
  if (!local) return ERROR_GEN_FAILURE;
  now->hours = static_cast<uint8_t>(local->local.hour);
  now->minutes = static_cast<uint8_t>(local->local.minute);
  // A leap second can be reported as 60; the record is kept to 59.
  now->seconds = static_cast<uint8_t>(std::min(local->local.second, 59));
  now->hundredths = static_cast<uint8_t>(ts.tv_nsec / 10000000);
  now->day = static_cast<uint8_t>(local->local.day);
  now->month = static_cast<uint8_t>(local->local.month);
  now->year = static_cast<uint16_t>(local->local.year);
  // The offset counts seconds east of UTC and the record minutes west, hence the sign: 7200
  // becomes -120.
  now->timezone = static_cast<int16_t>(-local->utc_offset / 60);
  now->weekday = static_cast<uint8_t>(local->weekday);
  return NO_ERROR;
}

std::optional<uint64_t> mem_available_from_meminfo(std::string_view text) {
  constexpr std::string_view KEY = "MemAvailable:";
  size_t at = text.find(KEY);
  if (at == std::string_view::npos || (at != 0 && text[at - 1] != '\n')) return std::nullopt;
  uint64_t kib = 0;
  // Skips the padding and the unit and gathers the digits: "  2048 kB" gives 2048, returned as
  // 2097152 bytes.
  for (size_t i = at + KEY.size(); i < text.size() && text[i] != '\n'; ++i)
    if (text[i] >= '0' && text[i] <= '9') kib = kib * 10 + static_cast<uint64_t>(text[i] - '0');
  return kib * 1024;
}

uint16_t PosixSystem::memory_available(uint64_t* bytes) {
  // The header asks at every page; a reading is reused for a quarter of a second, which no one
  // can tell from a new one, so a listing of many pages costs no more than one of few.
  constexpr int64_t REUSE_NS = 250'000'000;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t at = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
  if (memory_read_at_ && at - *memory_read_at_ < REUSE_NS) {
    *bytes = memory_;
    return NO_ERROR;
  }
  memory_read_at_ = at;
  std::optional<std::string> meminfo = read_small_file("/proc/meminfo");
  std::optional<uint64_t> available = meminfo ? mem_available_from_meminfo(*meminfo) : std::nullopt;
  if (available) {
    *bytes = *available;
  } else {
    // sysconf gives -1 for a value it cannot tell; the figure is then 0, and is reused like any
    // other reading.
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long page_size = sysconf(_SC_PAGESIZE);
    *bytes = pages > 0 && page_size > 0
                 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size)
                 : 0;
  }
  memory_ = *bytes;
  return NO_ERROR;
}

uint16_t PosixSystem::put_message(std::string_view line) {
  std::string text;
  for (char c : line) append_glyph(text, static_cast<uint8_t>(c), charset_);
  messages_.push_back(text + "\n");
  return NO_ERROR;
}

std::string PosixSystem::cp437_from_host(std::string_view text) const {
  if (charset_ == Charset::utf8 || codeset_ == "ANSI_X3.4-1968") return cp437_from_utf8(text);
  // Another eight-bit character set: through UTF-8 on the way to CP437.
  iconv_t convert = iconv_open("UTF-8", codeset_.c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) return cp437_from_utf8(text);
  std::string in(text);
  // UTF-8 needs at most four bytes for a character, so three input bytes get 16 bytes of room.
  std::string out(in.size() * 4 + 4, '\0');
  char* from = in.data();
  size_t from_left = in.size();
  char* to = out.data();
  size_t to_left = out.size();
  while (from_left > 0 &&
         iconv(convert, &from, &from_left, &to, &to_left) == static_cast<size_t>(-1)) {
    // iconv has moved the pointers and counts up to the offending byte. That one invalid or
    // incomplete byte becomes "_" and conversion resumes behind it; any other error ends the loop
    // with what was converted so far.
    if (errno != EILSEQ && errno != EINVAL) break;
    *to++ = '_';
    --to_left;
    ++from;
    --from_left;
  }
  iconv_close(convert);
  out.resize(out.size() - to_left);
  return cp437_from_utf8(out);
}

uint32_t PosixSystem::max_path_length() const { return PATH_MAX - 1; }

void PosixSystem::write_messages() {
  for (const std::string& message : messages_) {
    // A failed write is passed over, so the messages after it are still tried.
    ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
    (void)ignored;
  }
  messages_.clear();
}

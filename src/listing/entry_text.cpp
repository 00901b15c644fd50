/*
 * Turns numbers, dates and times into fixed-width text by writing characters straight into
 * per-thread buffers. The small helpers each append at a pointer and return the new end, so a
 * caller chains them and takes the length from the final pointer. Both size formatters build on
 * the grouped form and copy it into their own buffer before adding a unit letter, because the next
 * grouping call on that thread overwrites it.
 */
#include "entry_text.h"

#include <array>

namespace {

// Appends n in at least width columns, padded on the left with pad.
char* put_number(char* out, uint64_t n, int width, char pad) {
  // 20 digits hold the largest 64-bit value; the do-while below makes zero come out as "0".
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (int i = count; i < width; ++i) *out++ = pad;
  while (count > 0) *out++ = digits[--count];
  return out;
}

// put_number at width 3 for n below 1000, the groups of a grouped number, without its loops.
char* put_three(char* out, unsigned n, char pad) {
  out[0] = n < 100 ? pad : static_cast<char>('0' + n / 100);
  out[1] = n < 10 ? pad : static_cast<char>('0' + n / 10 % 10);
  out[2] = static_cast<char>('0' + n % 10);
  return out + 3;
}

// Appends n, below 100, in two columns, the first pad where n is below 10.
char* put_two_digits(char* out, unsigned n, char pad) {
  out[0] = n < 10 ? pad : static_cast<char>('0' + n / 10);
  out[1] = static_cast<char>('0' + n % 10);
  return out + 2;
}

// put_number at width 2, without its loops for the numbers below 100 that dates and times are
// made of.
char* put_two(char* out, unsigned n, char pad) {
  return n < 100 ? put_two_digits(out, n, pad) : put_number(out, n, 2, pad);
}

}  // namespace

// Below 100,000,000 the blanks standing in for absent groups keep the length at 10: 1005 gives
// five blanks and "1,005". From 100,000,000 the millions take 3 columns or more, so the text grows
// to 11 characters or beyond.
std::string_view format_grouped(uint64_t n) {
  thread_local std::array<char, 80> text;
  const uint64_t m = n / 1000000;
  const uint64_t t = (n - m * 1000000) / 1000;
  const uint64_t u = n - (n / 1000) * 1000;
  char* p = text.data();
  if (m == 0) {
    *p++ = ' ', *p++ = ' ', *p++ = ' ';
  } else {
    p = put_number(p, m, m <= 99 ? 2 : 3, ' ');
    *p++ = ',';
  }
  if (t != 0) {
    p = put_three(p, static_cast<unsigned>(t), m != 0 ? '0' : ' ');
    *p++ = ',';
  } else if (m != 0) {
    *p++ = '0', *p++ = '0', *p++ = '0', *p++ = ',';
  } else {
    *p++ = ' ', *p++ = ' ', *p++ = ' ', *p++ = ' ';
  }
  // Tests n, not t: 2,000,005 has no thousands but still needs "005" after its comma.
  p = put_three(p, static_cast<unsigned>(u), n >= 1000 ? '0' : ' ');
  return std::string_view(text.data(), static_cast<size_t>(p - text.data()));
}

std::string_view format_date(unsigned month, unsigned day, unsigned year) {
  thread_local std::array<char, 80> text;
  char* p = put_two(text.data(), month, ' ');
  *p++ = '-';
  p = put_two(p, day, '0');
  *p++ = '-';
  p = put_two_digits(p, year % 100, '0');
  return std::string_view(text.data(), static_cast<size_t>(p - text.data()));
}

std::string_view format_time(unsigned hours, unsigned minutes) {
  thread_local std::array<char, 80> text;
  char suffix = 'a';
  // Hour 0 becomes "12" with 'a', 12 becomes "12" with 'p', and 13 becomes " 1" with 'p'.
  if (hours >= 12) {
    hours -= 12;
    suffix = 'p';
  }
  if (hours == 0) hours = 12;
  char* p = put_two(text.data(), hours, ' ');
  *p++ = ':';
  p = put_two(p, minutes, '0');
  *p++ = suffix;
  return std::string_view(text.data(), static_cast<size_t>(p - text.data()));
}

// Day in the low 5 bits, month in the next 4, years since 1980 above: 4711 is 9, 3, 7, giving "
// 3-07-89". The text lies in format_date's buffer, so a later call to either function overwrites
// it.
std::string_view format_file_date(FDATE date) {
  return format_date((date >> 5) & 0x0F, date & 0x1F, (date >> 9) + 1980u);
}

// The low 5 bits, the seconds, are dropped: 26848 gives hour 13 and minute 7, " 1:07p".
std::string_view format_file_time(FTIME time) {
  return format_time(time >> 11, (time >> 5) & 0x3F);
}

// A text with a letter has at least 11 characters, so a smaller width that the plain number
// exceeds runs through to T.
std::string_view format_figure(uint64_t n, size_t width) {
  thread_local std::array<char, 80> text;
  std::string_view grouped = format_grouped(n);
  size_t length = grouped.size();
  std::copy(grouped.begin(), grouped.end(), text.begin());
  for (char unit : {'K', 'M', 'G', 'T'}) {
    if (length <= width) break;
    n /= 1024;
    grouped = format_grouped(n);
    std::copy(grouped.begin(), grouped.end(), text.begin());
    text[grouped.size()] = unit;
    length = grouped.size() + 1;
  }
  return std::string_view(text.data(), length);
}

std::string_view format_size(uint64_t n) {
  thread_local std::array<char, 80> text;
  std::string_view grouped = format_grouped(n);
  // More than 10 characters means n is at least 100,000,000.
  if (grouped.size() > 10) {
    constexpr std::pair<char, int> UNITS[] = {{'K', 10}, {'M', 20}, {'G', 30}, {'T', 40}};
    for (const auto& [unit, shift] : UNITS) {
      // Shifts the original n each time: 5,000,000,000 is 4,882,812 in K, too large, then 4,768 in
      // M, which is taken.
      uint64_t scaled = n >> shift;
      if (scaled >= 1000000 && unit != 'T') continue;
      // Below a million the grouped text starts with three blanks; one gives way to the letter.
      grouped = format_grouped(scaled);
      if (grouped.front() == ' ') grouped.remove_prefix(1);
      std::copy(grouped.begin(), grouped.end(), text.begin());
      text[grouped.size()] = unit;
      return std::string_view(text.data(), grouped.size() + 1);
    }
  }
  std::copy(grouped.begin(), grouped.end(), text.begin());
  return std::string_view(text.data(), grouped.size());
}

#include "time_zone.h"

#include <algorithm>
#include <array>
#include <climits>
#include <initializer_list>

namespace {

constexpr int64_t DAY = 86400;

int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

bool is_leap(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The days of the year before each month, in a common year and in a leap year.
constexpr uint16_t MONTH_STARTS[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// The days from 1970-01-01 to the first of January of year.
int64_t days_to_year(int64_t year) {
  int64_t before = year - 1;
  return (year - 1970) * 365 + (floor_div(before, 4) - 492) - (floor_div(before, 100) - 19) +
         (floor_div(before, 400) - 4);
}

struct Civil {
  int64_t year;
  int month;
  int day;
  int year_day;
};

// The Gregorian date of a count of days since 1970-01-01.
Civil civil_from_days(int64_t days) {
  int64_t z = days + 719468;  // days since 0000-03-01
  int64_t era = floor_div(z, 146097);
  int64_t of_era = z - era * 146097;
  int64_t year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  int64_t of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  int64_t shifted_month = (5 * of_year + 2) / 153;  // 0 is March
  int day = static_cast<int>(of_year - (153 * shifted_month + 2) / 5 + 1);
  int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return Civil{year, month, day, MONTH_STARTS[is_leap(year)][month - 1] + day - 1};
}

// The days and the second of the day of t + offset, without overflow for any t.
void split(int64_t t, int64_t offset, int64_t& days, int64_t& second) {
  days = t / DAY;
  second = t % DAY + offset;
  int64_t carry = floor_div(second, DAY);
  days += carry;
  second -= carry * DAY;
}

// The C library breaks a time down only into a year that int holds as years since 1900.
bool year_fits(int64_t year) { return year - 1900 >= INT_MIN && year - 1900 <= INT_MAX; }

std::optional<int64_t> utc_year(int64_t t) {
  int64_t days, second;
  split(t, 0, days, second);
  int64_t year = civil_from_days(days).year;
  if (!year_fits(year)) return std::nullopt;
  return year;
}

std::optional<ZoneTime> break_down(int64_t t, int64_t offset) {
  int64_t days, second;
  split(t, offset, days, second);
  Civil civil = civil_from_days(days);
  if (!year_fits(civil.year)) return std::nullopt;
  ZoneTime out;
  out.local = LocalTime{civil.year,
                        civil.month,
                        civil.day,
                        static_cast<int>(second / 3600),
                        static_cast<int>(second % 3600 / 60),
                        static_cast<int>(second % 60)};
  int64_t weekday = (4 + days) % 7;  // 1970-01-01 was a Thursday
  out.weekday = static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
  out.year_day = civil.year_day;
  return out;
}

// When a change of a rule string falls in year, as the C library computes it: from the start of
// 1970 for every year up to 1970, the week day of the month by Zeller's congruence, the year
// and its days counted in int, which wraps past some five million years.
int64_t change_in(const ZoneChange& change, int64_t utc_year) {
  int32_t year = static_cast<int32_t>(static_cast<uint32_t>(utc_year));
  int64_t t = 0;
  if (year > 1970) {
    uint32_t days = static_cast<uint32_t>(year - 1970) * 365u +
                    static_cast<uint32_t>((year - 1) / 4 - 1970 / 4) -
                    static_cast<uint32_t>((year - 1) / 100 - 1970 / 100) +
                    static_cast<uint32_t>((year - 1) / 400 - 1970 / 400);
    t = static_cast<int64_t>(static_cast<int32_t>(days)) * DAY;
  }
  const uint16_t* starts = MONTH_STARTS[is_leap(year)];
  switch (change.kind) {
    case ZoneChange::julian_day:
      t += (static_cast<int64_t>(change.day) - 1) * DAY;
      if (change.day >= 60 && is_leap(year)) t += DAY;
      break;
    case ZoneChange::day_of_year: t += static_cast<int64_t>(change.day) * DAY; break;
    case ZoneChange::month_week_day: {
      // A month out of range is left by a rule the parse refused; the C library reads its
      // tables out of their bounds there, and the change stays at the start of the year here.
      if (change.month < 1 || change.month > 12) break;
      t += starts[change.month - 1] * DAY;
      int64_t m1 = (change.month + 9) % 12 + 1;
      int64_t yy0 = change.month <= 2 ? int64_t{year} - 1 : year;
      int64_t yy1 = yy0 / 100;
      int64_t yy2 = yy0 % 100;
      int64_t dow = ((26 * m1 - 2) / 10 + 1 + yy2 + yy2 / 4 + yy1 / 4 - 2 * yy1) % 7;
      if (dow < 0) dow += 7;
      int64_t day = change.day - dow;
      if (day < 0) day += 7;
      int64_t length = starts[change.month] - starts[change.month - 1];
      for (unsigned week = 1; week < change.week; ++week) {
        if (day + 7 >= length) break;
        day += 7;
      }
      t += day * DAY;
      break;
    }
  }
  return t - change.offset + change.seconds;
}

// A rule string read as the C library's scanf and strtoul read it: the string ends at its
// first NUL, and reading past its end reads NUL.
class RuleText {
 public:
  explicit RuleText(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

  char at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  size_t size() const { return text_.size(); }

  static bool digit(char c) { return c >= '0' && c <= '9'; }
  static bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  // What %hu takes at pos: white space, a sign, decimal digits, the value cut to 16 bits as
  // strtoul's is (a negative number wraps, one too large reads as the largest).
  std::optional<uint16_t> number(size_t& pos) const {
    size_t i = pos;
    while (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r')) ++i;
    bool negative = at(i) == '-';
    if (at(i) == '-' || at(i) == '+') ++i;
    if (!digit(at(i))) return std::nullopt;
    unsigned long value = 0;
    bool too_large = false;
    for (; digit(at(i)); ++i) {
      unsigned long d = static_cast<unsigned long>(at(i) - '0');
      if (value > (ULONG_MAX - d) / 10) too_large = true;
      value = value * 10 + d;
    }
    if (too_large)
      value = ULONG_MAX;
    else if (negative)
      value = -value;
    pos = i;
    return static_cast<uint16_t>(value);
  }

  // What "%hu:%hu:%hu" takes at pos, as many fields as it reads; pos moves past them.
  int clock(size_t& pos, uint16_t& hours, uint16_t& minutes, uint16_t& seconds) const {
    uint16_t* fields[] = {&hours, &minutes, &seconds};
    size_t i = pos;
    for (int read = 0; read < 3; ++read) {
      if (read > 0) {
        if (at(i) != ':') return read;
        ++i;
      }
      std::optional<uint16_t> value = number(i);
      if (!value) return read;
      *fields[read] = *value;
      pos = i;
    }
    return 3;
  }

  // A zone's name: three letters or more, or three or more of letters, digits and signs
  // between angle brackets.
  bool name(size_t& pos) const {
    size_t i = pos;
    while (letter(at(i))) ++i;
    if (i - pos < 3) {
      i = pos;
      if (at(i++) != '<') return false;
      size_t start = i;
      while (letter(at(i)) || digit(at(i)) || at(i) == '+' || at(i) == '-') ++i;
      if (at(i++) != '>' || i - 1 - start < 3) return false;
    }
    pos = i;
    return true;
  }

  // An offset, west of UTC unless signed '-'; a daylight time without one is an hour ahead of
  // standard time.
  bool offset(size_t& pos, ZoneRules& rules, int which) const {
    char c = at(pos);
    if (which == 0 && (c == '\0' || (c != '+' && c != '-' && !digit(c)))) return false;
    int64_t sign = -1;
    if (c == '-' || c == '+') {
      sign = c == '-' ? 1 : -1;
      ++pos;
    }
    uint16_t hours = 0, minutes = 0, seconds = 0;
    size_t i = pos;
    if (clock(i, hours, minutes, seconds) > 0) {
      rules.change[which].offset =
          sign * (std::min<int64_t>(seconds, 59) + std::min<int64_t>(minutes, 59) * 60 +
                  std::min<int64_t>(hours, 24) * 3600);
    } else if (which == 0) {
      rules.change[0].offset = 0;
      return false;
    } else {
      rules.change[1].offset = rules.change[0].offset + 3600;
    }
    pos = i;
    return true;
  }

  // A change: Jn, n or Mm.n.d, then /time (2:00 without one); an empty one is the United
  // States' (the second Sunday of March, the first of November). What it reads before it
  // fails stays in the rule, as it does in the C library's.
  bool change(size_t& pos, ZoneRules& rules, int which) const {
    ZoneChange& rule = rules.change[which];
    size_t i = pos;
    if (at(i) == ',') ++i;
    char c = at(i);
    if (c == 'J' || digit(c)) {
      rule.kind = c == 'J' ? ZoneChange::julian_day : ZoneChange::day_of_year;
      if (rule.kind == ZoneChange::julian_day && !digit(at(++i))) return false;
      unsigned long day = 0;
      for (; digit(at(i)); ++i) day = std::min<unsigned long>(day * 10 + (at(i) - '0'), 1000);
      if (day > 365 || (rule.kind == ZoneChange::julian_day && day == 0)) return false;
      rule.day = static_cast<uint16_t>(day);
    } else if (c == 'M') {
      rule.kind = ZoneChange::month_week_day;
      ++i;
      uint16_t* fields[] = {&rule.month, &rule.week, &rule.day};
      for (int read = 0; read < 3; ++read) {
        if (read > 0 && at(i++) != '.') return false;
        std::optional<uint16_t> value = number(i);
        if (!value) return false;
        *fields[read] = *value;
      }
      if (rule.month < 1 || rule.month > 12 || rule.week < 1 || rule.week > 5 || rule.day > 6)
        return false;
    } else if (c == '\0') {
      rule.kind = ZoneChange::month_week_day;
      rule.month = which == 0 ? 3 : 11;
      rule.week = which == 0 ? 2 : 1;
      rule.day = 0;
    } else {
      return false;
    }
    c = at(i);
    if (c != '\0' && c != '/' && c != ',') return false;
    if (c == '/') {
      ++i;
      if (at(i) == '\0') return false;
      bool negative = at(i) == '-';
      if (negative) ++i;
      uint16_t hours = 2, minutes = 0, seconds = 0;
      clock(i, hours, minutes, seconds);
      rule.seconds = (negative ? -1 : 1) * (hours * 3600 + minutes * 60 + seconds);
    } else {
      rule.seconds = 2 * 3600;
    }
    pos = i;
    return true;
  }

 private:
  std::string_view text_;
};

// A rule string's rules. One that names a daylight time and gives no rule for it is handed to
// without_rules, with its offsets, which may answer with a zone of its own.
ZoneRules parse_rules(std::string_view text,
                      const std::function<bool(int64_t, int64_t)>& without_rules) {
  RuleText rule_text(text);
  ZoneRules rules;
  size_t pos = 0;
  if (!rule_text.name(pos) || !rule_text.offset(pos, rules, 0)) return rules;
  if (pos == rule_text.size()) {
    rules.change[1].offset = rules.change[0].offset;
    return rules;
  }
  if (rule_text.name(pos)) {
    rule_text.offset(pos, rules, 1);
    if ((pos == rule_text.size() || (rule_text.at(pos) == ',' && pos + 1 == rule_text.size())) &&
        without_rules(rules.change[0].offset, rules.change[1].offset))
      return rules;
  }
  if (rule_text.change(pos, rules, 0)) rule_text.change(pos, rules, 1);
  return rules;
}

// Reads a TZif file's big-endian fields.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  size_t left() const { return bytes_.size() - pos_; }
  size_t pos() const { return pos_; }
  bool skip(uint64_t n) {
    if (n > left()) return false;
    pos_ += n;
    return true;
  }
  std::string_view peek(size_t n) const { return bytes_.substr(pos_, n); }
  std::optional<int64_t> number(size_t width) {
    if (width > left()) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | static_cast<uint8_t>(bytes_[pos_ + i]);
    pos_ += width;
    if (width == 4) return static_cast<int32_t>(value);
    return static_cast<int64_t>(value);
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// The sum of the counts times their widths, or none past 2^62, more than any file holds.
std::optional<uint64_t> checked(std::initializer_list<std::pair<uint64_t, uint64_t>> terms) {
  constexpr uint64_t LIMIT = uint64_t{1} << 62;
  uint64_t sum = 0;
  for (auto [count, width] : terms) {
    if (count > LIMIT / width) return std::nullopt;
    sum += count * width;
    if (sum > LIMIT) return std::nullopt;
  }
  return sum;
}

}  // namespace

// A TZif file as the C library reads it: its 64-bit data where the file has them, its types and
// transitions checked as the C library checks them, its footer where it is well placed.
struct ZoneFile {
  struct Type {
    int64_t offset = 0;
    bool dst = false;
    bool standard = false;   // transitions into it are given in standard time
    bool universal = false;  // transitions into it are given in UTC
  };
  std::vector<int64_t> transitions;
  std::vector<uint8_t> type_of;
  std::vector<Type> types;
  std::vector<TimeZone::Leap> leaps;
  std::optional<std::string> footer;

  static std::optional<ZoneFile> parse(std::string_view data);
  // As the C library takes the rules file for a rule string without rules: the file's
  // transitions moved to the string's offsets, its types two, standard and daylight.
  bool take_offsets(int64_t standard_offset, int64_t daylight_offset);
  TimeZone zone(int last_kept_year) const;
};

std::optional<ZoneFile> ZoneFile::parse(std::string_view data) {
  Bytes in(data);
  size_t width = 4;
  uint64_t counts[6];  // UT, standard, leap, transition, type and character counts
  for (;;) {
    if (in.left() < 44 || in.peek(4) != "TZif") return std::nullopt;
    char version = in.peek(5)[4];
    in.skip(20);
    // A negative count reads as a huge one, which no file holds.
    for (uint64_t& count : counts) count = static_cast<uint64_t>(*in.number(4));
    if (counts[1] > counts[4] || counts[0] > counts[4]) return std::nullopt;
    if (width == 8 || version == '\0') break;
    width = 8;
    std::optional<uint64_t> first_data = checked({{counts[3], 5},
                                                  {counts[4], 6},
                                                  {counts[5], 1},
                                                  {counts[2], 8},
                                                  {counts[1], 1},
                                                  {counts[0], 1}});
    if (!first_data || !in.skip(*first_data)) return std::nullopt;
  }
  auto [universal_count, standard_count, leap_count, transition_count, type_count, char_count] =
      std::to_array(counts);
  // Past the data of a 64-bit block: a line feed, the footer and its closing line feed.
  if (width == 8) {
    std::optional<uint64_t> needed = checked({{transition_count, 9},
                                              {type_count, 6},
                                              {char_count, 1},
                                              {leap_count, 12},
                                              {standard_count, 1},
                                              {universal_count, 1},
                                              {2, 1}});
    if (!needed || in.left() < *needed) return std::nullopt;
  }
  std::optional<uint64_t> block = checked({{transition_count, width + 1}});
  if (!block || in.left() < *block) return std::nullopt;
  // The C library reads an empty table of types out of its bounds.
  if (type_count == 0) return std::nullopt;
  ZoneFile file;
  file.transitions.resize(transition_count);
  for (int64_t& at : file.transitions) at = *in.number(width);
  file.type_of.resize(transition_count);
  for (uint8_t& type : file.type_of) {
    type = static_cast<uint8_t>(*in.number(1));
    if (type >= type_count) return std::nullopt;
  }
  for (size_t i = 1; i < file.transitions.size(); ++i)
    if (file.transitions[i] < file.transitions[i - 1]) return std::nullopt;
  std::optional<uint64_t> types_size = checked({{type_count, 6}});
  if (!types_size || in.left() < *types_size) return std::nullopt;
  file.types.resize(type_count);
  for (Type& type : file.types) {
    type.offset = *in.number(4);
    int64_t dst = *in.number(1);
    int64_t abbreviation = *in.number(1);
    if (dst > 1 || static_cast<uint64_t>(abbreviation) > char_count) return std::nullopt;
    type.dst = dst == 1;
  }
  if (!in.skip(char_count)) return std::nullopt;
  std::optional<uint64_t> leaps_size = checked({{leap_count, width + 4}});
  if (!leaps_size || in.left() < *leaps_size) return std::nullopt;
  file.leaps.resize(leap_count);
  for (TimeZone::Leap& leap : file.leaps) {
    leap.at = *in.number(width);
    leap.correction = *in.number(4);
  }
  if (in.left() < standard_count) return std::nullopt;
  for (uint64_t i = 0; i < standard_count; ++i) file.types[i].standard = *in.number(1) != 0;
  if (in.left() < universal_count) return std::nullopt;
  for (uint64_t i = 0; i < universal_count; ++i) file.types[i].universal = *in.number(1) != 0;
  if (width == 8 && in.peek(1) == "\n") {
    std::string footer(in.peek(in.left()).substr(1, in.left() - 2));
    footer.resize(footer.find('\0') == std::string::npos ? footer.size() : footer.find('\0'));
    if (!footer.empty()) file.footer = std::move(footer);
  }
  return file;
}

bool ZoneFile::take_offsets(int64_t standard_offset, int64_t daylight_offset) {
  if (types.size() < 2) return false;
  // The file's own offsets the transitions are moved from: its last standard one, and a
  // daylight one the C library does not set here, left at zero.
  int64_t file_standard = 0;
  for (size_t i = transitions.size(); i-- > 0;) {
    if (!types[type_of[i]].dst) {
      file_standard = types[type_of[i]].offset;
      break;
    }
  }
  if (transitions.empty()) file_standard = types[0].offset;
  int64_t file_daylight = transitions.empty() ? types[0].offset : 0;
  bool in_dst = false;
  for (size_t i = 0; i < transitions.size(); ++i) {
    const Type& type = types[type_of[i]];
    type_of[i] = type.dst ? 1 : 0;
    int64_t shift = 0;
    if (type.universal)
      shift = 0;
    else if (in_dst && !type.standard)
      shift = daylight_offset - file_daylight;
    else
      shift = standard_offset - file_standard;
    if (shift > 0 ? transitions[i] > INT64_MAX - shift : transitions[i] < INT64_MIN - shift)
      return false;
    transitions[i] += shift;
    in_dst = type.dst;
  }
  for (size_t i = 1; i < transitions.size(); ++i)
    if (transitions[i] < transitions[i - 1]) return false;
  types = {Type{standard_offset, false}, Type{daylight_offset, true}};
  return true;
}

TimeZone ZoneFile::zone(int last_kept_year) const {
  TimeZone zone{TimeZone::FromFile{}};
  zone.leaps_ = leaps;
  // Before the first transition: the first standard type, or the first type.
  size_t first = 0;
  while (first < types.size() && types[first].dst) ++first;
  if (first == types.size()) first = 0;
  zone.before_ = TimeZone::Offset{types[first].offset, types[first].dst};
  if (transitions.empty()) return zone;
  const Type& last = types[type_of.back()];
  zone.last_ = TimeZone::Offset{last.offset, last.dst};
  zone.table_from_ = transitions.front();
  if (footer) zone.rules_ = parse_rules(*footer, [](int64_t, int64_t) { return false; });
  size_t kept = transitions.size() - (footer ? 1 : 0);
  for (size_t i = 0; i < kept; ++i) {
    const Type& type = types[type_of[i]];
    zone.keep(transitions[i], TimeZone::Offset{type.offset, type.dst});
  }
  // From the last transition on, the footer's rules.
  if (footer) zone.keep_rules_from(transitions.back(), last_kept_year);
  return zone;
}

TimeZone::TimeZone(const ZoneRules& rules, int last_kept_year) : rules_(rules) {
  keep_rules_from(days_to_year(FIRST_KEPT_YEAR) * DAY, last_kept_year);
  table_from_ = starts_.empty() ? INT64_MAX : starts_.front();
}

std::optional<TimeZone> TimeZone::from_file(std::string_view bytes, int last_kept_year) {
  std::optional<ZoneFile> file = ZoneFile::parse(bytes);
  if (!file) return std::nullopt;
  return file->zone(last_kept_year);
}

TimeZone TimeZone::from_rules(std::string_view text,
                              const std::function<std::optional<std::string>()>& default_rules,
                              int last_kept_year) {
  std::optional<TimeZone> from_default;
  ZoneRules rules = parse_rules(text, [&](int64_t standard_offset, int64_t daylight_offset) {
    std::optional<std::string> bytes = default_rules();
    std::optional<ZoneFile> file = bytes ? ZoneFile::parse(*bytes) : std::nullopt;
    if (!file || !file->take_offsets(standard_offset, daylight_offset)) return false;
    from_default = file->zone(last_kept_year);
    return true;
  });
  if (from_default) return *from_default;
  return TimeZone(rules, last_kept_year);
}

void TimeZone::keep(int64_t start, Offset offset) {
  if (!starts_.empty() && starts_.back() == start) {
    starts_.pop_back();
    offsets_.pop_back();
  }
  if (!offsets_.empty() && offsets_.back() == offset) return;
  starts_.push_back(start);
  offsets_.push_back(offset);
}

// Keeps the offsets the rules give from the moment from to the end of last_kept_year, each UTC
// year split where its changes fall, as the C library decides each time by its UTC year.
void TimeZone::keep_rules_from(int64_t from, int last_kept_year) {
  rules_from_ = from;
  std::optional<int64_t> first_year = utc_year(from);
  if (!first_year || *first_year > last_kept_year) return;
  for (int64_t year = *first_year; year <= last_kept_year; ++year) {
    int64_t begin = std::max(days_to_year(year) * DAY, from);
    int64_t end = days_to_year(year + 1) * DAY;
    int64_t points[3] = {begin, change_in(rules_->change[0], year),
                         change_in(rules_->change[1], year)};
    std::sort(points + 1, points + 3);
    keep(begin, by_rules(year, begin));
    for (int64_t* point = points + 1; point < points + 3; ++point)
      if (*point > begin && *point < end && *point != point[-1])
        keep(*point, by_rules(year, *point));
  }
  rules_from_ = days_to_year(last_kept_year + 1) * DAY;
}

TimeZone::Offset TimeZone::by_rules(int64_t year, int64_t t) const {
  int64_t start = change_in(rules_->change[0], year);
  int64_t end = change_in(rules_->change[1], year);
  // Where daylight time starts after it ends, the year begins and ends in it.
  bool dst = start > end ? t < end || t >= start : t >= start && t < end;
  return Offset{rules_->change[dst ? 1 : 0].offset, dst};
}

std::optional<ZoneTime> TimeZone::local(int64_t t) const {
  Offset offset;
  if (t < table_from_) {
    if (from_file_) {
      offset = before_;
    } else {
      std::optional<int64_t> year = utc_year(t);
      if (!year) return std::nullopt;
      offset = by_rules(*year, t);
    }
  } else if (t >= rules_from_) {
    std::optional<int64_t> year = rules_ ? utc_year(t) : std::nullopt;
    if (year)
      offset = by_rules(*year, t);
    else if (from_file_)
      offset = last_;
    else
      return std::nullopt;
  } else {
    offset = offsets_[std::upper_bound(starts_.begin(), starts_.end(), t) - starts_.begin() - 1];
  }
  // The leap seconds inserted before t, and how many of them t is itself.
  int64_t correction = 0;
  int inserted = 0;
  size_t i = leaps_.size();
  while (i > 0 && t < leaps_[i - 1].at) --i;
  if (i-- > 0) {
    correction = leaps_[i].correction;
    if (t == leaps_[i].at && leaps_[i].correction > (i == 0 ? 0 : leaps_[i - 1].correction)) {
      inserted = 1;
      for (; i > 0 && leaps_[i - 1].at != INT64_MAX && leaps_[i].at == leaps_[i - 1].at + 1 &&
             leaps_[i].correction == leaps_[i - 1].correction + 1;
           --i)
        ++inserted;
    }
  }
  std::optional<ZoneTime> out = break_down(t, offset.seconds - correction);
  if (!out) return std::nullopt;
  out->local.second += inserted;
  out->dst = offset.dst;
  out->utc_offset = offset.seconds;
  return out;
}

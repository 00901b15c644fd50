/*
 * Turns raw bytes into inputs for the argument parser, the pattern matcher, the short-name rules
 * and the time zone code, then checks properties that must hold whatever the bytes were. Each
 * target shapes its input first, by cutting at a NUL or splitting at line feeds, and reports
 * through fuzz_check. Expected refusals are skipped or compared, not treated as failures, so an
 * abort means a broken property.
 */
#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "search_request.h"
#include "search_spec.h"
#include "short_names.h"
#include "short_pattern.h"
#include "time_zone.h"

// Aborts instead of returning an error, so that the fuzzer records the input as a crash and a
// replay stops at it.
void fuzz_check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

int fuzz_search_spec(const uint8_t* data, size_t size) {
  // Built on the first call and kept for the life of the process, so every input meets the same
  // drive table.
  static FakePlatform* fake = [] {
    auto* f = new FakePlatform;
    f->drives.drives[3].current = {"OS2"};
    f->drives.drives[4].current = {"WORK"};
    return f;
  }();
  (void)fake;
  // A command-line argument ends at its first NUL.
  constexpr size_t LONGEST = 259;
  // The same 259 serves as the cut here and as the length limit given to resolve_search_spec
  // below.
  std::string argument(reinterpret_cast<const char*>(data), std::min<size_t>(size, LONGEST));
  argument.resize(argument.find('\0') == std::string::npos ? argument.size() : argument.find('\0'));
  for (PathForms forms : {PathForms::posix, PathForms::windows}) {
    SearchRequest request = parse_search_request(argument, forms);
    fuzz_check(!request.final_component.empty(), "a final component");
    fuzz_check(request.subdirectory.find('.') == std::string::npos, "a subdirectory has no dot");
    fuzz_check(request.directory.empty() || request.directory.back() == '\\' ||
                   request.directory.back() == '/',
               "a directory up to its last separator");
    // A network request has passed the parser's checks above but is not resolved against the drive
    // table.
    if (request.network) continue;
    SearchSpec spec = resolve_search_spec(request, LONGEST);
    if (spec.status != SpecStatus::ok) continue;
    // A final component without a dot is taken as a subdirectory, so the resolved text must go on
    // past that entry's own specification with a backslash.
    if (!request.subdirectory.empty())
      fuzz_check(spec.text.starts_with(named_entry_spec(spec).text + "\\"),
                 "an entry named without a dot, as the directory it would be");
    fuzz_check(spec.text.size() >= 2 && spec.text[1] == ':', "a drive first");
    fuzz_check(spec.text.starts_with(spec.place), "the place the specification names");
    // Only ASCII letters are tested; CP437 letters above 0x7F pass either way.
    for (char c : spec.text) fuzz_check((c < 'a' || c > 'z') && c != '/', "shown upper-cased");
  }
  return 0;
}

int fuzz_matcher(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // The first line feed divides pattern from name: "*.C", a line feed and "MAIN.C" test that name
  // against that pattern. With no line feed the whole input is the pattern and the name is empty.
  size_t cut = text.find('\n');
  std::string pattern = text.substr(0, cut);
  std::string name = cut == std::string::npos ? "" : text.substr(cut + 1);
  // Any result is acceptable here, since the name may be invalid; the call only has to return.
  bool matched = matches(compile_pattern(pattern), name);
  (void)matched;
  if (is_valid_short_name(name)) {
    fuzz_check(matches(compile_pattern("*.*"), name), "*.* matches every name");
    fuzz_check(matches(compile_pattern(name), name), "a name matches itself");
  }
  return 0;
}

int fuzz_short_names(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::set<std::string> unique_names;
  // The bound includes text.size() so that the last name is taken too. For "A", a line feed and
  // "B", pos goes 0, 2, 4 and the loop stops, as 4 is past the size of 3.
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(pos, end - pos);
    pos = end + 1;
    // Drops what no directory could hold: an empty name, or one with a slash or NUL. The set
    // removes duplicates, which would make the uniqueness check meaningless.
    if (!name.empty() && name.find('/') == std::string::npos &&
        name.find('\0') == std::string::npos)
      unique_names.insert(name);
  }
  // These views point into unique_names, which must stay unchanged while they are used.
  std::vector<std::string_view> names(unique_names.begin(), unique_names.end());
  NameBlock block;
  for (std::string_view name : names) block.add(name);
  std::vector<ShortName> shorts = assign_short_names(block);
  std::set<std::string_view> seen;
  // Relies on shorts[i] belonging to names[i], the order in which the names were added.
  for (size_t i = 0; i < names.size(); ++i) {
    std::string_view s = shorts[i].view();
    bool dots = names[i] == "." || names[i] == "..";
    fuzz_check(dots ? s == names[i] : is_valid_short_name(s), "a valid short name");
    // Both sides are negated to compare truth values: a dot entry keeps its dot name, and no other
    // entry may receive one.
    fuzz_check(!dots == !(s == "." || s == ".."), "dot names only for dot entries");
    fuzz_check(!is_device_name(s) || dots, "no device name");
    fuzz_check(seen.insert(s).second, "unique short names");
  }
  return 0;
}

namespace {

// A conversion's fields within their ranges, and the same from both zones.
void check_same_conversion(const TimeZone& kept, const TimeZone& computed, int64_t t) {
  std::optional<ZoneTime> a = kept.local(t);
  std::optional<ZoneTime> b = computed.local(t);
  fuzz_check(a.has_value() == b.has_value(), "converted alike with and without kept offsets");
  // The check above has shown that both are empty or both set, so testing one is enough.
  if (!a) return;
  fuzz_check(a->local.year == b->local.year && a->local.month == b->local.month &&
                 a->local.day == b->local.day && a->local.hour == b->local.hour &&
                 a->local.minute == b->local.minute && a->local.second == b->local.second &&
                 a->weekday == b->weekday && a->year_day == b->year_day && a->dst == b->dst &&
                 a->utc_offset == b->utc_offset,
             "the same time with and without kept offsets");
  // The fields are known to be equal by now, so these ranges hold for both zones.
  fuzz_check(a->local.month >= 1 && a->local.month <= 12, "a month");
  fuzz_check(a->local.day >= 1 && a->local.day <= 31, "a day of the month");
  fuzz_check(a->local.hour >= 0 && a->local.hour <= 23, "an hour");
  fuzz_check(a->local.minute >= 0 && a->local.minute <= 59, "a minute");
  fuzz_check(a->local.second >= 0, "a second");
  fuzz_check(a->weekday >= 0 && a->weekday <= 6, "a week day");
  // Days count from 0, so 365 is the last day of a leap year.
  fuzz_check(a->year_day >= 0 && a->year_day <= 365, "a day of the year");
}

}  // namespace

int fuzz_time_zone(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The times: the edges of the range, the packed date's, and any the input's last bytes give.
  std::vector<int64_t> times = {INT64_MIN,  -(int64_t{1} << 40), -1,        0,
                                1,          1LL << 31,           315532800, 1700000000,
                                4354819198, 1LL << 40,           INT64_MAX};
  // Reads eight-byte groups backwards from the end, high byte first. Each adds two times to the
  // eleven fixed ones, so at most seven groups are read, making 25; fewer than eight bytes left at
  // the front are not used.
  for (size_t at = size; at >= 8 && times.size() < 24; at -= 8) {
    uint64_t t = 0;
    for (size_t i = at - 8; i < at; ++i) t = t << 8 | data[i];
    times.push_back(static_cast<int64_t>(t));
    times.push_back(static_cast<int64_t>(t) >> 24);  // within some centuries of now
  }
  // A last kept year before the first one leaves no year to keep, so these zones compute every
  // offset.
  constexpr int NONE_KEPT = TimeZone::FIRST_KEPT_YEAR - 1;
  std::optional<TimeZone> file = TimeZone::from_file(bytes);
  std::optional<TimeZone> file_computed = TimeZone::from_file(bytes, NONE_KEPT);
  fuzz_check(file.has_value() == file_computed.has_value(), "a file read alike");
  // The same bytes act as the rule string and as the contents of its rules file.
  auto rules_file = [&]() -> std::optional<std::string> { return bytes; };
  TimeZone rules = TimeZone::from_rules(bytes, rules_file);
  TimeZone rules_computed = TimeZone::from_rules(bytes, rules_file, NONE_KEPT);
  for (int64_t t : times) {
    // Testing file covers file_computed as well, since the two were found to agree above.
    if (file) check_same_conversion(*file, *file_computed, t);
    check_same_conversion(rules, rules_computed, t);
  }
  return 0;
}

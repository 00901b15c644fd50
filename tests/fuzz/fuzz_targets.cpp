#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "search_spec.h"
#include "short_names.h"
#include "short_pattern.h"

void fuzz_check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

int fuzz_search_spec(const uint8_t* data, size_t size) {
  static FakePlatform* fake = [] {
    auto* f = new FakePlatform;
    f->drives.drives[3].current = {"OS2"};
    f->drives.drives[4].current = {"WORK"};
    return f;
  }();
  (void)fake;
  // A command-line argument ends at its first NUL.
  constexpr size_t LONGEST = 259;
  std::string argument(reinterpret_cast<const char*>(data), std::min<size_t>(size, LONGEST));
  argument.resize(argument.find('\0') == std::string::npos ? argument.size() : argument.find('\0'));
  for (PathForms forms : {PathForms::posix, PathForms::windows}) {
    SearchRequest request = parse_search_request(argument, forms);
    fuzz_check(!request.final_component.empty(), "a final component");
    fuzz_check(request.subdirectory.find('.') == std::string::npos, "a subdirectory has no dot");
    fuzz_check(request.directory.empty() || request.directory.back() == '\\' ||
                   request.directory.back() == '/',
               "a directory up to its last separator");
    if (request.network) continue;
    SearchSpec spec = resolve_search_spec(request, LONGEST);
    if (spec.status != SpecStatus::ok) continue;
    if (!request.subdirectory.empty())
      fuzz_check(spec.text.starts_with(named_entry_spec(spec).text + "\\"),
                 "an entry named without a dot, as the directory it would be");
    fuzz_check(spec.text.size() >= 2 && spec.text[1] == ':', "a drive first");
    fuzz_check(spec.text.starts_with(spec.place), "the place the specification names");
    for (char c : spec.text) fuzz_check((c < 'a' || c > 'z') && c != '/', "shown upper-cased");
  }
  return 0;
}

int fuzz_matcher(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t cut = text.find('\n');
  std::string pattern = text.substr(0, cut);
  std::string name = cut == std::string::npos ? "" : text.substr(cut + 1);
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
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(pos, end - pos);
    pos = end + 1;
    if (!name.empty() && name.find('/') == std::string::npos &&
        name.find('\0') == std::string::npos)
      unique_names.insert(name);
  }
  std::vector<std::string_view> names(unique_names.begin(), unique_names.end());
  NameBlock block;
  for (std::string_view name : names) block.add(name);
  std::vector<ShortName> shorts = assign_short_names(block);
  std::set<std::string_view> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string_view s = shorts[i].view();
    bool dots = names[i] == "." || names[i] == "..";
    fuzz_check(dots ? s == names[i] : is_valid_short_name(s), "a valid short name");
    fuzz_check(!dots == !(s == "." || s == ".."), "dot names only for dot entries");
    fuzz_check(!is_device_name(s) || dots, "no device name");
    fuzz_check(seen.insert(s).second, "unique short names");
  }
  return 0;
}

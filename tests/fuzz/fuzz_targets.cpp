#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "control_bytes.h"
#include "fake_platform.h"
#include "key_decoder.h"
#include "renderer.h"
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
  std::string argument(reinterpret_cast<const char*>(data), std::min<size_t>(size, MAX_PATH_TEXT));
  argument.resize(argument.find('\0') == std::string::npos ? argument.size() : argument.find('\0'));
  SpecStatus status;
  std::string spec = resolve_search_spec(argument, &status);
  fuzz_check(spec.size() <= MAX_PATH_TEXT, "specification within the limit");
  for (char c : argument) fuzz_check(c < 'a' || c > 'z', "argument upper-cased");
  if (status == SpecStatus::ok) fuzz_check(spec.size() >= 2 && spec[1] == ':', "a drive first");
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

int fuzz_key_decoder(const uint8_t* data, size_t size) {
  KeyDecoder decoder(size > 0 && (data[0] & 1) ? Charset::utf8 : Charset::ascii);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && decoder.pending())
      decoder.timeout();
    else
      decoder.feed(data[i]);
    while (decoder.next()) {
    }
  }
  decoder.timeout();
  fuzz_check(!decoder.pending(), "nothing held after a timeout");
  while (decoder.next()) {
  }
  return 0;
}

int fuzz_renderer(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  TerminalSize terminal{static_cast<uint16_t>(1 + data[0] % 60),
                        static_cast<uint16_t>(1 + data[1] % 120)};
  ScreenState screen;
  screen.rows = static_cast<uint16_t>(1 + data[2] % 30);
  screen.cols = 80;
  screen.cells.assign(size_t{screen.rows} * 80, Cell{' ', 0x07});
  for (size_t i = 4; i + 1 < size && (i - 4) / 2 < screen.cells.size(); i += 2)
    screen.cells[(i - 4) / 2] = Cell{data[i], data[i + 1]};
  screen.cursor_row = static_cast<uint16_t>(data[3] % screen.rows);
  screen.cursor_col = static_cast<uint16_t>(data[3] % 80);
  for (Charset charset : {Charset::utf8, Charset::ascii}) {
    TerminalRenderer renderer(charset);
    std::string out;
    renderer.render(screen, terminal, out);
    screen.scrolled += data[3] & 1;
    renderer.render(screen, terminal, out);
    fuzz_check(find_control_bytes(out).empty(), "no control byte from a cell");
    std::string lines = text_lines(screen, charset);
    fuzz_check(find_control_bytes(lines).empty(), "no control byte in text lines");
  }
  return 0;
}

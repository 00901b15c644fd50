// The environment every test starts from, whatever the user who runs them has set: the C
// library's UTF-8 locale (the tests read the listings' dividers and names as UTF-8) and the
// program's own colours. A test that needs another sets it for the run it makes.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool environment_set = [] {
  std::vector<std::string> locale_variables;
  for (char** variable = environ; *variable; ++variable) {
    std::string name(*variable, std::strcspn(*variable, "="));
    if (name.starts_with("LC_")) locale_variables.push_back(name);
  }
  for (const std::string& name : locale_variables) unsetenv(name.c_str());
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("NO_COLOR");
  return true;
}();

}  // namespace

#include "completion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "pty_run.h"
#include "shell_quote.h"
#include "temp_dir.h"
#include "tmux.h"

namespace {

const char* const BASH_COMPLETION = "/usr/share/bash-completion/bash_completion";

struct Case {
  const char* typed;
  const char* completed;  // the line after Tab, trailing blanks dropped
};

// Each shell quotes the blank in a name with a backslash.
const Case CASES[] = {
    {"corvane --vers", "corvane --version"},
    {"corvane My", "corvane My\\ Projects/"},
    {"corvane My\\ Projects/CMa", "corvane My\\ Projects/CMakeLists.txt"},
};

bool installed(const std::string& tool) {
  return run_shell("command -v " + quote(tool) + " >/dev/null").status == 0;
}

// The line that turns the tests' bash into the shell, with the program on its PATH and its
// completion where place has it, and a prompt "$ ".
std::string shell_start(Shell shell, const CompletionPlace& place, const std::string& home) {
  const std::string path = "PATH=" + quote(place.bin) + ":$PATH";
  switch (shell) {
    case Shell::bash:
      return "export " + path + " XDG_DATA_DIRS=" + quote(place.share) + "; . " + BASH_COMPLETION;
    case Shell::zsh: {
      // Its own start-up file alone (-d: none of the system's).
      std::ofstream zshrc(home + "/.zshrc");
      zshrc << "fpath=(" << quote(place.share + "/zsh/" + place.zsh_dir) << " $fpath)\n"
            << "PS1='$ '\nautoload -U compinit\ncompinit -u -D\n";
      return "exec env " + path + " ZDOTDIR=" + quote(home) + " zsh -d -i";
    }
    case Shell::fish:
      // A home of its own: no configuration, history or generated completions of the user's,
      // and its runtime files there too (else it leaves /tmp/fish.USER behind).
      std::filesystem::create_directory(home + "/run");
      std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
      return "exec env " + path + " HOME=" + quote(home) +
             " XDG_CONFIG_HOME=" + quote(home + "/config") +
             " XDG_DATA_HOME=" + quote(home + "/data") +
             " XDG_RUNTIME_DIR=" + quote(home + "/run") + " XDG_DATA_DIRS=" + quote(place.share) +
             " fish --init-command " +
             quote(
                 "set -g fish_greeting; set -g fish_autosuggestion_enabled 0;"
                 " function fish_prompt; echo -n '$ '; end");
  }
  return "";
}

}  // namespace

std::string shell_name(const ::testing::TestParamInfo<Shell>& shell) {
  return shell.param == Shell::bash ? "bash" : shell.param == Shell::zsh ? "zsh" : "fish";
}

std::string completion_unavailable(Shell shell) {
  if (!Tmux::available()) return "tmux is not installed";
  const char* name = shell == Shell::bash ? "bash" : shell == Shell::zsh ? "zsh" : "fish";
  if (!installed(name)) return std::string(name) + " is not installed";
  if (shell == Shell::bash && !std::filesystem::exists(BASH_COMPLETION))
    return "bash-completion is not installed";
  return "";
}

std::vector<std::string> completion_failures(Shell shell, const CompletionPlace& place) {
  TempDir fixture, home;
  fixture.dir("My Projects");
  fixture.file("My Projects/CMakeLists.txt");
  Tmux tmux(100, 20, fixture.path());
  tmux.send_keys(shell_start(shell, place, home.path()), true);
  tmux.send_keys("Enter");
  // Each key is sent once the shell has shown what the one before did: a key typed while a
  // shell starts, or while it handles Ctrl+C, may be dropped with its pending input.
  auto last_row = [](const std::vector<std::string>& rows) {
    auto row =
        std::find_if(rows.rbegin(), rows.rend(), [](const std::string& r) { return !r.empty(); });
    return row == rows.rend() ? std::string() : *row;
  };
  // A fresh prompt, empty, on the screen's last row that holds anything: below the line that
  // started the shell, or where Ctrl+C gave up a line (the line kept above it, or not).
  auto fresh_prompt = [&](long rows_at_least) {
    return tmux.wait_until([&](const std::vector<std::string>& rows) {
      return std::count_if(rows.begin(), rows.end(),
                           [](const std::string& r) { return !r.empty(); }) >= rows_at_least &&
             last_row(rows) == "$";
    });
  };
  // Ctrl+L clears the screen, leaving the prompt alone on its first row.
  auto cleared = [&] {
    return tmux.wait_until([&](const std::vector<std::string>& rows) {
      return !rows.empty() && rows[0] == "$" &&
             std::all_of(rows.begin() + 1, rows.end(),
                         [](const std::string& r) { return r.empty(); });
    });
  };
  std::vector<std::string> failures;
  if (!fresh_prompt(2)) return {"the shell gave no prompt"};
  tmux.send_keys("C-l");
  if (!cleared()) return {"the shell did not clear its screen"};
  for (const Case& c : CASES) {
    tmux.send_keys(c.typed, true);
    tmux.send_keys("Tab");
    if (!tmux.wait_until([&](const std::vector<std::string>& rows) {
          return !rows.empty() && rows[0] == std::string("$ ") + c.completed;
        }))
      failures.push_back(std::string(c.typed) + " became " + tmux.text().at(0));
    tmux.send_keys("C-c");
    if (!fresh_prompt(1)) return {"the shell gave no prompt after " + std::string(c.typed)};
    tmux.send_keys("C-l");
    if (!cleared()) return {"the shell did not clear its screen after " + std::string(c.typed)};
  }
  return failures;
}

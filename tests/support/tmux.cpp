/*
 * Drives a real terminal screen by running tmux commands through a shell. Every action and every
 * capture goes through run(), which names this object's own socket, so windows do not mix. The
 * screen readers split a fresh capture into rows, and the waiting methods poll those readers until
 * a condition holds or time runs out.
 */
#include "tmux.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cp437.h"
#include "eventually.h"
#include "screen_legend.h"
#include "shell_quote.h"

bool Tmux::available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// Each window gets a server of its own: one that reused a name could reach the server of an
// earlier window that is still shutting down, and vanish with it.
static std::atomic<unsigned> next_server{0};

// The process id keeps test programs that run side by side apart, since each starts its counter at
// 0.
Tmux::Tmux(int cols, int rows, const std::string& dir)
    : socket_("corvane-test-" + std::to_string(getpid()) + "-" + std::to_string(next_server++)) {
  run("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
      " -c " + quote(dir) +
      " 'env -i PATH=/usr/bin:/bin HOME=/ TERM=screen LANG=C.UTF-8 TZ=UTC PS1=\"$ \" bash --norc "
      "--noprofile -i'");
  run("set-option -g status off");
  // Keys sent before the shell reads its terminal could be echoed twice or lost.
  wait_until(
      [](const std::vector<std::string>& screen) { return !screen.empty() && screen[0] == "$"; });
}

Tmux::~Tmux() { run("kill-server"); }

// args is shell text, so callers quote whatever may hold blanks or special characters. Errors and
// the exit status are dropped: a failed command just gives empty output, which readers turn into
// no rows.
std::string Tmux::run(const std::string& args) const {
  // The server runs a window's command with the user's shell, which for a system account (uid
  // 65534's nologin) runs nothing: a shell of the test's choosing runs it.
  std::string command = "SHELL=/bin/sh tmux -L " + socket_ + " " + args + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

// Without literal, tmux takes a name such as Enter as that key; with it, the same letters are
// typed.
void Tmux::send_keys(const std::string& keys, bool literal) const {
  run("send-keys -t 0 " + std::string(literal ? "-l " : "") + quote(keys));
}

void Tmux::resize(int cols, int rows) const {
  run("resize-window -t 0 -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

void Tmux::keep_when_ended() const { run("set-option -g remain-on-exit on"); }

std::vector<std::string> Tmux::text() const {
  std::vector<std::string> rows;
  std::istringstream in(run("capture-pane -p -t 0"));
  for (std::string line; std::getline(in, line);) {
    // "$ " has its last non-blank at 0, so erase(1) leaves "$". On a blank row npos + 1 wraps to 0
    // and the row becomes empty.
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

std::vector<std::string> Tmux::styled_text() const {
  std::vector<std::string> rows;
  std::istringstream in(run("capture-pane -p -e -t 0"));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

std::vector<std::string> Tmux::history() const {
  std::vector<std::string> lines;
  // "-S -" starts the capture at the oldest line of the scrollback.
  std::istringstream in(run("capture-pane -p -S - -t 0"));
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Tmux::attributes() const {
  std::vector<std::string> rows;
  std::istringstream in(run("capture-pane -p -e -t 0"));
  // Declared outside the loop because a row's colours can carry on from the row before.
  int fg = -1, bg = -1;  // -1: the terminal's default
  for (std::string line; std::getline(in, line);) rows.push_back(attribute_row(line, fg, bg));
  return rows;
}

std::pair<int, int> Tmux::cursor() const {
  std::string out = run("display-message -p -t 0 '#{cursor_y} #{cursor_x}'");
  // Stays -1, -1 if tmux gives no answer.
  int row = -1, col = -1;
  std::sscanf(out.c_str(), "%d %d", &row, &col);
  return {row, col};
}

// A missing file reads as empty and is tried again. Only the first newline is awaited, so later
// lines may still be on their way.
std::string Tmux::wait_for_file(const std::string& path, double seconds) {
  std::string text;
  bool holds_a_line = eventually(
      [&] {
        std::ifstream file(path);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return text.find('\n') != std::string::npos;
      },
      seconds);
  return holds_a_line ? text : "";
}

bool Tmux::wait_until(const std::function<bool(const std::vector<std::string>&)>& holds,
                      double seconds) const {
  return eventually([&] { return holds(text()); }, seconds);
}

bool Tmux::wait_for_text(const std::string& wanted, double seconds) const {
  return wait_until(
      [&](const std::vector<std::string>& rows) {
        // Rows are searched singly, so text wrapped over two rows is not found.
        for (const std::string& row : rows)
          if (row.find(wanted) != std::string::npos) return true;
        return false;
      },
      seconds);
}

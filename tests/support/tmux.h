// A private tmux server running one window at a fixed size, for end-to-end runs of the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Tmux {
 public:
  // Starts an interactive shell (with job control) in a window of the given size, in directory
  // dir, and waits for its prompt.
  Tmux(int cols, int rows, const std::string& dir);
  ~Tmux();

  static bool available();
  // Types text (tmux key names allowed, as send-keys takes them).
  void send_keys(const std::string& keys, bool literal = false) const;
  // Resizes the window.
  void resize(int cols, int rows) const;
  // Keeps the window, and what it shows, once the command running in it has ended (the shell,
  // or what it was replaced by).
  void keep_when_ended() const;
  // The screen's characters, row by row (UTF-8, trailing blanks dropped).
  std::vector<std::string> text() const;
  // The screen's colours, one letter a cell (the legend of the fake platform's attributes; '?'
  // for a cell in the terminal's default colours or in colours the program never uses).
  std::vector<std::string> attributes() const;
  // The screen's rows as tmux writes them with their styles (SGR sequences left in).
  std::vector<std::string> styled_text() const;
  // Every line the pane holds, its scrollback first, then the screen (trailing blanks dropped).
  std::vector<std::string> history() const;
  // The cursor's row and column.
  std::pair<int, int> cursor() const;
  // Waits until a file exists and holds a line, for at most the given seconds; its text.
  static std::string wait_for_file(const std::string& path, double seconds = 10);
  // Waits until some row of the screen holds text.
  bool wait_for_text(const std::string& text, double seconds = 10) const;
  // Waits until the screen's rows of characters (as text() gives them) are as holds wants.
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& holds,
                  double seconds = 10) const;

 private:
  std::string run(const std::string& args) const;
  std::string socket_;
};

// The screen and keyboard on the host: a terminal drawn on its normal screen, or lines of text.
#pragma once

#include <string>
#include <vector>

#include "backend.h"
#include "host_environment.h"
#include "key_decoder.h"
#include "renderer.h"

class HostTerminal : public Display, public Keyboard {
 public:
  // Takes the terminal over: its input without line buffering or echo (signals and output
  // processing kept), and handlers that give it back on SIGINT, SIGTERM, SIGHUP, SIGQUIT and
  // SIGTSTP. One may exist at a time.
  explicit HostTerminal(const HostMode& mode);
  ~HostTerminal() override;
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;

  void initial_size(uint16_t* rows, uint16_t* cols) override;
  void teletype(std::string_view text, const ScreenState& screen) override;
  void show(const ScreenState& screen, ShowReason reason) override;
  uint16_t char_in(KBDKEYINFO* key) override;

  // Gives the terminal back as it was found: colours reset, the cursor where the program left
  // it (on a line of its own), shown, autowrap on, the modes restored, unread input dropped.
  void restore();

 private:
  void write_out(const std::string& bytes);
  void paint(const ScreenState& screen);
  void handle_signals();

  HostMode mode_;
  TerminalRenderer renderer_;
  TerminalSize size_;
  KeyDecoder decoder_;
  int key_fd_ = -1;
  bool own_key_fd_ = false;
  bool input_ended_ = false;
  bool started_ = false;  // whether anything was sent to the terminal
  int tty_col_ = 0;       // the column teletype output has reached, outside painted frames
  uint64_t dumped_ = 0;   // text mode: the screen's drawing count when last written
  bool restored_ = false;
};

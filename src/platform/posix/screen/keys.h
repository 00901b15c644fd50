// Keys read from the terminal, decoded as the PC keyboard gives them.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <functional>

#include "backends.h"
#include "cp437.h"
#include "key_decoder.h"
#include "terminal_guard.h"

class TerminalKeyboard : public Keyboard {
 public:
  // Reads from fd, or there is no keyboard when fd is -1. While it waits, the resizes and the
  // takes of the terminal the guard noted are passed to on_wake.
  TerminalKeyboard(int fd, Charset charset, TerminalGuard& guard,
                   std::function<void(const Wakes&)> on_wake);

  // ERROR_KBD_NO_INPUT at once when there is no keyboard, and from the end of input or a read
  // error on.
  uint16_t char_in(KBDKEYINFO* key) override;

 private:
  ssize_t read_letting_wakes_in(uint8_t* bytes, size_t size, const sigset_t& waiting);
  // No key will ever come: what was read is decoded, and then the keyboard answers no input.
  void end_input();

  int fd_;
  KeyDecoder decoder_;
  TerminalGuard& guard_;
  std::function<void(const Wakes&)> on_wake_;
  bool input_ended_ = false;
};

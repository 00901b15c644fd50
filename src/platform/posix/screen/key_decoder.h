// Turns the bytes a terminal sends into PC keys. No I/O and no clock of its own: the caller
// feeds bytes, and signals a timeout when no byte came within ESCAPE_TIMEOUT_MS while pending().
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "cp437.h"
#include "services.h"

inline constexpr int ESCAPE_TIMEOUT_MS = 50;

class KeyDecoder {
 public:
  // With Charset::utf8 the terminal sends UTF-8; otherwise each byte is one Latin-1 character.
  explicit KeyDecoder(Charset charset = Charset::utf8) : utf8_(charset == Charset::utf8) {}

  void feed(uint8_t byte);
  // No further byte arrived: what is held becomes a key (a lone Escape is Escape).
  void timeout();
  // Whether the bytes of an unfinished key are held.
  bool pending() const { return state_ != State::ground; }
  // The oldest decoded key, if any.
  std::optional<KBDKEYINFO> next();

 private:
  enum class State { ground, escape, csi, csi_bracket, ss3, utf8 };
  // Queues the key that answers (ch, scan) alone, with Alt when an Escape came before it.
  void emit(uint8_t ch, uint8_t scan, bool shift = false);
  void ground(uint8_t byte);
  void finish_csi(uint8_t final_byte);
  void finish_utf8();

  bool utf8_;
  // An Escape came before the key being decoded: it is that key with Alt.
  bool alt_ = false;
  State state_ = State::ground;
  std::string params_;  // parameter and intermediate bytes of a control sequence
  bool params_overflow_ = false;
  uint32_t utf8_code_ = 0;
  int utf8_need_ = 0;
  std::deque<KBDKEYINFO> keys_;
};

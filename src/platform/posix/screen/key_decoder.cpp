#include "key_decoder.h"

#include <array>
#include <cstdlib>

#include "cp437.h"
#include "scan_codes.h"

namespace {

constexpr uint8_t EXT = LEAD_CURSOR_BLOCK;
constexpr uint8_t FN = LEAD_FUNCTION;

// The longest parameter text kept; longer sequences are still consumed whole.
constexpr size_t MAX_PARAMS = 32;

// The scan code of a cursor key by the final byte that CSI and SS3 sequences share, or 0.
uint8_t cursor_key_scan(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return SCAN_UP;
    case 'B': return SCAN_DOWN;
    case 'C': return SCAN_RIGHT;
    case 'D': return SCAN_LEFT;
    case 'H': return SCAN_HOME;
    case 'F': return SCAN_END;
    default: return 0;
  }
}

// The first number of a parameter text, or 0.
int first_param(const std::string& params) { return std::atoi(params.c_str()); }

}  // namespace

void KeyDecoder::emit(uint8_t ch, uint8_t scan, bool shift) {
  keys_.push_back(with_modifiers(KBDKEYINFO{ch, scan}, KeyModifiers{alt_, shift}));
  alt_ = false;
}

std::optional<KBDKEYINFO> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  KBDKEYINFO key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::ground(uint8_t byte) {
  if (byte == 0x1B) {
    state_ = State::escape;
  } else if (byte == 0x7F || byte == 0x08) {
    emit(8, SCAN_BACKSPACE);
  } else if (byte < 0x80) {
    emit(byte, scan_code_of(byte));
  } else if (!utf8_) {
    uint8_t code = cp437_from_unicode(byte);
    emit(code ? code : '?', 0);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::utf8;
    utf8_need_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8_code_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
  } else {
    emit('?', 0);
  }
}

void KeyDecoder::feed(uint8_t byte) {
  switch (state_) {
    case State::ground: ground(byte); return;
    case State::escape:
      if (byte == '[') {
        state_ = State::csi;
        params_.clear();
        params_overflow_ = false;
      } else if (byte == 'O') {
        state_ = State::ss3;
        params_.clear();
      } else if (byte == 0x1B && !alt_) {
        alt_ = true;  // Alt+Escape, or Alt and a key whose sequence follows
      } else if (byte == 0x1B) {
        emit(27, SCAN_ESCAPE);  // a third Escape: Alt+Escape, and the third starts anew
      } else {
        // Whatever follows at once is one key with Alt, never Escape and that key.
        state_ = State::ground;
        alt_ = true;
        ground(byte);
      }
      return;
    case State::csi:
      if (byte == '[' && params_.empty() && !params_overflow_) {
        state_ = State::csi_bracket;  // the Linux console's F1-F5: ESC [ [ A to E
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() < MAX_PARAMS)
          params_ += static_cast<char>(byte);
        else
          params_overflow_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::ground;
        finish_csi(byte);
      } else {
        // A sequence cut short by another byte: it was a key all the same, though unknown.
        state_ = State::ground;
        emit(FN, 0);
        ground(byte);
      }
      return;
    case State::csi_bracket:
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E') {
        emit(FN, static_cast<uint8_t>(SCAN_F1 + (byte - 'A')));
      } else {
        emit(FN, 0);
        if (byte < 0x20 || byte >= 0x7F) ground(byte);
      }
      return;
    case State::ss3:
      if (byte >= '0' && byte <= '9' && params_.size() < MAX_PARAMS) {
        params_ += static_cast<char>(byte);  // a modifier some terminals put in
        return;
      }
      state_ = State::ground;
      if (uint8_t scan = cursor_key_scan(byte)) {
        emit(EXT, scan);
        return;
      }
      switch (byte) {
        case 'P':
        case 'Q':
        case 'R':
        case 'S': emit(FN, static_cast<uint8_t>(SCAN_F1 + (byte - 'P'))); return;
        case 'M': emit(13, SCAN_ENTER); return;
        default:
          emit(FN, 0);
          if (byte < 0x20 || byte >= 0x7F) ground(byte);
          return;
      }
    case State::utf8:
      if ((byte & 0xC0) != 0x80) {
        state_ = State::ground;
        emit('?', 0);
        ground(byte);
        return;
      }
      utf8_code_ = (utf8_code_ << 6) | (byte & 0x3F);
      if (--utf8_need_ == 0) finish_utf8();
      return;
  }
}

void KeyDecoder::finish_utf8() {
  state_ = State::ground;
  uint8_t code = cp437_from_unicode(utf8_code_);
  emit(code ? code : '?', 0);
}

void KeyDecoder::finish_csi(uint8_t final_byte) {
  if (params_overflow_) {
    emit(FN, 0);
    return;
  }
  if (uint8_t scan = cursor_key_scan(final_byte)) {
    emit(EXT, scan);
    return;
  }
  switch (final_byte) {
    case 'Z': emit('\t', SCAN_TAB, true); return;  // Shift+Tab
    case 'P':
    case 'Q':
    case 'R':
    case 'S': emit(FN, static_cast<uint8_t>(SCAN_F1 + (final_byte - 'P'))); return;
    case '~': break;
    default: emit(FN, 0); return;
  }
  switch (first_param(params_)) {
    case 1:
    case 7: emit(EXT, SCAN_HOME); return;
    case 2: emit(EXT, SCAN_INS); return;
    case 3: emit(EXT, SCAN_DEL); return;
    case 4:
    case 8: emit(EXT, SCAN_END); return;
    case 5: emit(EXT, SCAN_PGUP); return;
    case 6: emit(EXT, SCAN_PGDN); return;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: emit(FN, static_cast<uint8_t>(SCAN_F1 + first_param(params_) - 11)); return;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: emit(FN, static_cast<uint8_t>(SCAN_F1 + 5 + first_param(params_) - 17)); return;
    case 23: emit(FN, SCAN_F11); return;
    case 24: emit(FN, SCAN_F12); return;
    default: emit(FN, 0); return;
  }
}

void KeyDecoder::timeout() {
  switch (state_) {
    case State::ground: return;
    case State::escape: emit(27, SCAN_ESCAPE); break;
    case State::csi:
      if (params_.empty() && !params_overflow_)
        emit(FN, scan_code_of('['));  // Alt+[
      else
        emit(FN, 0);
      break;
    case State::csi_bracket: emit(FN, 0); break;
    case State::ss3:
      if (params_.empty())
        emit(FN, scan_code_of('O'));  // Alt+O
      else
        emit(FN, 0);
      break;
    case State::utf8: emit('?', 0); break;
  }
  state_ = State::ground;
}

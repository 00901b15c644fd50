/*
 * Walks the bytes once, stepping over CSI sequences and decoding the rest as UTF-8, and stops at
 * the first problem with a message giving its byte offset.
 */
#include "control_bytes.h"

#include <cstdint>

#include "cp437.h"

std::string find_control_bytes(const std::string& bytes) {
  for (size_t pos = 0; pos < bytes.size();) {
    if (bytes[pos] == '\x1b') {
      if (pos + 1 < bytes.size() && bytes[pos + 1] == '[') {
        size_t end = pos + 2;
        // Looks for the final byte, 0x40 to 0x7e: in ESC [ 3 1 m it stops at m, index 4, and pos
        // becomes 5.
        while (end < bytes.size() && (static_cast<uint8_t>(bytes[end]) < 0x40 ||
                                      static_cast<uint8_t>(bytes[end]) > 0x7e)) {
          uint8_t b = static_cast<uint8_t>(bytes[end]);
          if (b < 0x20 || b > 0x3f)
            return "a broken control sequence at byte " + std::to_string(pos);
          ++end;
        }
        pos = end + 1;
        continue;
      }
      return "an escape that starts no CSI sequence at byte " + std::to_string(pos);
    }
    size_t at = pos;
    char32_t c = decode_utf8(bytes, pos);
    if (c == INVALID_UTF8) return "invalid UTF-8 at byte " + std::to_string(at);
    if ((c < 0x20 && c != '\n' && c != '\r') || (c >= 0x7f && c <= 0x9f))
      return "control character " + std::to_string(c) + " at byte " + std::to_string(at);
  }
  return "";
}

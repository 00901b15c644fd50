#include "case_fold.h"

#include "case_fold_table.h"
#include "cp437.h"

namespace {

// The folding of an ASCII character, as the table gives it, without a look-up.
uint8_t fold_ascii(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

}  // namespace

char32_t fold_case(char32_t c) {
  using namespace case_fold_table;
  if (c >= FOLDED_END) return c;
  const uint8_t delta = DELTA_OF[BLOCKS[c >> BLOCK_BITS] << BLOCK_BITS | (c & BLOCK_MASK)];
  return static_cast<char32_t>(static_cast<int32_t>(c) + DELTAS[delta]);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    auto x = static_cast<uint8_t>(a[i]);
    auto y = static_cast<uint8_t>(b[j]);
    if (x < 0x80 && y < 0x80) {
      if (fold_ascii(x) != fold_ascii(y)) return false;
      ++i, ++j;
      continue;
    }
    char32_t c = decode_utf8(a, i);
    char32_t d = decode_utf8(b, j);
    // A byte that starts no character is compared as the byte it is.
    if (c == INVALID_UTF8 || d == INVALID_UTF8) {
      if (c != d || x != y) return false;
    } else if (fold_case(c) != fold_case(d)) {
      return false;
    }
  }
  return i == a.size() && j == b.size();
}

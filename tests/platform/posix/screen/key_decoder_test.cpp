/*
 * Feeds terminal byte sequences to a KeyDecoder and compares the keys that come out with expected
 * character and scan code pairs. Two of the tests go through one helper, which plays the bytes in
 * one at a time, turns marked pauses into timeouts and collects the keys in order. One of them
 * takes its input from a table of literal sequences, the other builds it from the shared PC key
 * cases. The remaining tests drive a decoder by hand, to look at its state between calls and to
 * choose another character set.
 */
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc_key_cases.h"

namespace {

// One row: bytes as they arrive, with '|' marking a pause long enough for the Escape timeout
// (and \| for a real '|'), and the keys expected as (character, scan) pairs.
struct Row {
  const char* name;
  std::string input;
  // The first number is 0 or 0xE0 where the scan code alone tells the key, as in {0xE0, 0x48} for
  // up. {0, 0} is a key with neither, such as a whole unknown sequence.
  std::vector<std::pair<int, int>> keys;
};

std::vector<std::pair<int, int>> decode(const std::string& input) {
  KeyDecoder decoder;
  std::vector<std::pair<int, int>> keys;
  // Runs after every byte and every timeout, and empties the decoder each time, since one step may
  // release several keys or none.
  auto drain = [&] {
    while (auto key = decoder.next()) keys.emplace_back(key->chChar, key->chScan);
  };
  for (size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '|') {
      // A pause with nothing held back does nothing, so a bar matters only after an unfinished
      // sequence.
      if (decoder.pending()) decoder.timeout();
    } else {
      // Steps over the backslash so that the bar itself is fed below. A backslash before anything
      // else is fed as it is.
      if (input[i] == '\\' && i + 1 < input.size() && input[i + 1] == '|') ++i;
      // Where char is signed, a byte such as 0xc3 is negative. The cast gives the decoder its
      // value from 0 to 255.
      decoder.feed(static_cast<uint8_t>(input[i]));
    }
    drain();
  }
  // The end of the input counts as a pause, so a lone "\x1b" yields {27, 0x01} without a trailing
  // bar.
  if (decoder.pending()) decoder.timeout();
  drain();
  return keys;
}

TEST(KeyDecoder, DecodesTheTable) {
  // A literal is split where the letter after \x1b is a hex digit: "\x1ba" would be read as one
  // escape, not as Escape and a.
  const Row rows[] = {
      {"letter", "a", {{'a', 0x1E}}},
      {"capital", "A", {{'A', 0x1E}}},
      {"enter", "\r", {{13, 0x1C}}},
      {"tab", "\t", {{9, 0x0F}}},
      {"backspace 0x7f", "\x7f", {{8, 0x0E}}},
      {"backspace 0x08", "\x08", {{8, 0x0E}}},
      {"ctrl+c as a byte", "\x03", {{3, 0x2E}}},
      {"lone escape after the timeout", "\x1b|", {{27, 0x01}}},
      {"escape then a key after the timeout", "\x1b|x", {{27, 0x01}, {'x', 0x2D}}},
      {"two escapes, each after a pause", "\x1b|\x1b|", {{27, 0x01}, {27, 0x01}}},
      {"alt+escape is never escape", "\x1b\x1b|", {{0, 0x01}}},
      {"alt+escape then a key", "\x1b\x1b|x", {{0, 0x01}, {'x', 0x2D}}},
      {"three escapes", "\x1b\x1b\x1b|", {{0, 0x01}, {27, 0x01}}},
      {"alt+up as escape and up", "\x1b\x1b[A", {{0, 0x98}}},
      {"alt+home in SS3", "\x1b\x1bOH", {{0, 0x97}}},
      {"alt+delete", "\x1b\x1b[3~", {{0, 0xA3}}},
      {"alt+page down", "\x1b\x1b[6~", {{0, 0xA1}}},
      {"alt+F1 in SS3", "\x1b\x1bOP", {{0, 0x68}}},
      {"alt+F10", "\x1b\x1b[21~", {{0, 0x71}}},
      {"alt+F12", "\x1b\x1b[24~", {{0, 0x8C}}},
      {"alt and an unknown sequence", "\x1b\x1b[99~x", {{0, 0}, {'x', 0x2D}}},
      {"alt+enter", "\x1b\r", {{0, 0x1C}}},
      {"alt+tab", "\x1b\t", {{0, 0xA5}}},
      {"alt and a character no key types", "\x1b\xc3\xa9", {{0, 0}}},
      {"up", "\x1b[A", {{0xE0, 0x48}}},
      {"down, split", "\x1b|[B", {{27, 0x01}, {'[', 0x1A}, {'B', 0x30}}},
      {"right, split without timeout", std::string("\x1b") + "[" + "C", {{0xE0, 0x4D}}},
      {"left in application mode", "\x1bOD", {{0xE0, 0x4B}}},
      {"home", "\x1b[H", {{0xE0, 0x47}}},
      {"end as 4~", "\x1b[4~", {{0xE0, 0x4F}}},
      {"page up", "\x1b[5~", {{0xE0, 0x49}}},
      {"page down", "\x1b[6~", {{0xE0, 0x51}}},
      {"insert", "\x1b[2~", {{0xE0, 0x52}}},
      {"delete", "\x1b[3~", {{0xE0, 0x53}}},
      {"ctrl+up with modifiers", "\x1b[1;5A", {{0xE0, 0x48}}},
      {"F1 in SS3", "\x1bOP", {{0, 0x3B}}},
      {"F4 in SS3", "\x1bOS", {{0, 0x3E}}},
      {"F5", "\x1b[15~", {{0, 0x3F}}},
      {"F6", "\x1b[17~", {{0, 0x40}}},
      {"F10", "\x1b[21~", {{0, 0x44}}},
      {"F11", "\x1b[23~", {{0, 0x85}}},
      {"F12", "\x1b[24~", {{0, 0x86}}},
      {"linux console F1", "\x1b[[A", {{0, 0x3B}}},
      {"shift+tab", "\x1b[Z", {{0, 0x0F}}},
      {"alt+a",
       "\x1b"
       "a",
       {{0, 0x1E}}},
      {"alt+]", "\x1b]", {{0, 0x1B}}},
      {"alt+[ is escape [ cut off by the timeout", "\x1b[|", {{0, 0x1A}}},
      {"unknown sequence is one key", "\x1b[99~x", {{0, 0}, {'x', 0x2D}}},
      {"unknown final byte", "\x1b[?1;2c", {{0, 0}}},
      {"long sequence consumed whole",
       "\x1b[" + std::string(100, '1') + "~z",
       {{0, 0}, {'z', 0x2C}}},
      {"sequence cut short then timeout", "\x1b[1;|", {{0, 0}}},
      {"sequence broken by escape", "\x1b[1\x1b[A", {{0, 0}, {0xE0, 0x48}}},
      {"utf-8 e-acute", "\xc3\xa9", {{0x82, 0}}},
      {"utf-8 split", "\xc3|", {{'?', 0}}},
      {"utf-8 not in the code page", "\xe2\x82\xac", {{'?', 0}}},
      {"invalid utf-8 byte", "\xff", {{'?', 0}}},
      {"pasted text", "ab\x1b[Bc", {{'a', 0x1E}, {'b', 0x30}, {0xE0, 0x50}, {'c', 0x2E}}},
  };
  for (const Row& row : rows) EXPECT_EQ(decode(row.input), row.keys) << row.name;
}

// The bytes a terminal sends for a key pressed alone: xterm's, which most terminals share.
std::string sequence_of(PcKey key) {
  switch (key) {
    case PcKey::escape: return "\x1b";
    case PcKey::enter: return "\r";
    case PcKey::tab: return "\t";
    case PcKey::backspace: return "\x7f";
    case PcKey::letter_a: return "a";
    case PcKey::close_bracket: return "]";
    case PcKey::up: return "\x1b[A";
    case PcKey::down: return "\x1b[B";
    case PcKey::left: return "\x1b[D";
    case PcKey::right: return "\x1b[C";
    case PcKey::home: return "\x1b[H";
    case PcKey::end: return "\x1b[F";
    case PcKey::page_up: return "\x1b[5~";
    case PcKey::page_down: return "\x1b[6~";
    case PcKey::insert: return "\x1b[2~";
    case PcKey::del: return "\x1b[3~";
    case PcKey::f1: return "\x1bOP";
    case PcKey::f2: return "\x1bOQ";
    case PcKey::f3: return "\x1bOR";
    case PcKey::f4: return "\x1bOS";
    // From here on the function keys are numbered sequences, and the numbers have gaps: 16 and 22
    // are skipped.
    case PcKey::f5: return "\x1b[15~";
    case PcKey::f6: return "\x1b[17~";
    case PcKey::f7: return "\x1b[18~";
    case PcKey::f8: return "\x1b[19~";
    case PcKey::f9: return "\x1b[20~";
    case PcKey::f10: return "\x1b[21~";
    case PcKey::f11: return "\x1b[23~";
    case PcKey::f12: return "\x1b[24~";
  }
  return {};
}

TEST(KeyDecoder, AnswersThePcKeysOfEveryHost) {
  // Alt is an Escape before the key's bytes; of the shifted keys only Shift+Tab has bytes of
  // its own.
  for (const PcKeyCase& c : pc_key_cases()) {
    std::string bytes = sequence_of(c.key);
    if (c.held.shift) {
      // Ends the whole test at a shifted key other than Tab, which would otherwise be tried with
      // its unshifted bytes.
      ASSERT_EQ(c.key, PcKey::tab) << c.what;
      bytes = "\x1b[Z";
    }
    // Comes after the Shift replacement, which would overwrite the prefix. Alt+Up becomes
    // "\x1b\x1b[A".
    if (c.held.alt) bytes = "\x1b" + bytes;
    // Exactly one pair is expected, so a sequence that falls apart into several keys fails too.
    EXPECT_EQ(decode(bytes), (std::vector<std::pair<int, int>>{{c.lead, c.scan}})) << c.what;
  }
}

TEST(KeyDecoder, HoldsAnUnfinishedKeyUntilTheTimeout) {
  KeyDecoder decoder;
  decoder.feed(0x1b);
  EXPECT_TRUE(decoder.pending());
  // Asking for a key while the Escape is held must not release it; only the timeout does.
  EXPECT_FALSE(decoder.next().has_value());
  decoder.timeout();
  EXPECT_FALSE(decoder.pending());
  ASSERT_TRUE(decoder.next().has_value());
}

// In UTF-8 0xe9 would open a three-byte sequence and be held. Here it must give a key at once,
// with no timeout, and the same character 0x82 as the two-byte form in the table.
TEST(KeyDecoder, Latin1WhenNotUtf8) {
  KeyDecoder decoder(Charset::ascii);
  decoder.feed(0xe9);  // e-acute in Latin-1
  auto key = decoder.next();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->chChar, 0x82);
}

}  // namespace

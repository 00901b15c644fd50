// Console key events as PC keys.
#include "keys.h"

#include <gtest/gtest.h>

#include <deque>

#include "pc_key_cases.h"

namespace {

KEY_EVENT_RECORD key(WORD vk, wchar_t ch, DWORD state = 0, bool down = true, WORD repeat = 1) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = down;
  event.wRepeatCount = repeat;
  event.wVirtualKeyCode = vk;
  event.uChar.UnicodeChar = ch;
  event.dwControlKeyState = state;
  return event;
}

TEST(WindowsConsoleKeys, PcCodesByVirtualKey) {
  struct Case {
    KEY_EVENT_RECORD event;
    uint8_t ch, scan;
  };
  const Case cases[] = {
      {key(VK_ESCAPE, 0), 27, 0x01},  // Escape comes with character 0
      {key(VK_ESCAPE, 27, LEFT_ALT_PRESSED), 0, 0x01},
      {key(VK_UP, 0), 0xE0, 0x48},  // no ENHANCED_KEY flag: the virtual key decides
      {key(VK_NEXT, 0, ENHANCED_KEY), 0xE0, 0x51},
      {key(VK_DELETE, 0), 0xE0, 0x53},
      {key(VK_F1, 0), 0, 0x3B},
      {key(VK_F10, 0), 0, 0x44},
      {key(VK_F12, 0), 0, 0x86},
      {key('A', L'a', LEFT_ALT_PRESSED), 0, 0x1E},
      {key('A', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), '@', 0x03},  // AltGr types
      {key(VK_TAB, L'\t', SHIFT_PRESSED), 0, 0x0F},
      {key(VK_RETURN, L'\r'), 13, 0x1C},
      {key(VK_BACK, L'\b'), 8, 0x0E},
      {key('C', 3, LEFT_CTRL_PRESSED), 3, 0x2E},
      {key('E', L'\u00e9'), 0x82, 0},
      {key('X', L'\u4e2d'), '?', 0},
      {key(VK_PAUSE, 0), 0, 0},
  };
  for (const Case& c : cases) {
    std::deque<KBDKEYINFO> keys = keys_from_event(c.event);
    ASSERT_EQ(keys.size(), 1u) << c.event.wVirtualKeyCode;
    EXPECT_EQ(keys[0].chChar, c.ch) << c.event.wVirtualKeyCode;
    EXPECT_EQ(keys[0].chScan, c.scan) << c.event.wVirtualKeyCode;
  }
}

// The key event of a console for a key pressed alone: its virtual key and its character, and
// whether it is a grey key of the enhanced keyboard.
KEY_EVENT_RECORD event_of(PcKey pc_key) {
  switch (pc_key) {
    case PcKey::escape: return key(VK_ESCAPE, 27);
    case PcKey::enter: return key(VK_RETURN, L'\r');
    case PcKey::tab: return key(VK_TAB, L'\t');
    case PcKey::backspace: return key(VK_BACK, L'\b');
    case PcKey::letter_a: return key('A', L'a');
    case PcKey::close_bracket: return key(VK_OEM_6, L']');
    case PcKey::up: return key(VK_UP, 0, ENHANCED_KEY);
    case PcKey::down: return key(VK_DOWN, 0, ENHANCED_KEY);
    case PcKey::left: return key(VK_LEFT, 0, ENHANCED_KEY);
    case PcKey::right: return key(VK_RIGHT, 0, ENHANCED_KEY);
    case PcKey::home: return key(VK_HOME, 0, ENHANCED_KEY);
    case PcKey::end: return key(VK_END, 0, ENHANCED_KEY);
    case PcKey::page_up: return key(VK_PRIOR, 0, ENHANCED_KEY);
    case PcKey::page_down: return key(VK_NEXT, 0, ENHANCED_KEY);
    case PcKey::insert: return key(VK_INSERT, 0, ENHANCED_KEY);
    case PcKey::del: return key(VK_DELETE, 0, ENHANCED_KEY);
    case PcKey::f1: return key(VK_F1, 0);
    case PcKey::f2: return key(VK_F2, 0);
    case PcKey::f3: return key(VK_F3, 0);
    case PcKey::f4: return key(VK_F4, 0);
    case PcKey::f5: return key(VK_F5, 0);
    case PcKey::f6: return key(VK_F6, 0);
    case PcKey::f7: return key(VK_F7, 0);
    case PcKey::f8: return key(VK_F8, 0);
    case PcKey::f9: return key(VK_F9, 0);
    case PcKey::f10: return key(VK_F10, 0);
    case PcKey::f11: return key(VK_F11, 0);
    case PcKey::f12: return key(VK_F12, 0);
  }
  return {};
}

TEST(WindowsConsoleKeys, AnswersThePcKeysOfEveryHost) {
  // The console reports a key with Alt or Shift held by the same event with the modifier's
  // flag set.
  for (const PcKeyCase& c : pc_key_cases()) {
    KEY_EVENT_RECORD event = event_of(c.key);
    if (c.held.alt) event.dwControlKeyState |= LEFT_ALT_PRESSED;
    if (c.held.shift) event.dwControlKeyState |= SHIFT_PRESSED;
    std::deque<KBDKEYINFO> keys = keys_from_event(event);
    ASSERT_EQ(keys.size(), 1u) << c.what;
    EXPECT_EQ(keys[0].chChar, c.lead) << c.what;
    EXPECT_EQ(keys[0].chScan, c.scan) << c.what;
  }
}

TEST(WindowsConsoleKeys, ReleasesModifiersAndRepeats) {
  EXPECT_TRUE(keys_from_event(key('A', L'a', 0, false)).empty());
  for (WORD vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_CAPITAL, VK_LWIN})
    EXPECT_TRUE(keys_from_event(key(vk, 0)).empty()) << vk;
  EXPECT_EQ(keys_from_event(key(VK_DOWN, 0, 0, true, 3)).size(), 3u);
  EXPECT_TRUE(keys_from_event(key('X', wchar_t(0xDE00))).empty());  // a pair's second half
}

TEST(WindowsConsoleKeys, ControlCAsAKeyWhereTheConsoleDoesNotSignalIt) {
  EXPECT_TRUE(is_control_c(key('C', 3, LEFT_CTRL_PRESSED)));
  EXPECT_TRUE(is_control_c(key('C', 3, RIGHT_CTRL_PRESSED | SHIFT_PRESSED)));
  EXPECT_FALSE(is_control_c(key('C', L'c')));
  EXPECT_FALSE(is_control_c(key('C', 3, LEFT_CTRL_PRESSED, false)));
  // ReadConsoleInputW gives every key whatever the mode; only a mode without processed input,
  // left in force because the keyboard's own could not be set, lets Ctrl+C through as a key.
  EXPECT_FALSE(control_c_is_a_key(true, true, 0));
  EXPECT_FALSE(control_c_is_a_key(false, true, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT));
  EXPECT_TRUE(control_c_is_a_key(false, true, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  EXPECT_FALSE(control_c_is_a_key(false, false, 0));
}

TEST(WindowsConsoleKeys, ControlBreakIsNoKeyToPageOn) {
  EXPECT_TRUE(is_control_break(key(VK_CANCEL, 3, LEFT_CTRL_PRESSED)));
  EXPECT_TRUE(is_control_break(key(VK_CANCEL, 0)));
  EXPECT_FALSE(is_control_break(key(VK_CANCEL, 0, LEFT_CTRL_PRESSED, false)));
  EXPECT_TRUE(keys_from_event(key(VK_CANCEL, 3, LEFT_CTRL_PRESSED)).empty());
}

}  // namespace

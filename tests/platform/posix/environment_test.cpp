/*
 * Checks decide_host_mode as a table: each row gives a set of facts about the host and the screen
 * mode, key source, sizes, charset and colours that must follow. The facts are written into the
 * rows, so no case depends on the terminal, locale or environment the test runs in. The row's name
 * is attached to each expectation and tells which case failed.
 */
#include "environment.h"

#include <gtest/gtest.h>

namespace {

TEST(HostMode, DecidesFromTheFacts) {
  // Rows are filled by position, so the order of the members matters. A new member belongs at the
  // end with a default, or the values of the existing rows shift.
  struct Row {
    const char* name;
    HostFacts facts;
    ScreenMode screen;
    KeySource keys;
    uint16_t rows, cols;  // the screen's
    Charset charset;
    // What a row expects when it stops early: a terminal of 25 by 80 in full colour. A row with
    // another terminal size has to spell it out, as the one with 300 rows does: screen 255,
    // terminal 300.
    uint16_t terminal_rows = 25, terminal_cols = 80;
    Colours colours = Colours::full;
  };
  // One case a row.
  // clang-format off
  const Row rows[] = {
      {"terminal", {true, true, "xterm", "UTF-8", 40, 100}, ScreenMode::terminal,
       KeySource::standard_input, 40, 100, Charset::utf8, 40, 100},
      {"pipe", {false, true, "xterm", "UTF-8", 0, 0}, ScreenMode::text, KeySource::none, 25, 80,
       Charset::utf8},
      {"keys from the terminal when input is redirected", {true, false, "xterm", "UTF-8", 25, 80},
       ScreenMode::terminal, KeySource::controlling_terminal, 25, 80, Charset::utf8},
      {"dumb terminal", {true, true, "dumb", "UTF-8", 50, 132}, ScreenMode::text,
       KeySource::standard_input, 25, 80, Charset::utf8},
      {"TERM unset", {true, true, std::nullopt, "UTF-8", 50, 132}, ScreenMode::text,
       KeySource::standard_input, 25, 80, Charset::utf8},
      {"TERM empty", {true, true, "", "UTF-8", 50, 132}, ScreenMode::text,
       KeySource::standard_input, 25, 80, Charset::utf8},
      {"size not reported", {true, true, "xterm", "UTF-8", 0, 0}, ScreenMode::terminal,
       KeySource::standard_input, 25, 80, Charset::utf8},
      {"more than 255 rows: the screen has 255, the terminal keeps its own",
       {true, true, "xterm", "UTF-8", 300, 80}, ScreenMode::terminal, KeySource::standard_input,
       255, 80, Charset::utf8, 300, 80},
      {"more than 255 columns", {true, true, "xterm", "UTF-8", 50, 400}, ScreenMode::terminal,
       KeySource::standard_input, 50, 255, Charset::utf8, 50, 400},
      {"NO_COLOR: the terminal's own colours", {true, true, "xterm", "UTF-8", 25, 80, true, "1"},
       ScreenMode::terminal, KeySource::standard_input, 25, 80, Charset::utf8, 25, 80,
       Colours::none},
      {"NO_COLOR empty counts as unset", {true, true, "xterm", "UTF-8", 25, 80, true, ""},
       ScreenMode::terminal, KeySource::standard_input, 25, 80, Charset::utf8, 25, 80,
       Colours::full},
      {"C locale", {true, true, "xterm", "ANSI_X3.4-1968", 25, 80}, ScreenMode::terminal,
       KeySource::standard_input, 25, 80, Charset::ascii},
  };
  // clang-format on
  for (const Row& row : rows) {
    HostMode mode = decide_host_mode(row.facts);
    EXPECT_EQ(mode.screen, row.screen) << row.name;
    EXPECT_EQ(mode.keys, row.keys) << row.name;
    EXPECT_EQ(mode.rows, row.rows) << row.name;
    EXPECT_EQ(mode.cols, row.cols) << row.name;
    EXPECT_EQ(mode.charset, row.charset) << row.name;
    EXPECT_EQ(mode.colours, row.colours) << row.name;
    // The terminal's own size is compared only in terminal mode. The text rows leave these two
    // members at their defaults, even where their facts report 50 by 132, so they expect nothing
    // of it.
    if (mode.screen == ScreenMode::terminal) {
      EXPECT_EQ(mode.terminal.rows, row.terminal_rows) << row.name;
      EXPECT_EQ(mode.terminal.cols, row.terminal_cols) << row.name;
    }
  }
}

}  // namespace
